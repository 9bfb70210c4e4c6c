#include "frame/recordservices.h"

#include "frame/appcontext.h"
#include "support/loggedinsite.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

TEST(TextFunctions, DigitsOnlyAndPadding)
{
    EXPECT_EQ(digitsOnly(QStringLiteral("A12-3"), 6), QStringLiteral("000123"));
    EXPECT_EQ(digitsOnly(QStringLiteral("12345678"), 4), QStringLiteral("12345678"));
    EXPECT_EQ(digitsOnly(QString(), 3), QStringLiteral("000"));
    EXPECT_EQ(padWithZeros(QStringLiteral("42"), 5), QStringLiteral("00042"));
    EXPECT_EQ(padWithZeros(QStringLiteral("123456"), 3), QStringLiteral("123456"));
}

TEST(TextFunctions, RandomPinIsFourDigitsBelow9999)
{
    for (int i = 0; i < 200; ++i) {
        const QString pin = randomPin();
        ASSERT_EQ(pin.size(), 4);
        bool ok = false;
        const int value = pin.toInt(&ok);
        ASSERT_TRUE(ok);
        ASSERT_LE(value, 9998);
    }
}

class RecordServicesTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    RecordServicesTest() : LoggedInSite(GetParam()) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        services = std::make_unique<RecordServices>(context->global(), notifier, context->user());
    }
    const Database &system() { return connection(ConnectionId::GlobalIDHR); }

    std::unique_ptr<RecordServices> services;
};

TEST_P(RecordServicesTest, NextNumberCountsUpEachCounterAlone)
{
    const qint64 first = services->nextNumber(QStringLiteral("iunique")).value();
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), first + 1);
    const qint64 staff = services->nextNumber(QStringLiteral("StaffNo")).value();
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), first + 2);
    EXPECT_EQ(services->nextNumber(QStringLiteral("StaffNo")).value(), staff + 1);
    EXPECT_EQ(notifier.total(), 0);
}

TEST_P(RecordServicesTest, APersistentFailureEndsAfterBoundedRetries)
{
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from SYSNO"))).ok());
    services->setMaxAttempts(3);
    const auto number = services->nextNumber(QStringLiteral("iUnique"));
    EXPECT_FALSE(number.ok());
    EXPECT_EQ(notifier.informed.size(), 3);
    EXPECT_FALSE(services->nextNumber(QStringLiteral("iUnique; drop table SYSNO")).ok());
}

TEST_P(RecordServicesTest, GeneratedStaffNumbersSkipKnownOnesAndArePadded)
{
    const IniFile global = site.settings().globalFile(QStringLiteral("global.ini"));
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("update SYSNO set StaffNo = ?"), {41})).ok());
    // Off by default: empty, and the counter stays.
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QString());
    EXPECT_EQ(system().scalar(SqlQuery(QStringLiteral("select StaffNo from SYSNO"))).value().toInt(), 41);

    ASSERT_TRUE(global.writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true).ok());
    ASSERT_TRUE(global.writeInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), 5).ok());
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QStringLiteral("00042"));
    // 43 is known to the HR product (unpadded), so 44 comes next.
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into t_HRLnk (STAFFNO) values (?)"), {QStringLiteral("43")})).ok());
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QStringLiteral("00044"));
}

TEST_P(RecordServicesTest, AdministratorAndSecurityCode)
{
    EXPECT_TRUE(services->isAdministrator().value());
    EXPECT_EQ(services->currentSecurityCode().value(), QStringLiteral("ADMIN"));
}

TEST_P(RecordServicesTest, TwoWorkstationsTakingNumbersAtOnceGetDistinctOnes)
{
    if (GetParam() == TestBackend::FirebirdEmbedded)
        GTEST_SKIP() << "the embedded engine admits one process per database; workstations share a Firebird server";
    const QString taker = qEnvironmentVariable("QORID_TEST_TOOLS_DIR") + QStringLiteral("/counter_taker");
    const QStringList args{site.configDir(), kTestAdmin, site.passwordFile(), QStringLiteral("iUnique"), QStringLiteral("500")};
    QProcess first;
    QProcess second;
    first.start(taker, args);
    second.start(taker, args);
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    QSet<qint64> numbers;
    for (QProcess *process : {&first, &second}) {
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                numbers.insert(line.toLongLong());
        }
    }
    EXPECT_EQ(numbers.size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordServicesTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
