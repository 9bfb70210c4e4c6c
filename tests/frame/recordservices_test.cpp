/*
 * Tests the record services: text helpers for digit strings and PINs, counters drawn from the
 * SYSNO table, staff number generation and the logged-in user's rights. Each parameterised test
 * runs once per available back end on a site logged in by LoggedInSite. A RecordServices is built
 * in SetUp over that site's global databases, with a recording notifier that counts messages shown
 * to the operator. Tests change SYSNO directly through the GlobalIDHR connection, then check what
 * the services return and what they show.
 */
#include "frame/recordservices.h"

#include "frame/appcontext.h"
#include "frame/connections.h"
#include "support/loggedinsite.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QProcess>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

TEST(TextFunctions, DigitsOnlyAndPadding)
{
    // Non-digits are dropped ("A12-3" keeps "123") and the rest is left-padded with zeros to width
    // 6.
    EXPECT_EQ(digitsOnly(QStringLiteral("A12-3"), 6), QStringLiteral("000123"));
    // A result longer than the width is kept whole, never cut.
    EXPECT_EQ(digitsOnly(QStringLiteral("12345678"), 4), QStringLiteral("12345678"));
    // An empty input still gives the full width of zeros.
    EXPECT_EQ(digitsOnly(QString(), 3), QStringLiteral("000"));
    EXPECT_EQ(padWithZeros(QStringLiteral("42"), 5), QStringLiteral("00042"));
    EXPECT_EQ(padWithZeros(QStringLiteral("123456"), 3), QStringLiteral("123456"));
}

// Draws 200 PINs; each must be exactly four characters, parse as an integer and stay at or below
// 9998.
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

// LoggedInSite is built from the back end parameter before SetUp runs, so SetUp only checks that
// the login worked.
class RecordServicesTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    RecordServicesTest() : LoggedInSite(GetParam()) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // Every test in this suite uses this instance unless it builds its own, as the conflict
        // test does with a different notifier.
        services = std::make_unique<RecordServices>(context->global(), notifier, context->user());
    }
    // The connection that holds SYSNO, used to read and change counters behind the services' back.
    const Database &system() { return connection(ConnectionId::GlobalIDHR); }

    std::unique_ptr<RecordServices> services;
};

// Counter names match regardless of case, so "iunique" and "iUnique" share one counter, while
// StaffNo moves on its own.
TEST_P(RecordServicesTest, NextNumberCountsUpEachCounterAlone)
{
    const qint64 first = services->nextNumber(QStringLiteral("iunique")).value();
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), first + 1);
    const qint64 staff = services->nextNumber(QStringLiteral("StaffNo")).value();
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), first + 2);
    EXPECT_EQ(services->nextNumber(QStringLiteral("StaffNo")).value(), staff + 1);
    // Taking a number normally shows the operator nothing.
    EXPECT_EQ(notifier.total(), 0);
}

// A block of numbers for rows written together: the counter moves by the
// block, and the next number follows it.
TEST_P(RecordServicesTest, ABlockOfNumbersIsTakenInOneStep)
{
    const qint64 before = services->nextNumber(QStringLiteral("iUnique")).value();
    EXPECT_EQ(services->nextNumbers(QStringLiteral("iUnique"), 10).value(), before + 1);
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), before + 11);
    // A block of zero numbers is refused and, as the next check shows, leaves the counter where it
    // was.
    EXPECT_FALSE(services->nextNumbers(QStringLiteral("iUnique"), 0).ok());
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), before + 12);
}

// A failure that would come back on every try is not retried and not shown
// here: the caller shows the returned error, once.
TEST_P(RecordServicesTest, AFailureNoRetryMendsEndsAtTheFirstAttempt)
{
    // Five attempts are allowed, so a single attempt below shows that these failures skip the
    // retry loop.
    services->setMaxAttempts(5);
    // With the SYSNO row gone there is no counter to read, and the error names the table.
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from SYSNO"))).ok());
    auto number = services->nextNumber(QStringLiteral("iUnique"));
    ASSERT_FALSE(number.ok());
    EXPECT_TRUE(number.error().contains(QStringLiteral("SYSNO"))) << number.error().toStdString();
    EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
    // Restoring the row with iUnique 10 makes the next number 11, so the services keep no cached
    // value.
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into SYSNO (iUnique, StaffNo) values (?, ?)"), {10, 0})).ok());
    EXPECT_EQ(services->nextNumber(QStringLiteral("iUnique")).value(), 11);

    if (GetParam() == TestBackend::Sqlite) {
        // The database refuses every write, as a read-only file does.
        ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("pragma query_only = 1"))).ok());
        EXPECT_FALSE(services->nextNumber(QStringLiteral("iUnique")).ok());
        EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("pragma query_only = 0"))).ok());
    }

    // A name carrying SQL text and a name that is not a SYSNO column both fail, without showing
    // anything.
    EXPECT_FALSE(services->nextNumber(QStringLiteral("iUnique; drop table SYSNO")).ok());
    EXPECT_FALSE(services->nextNumber(QStringLiteral("NoSuchCounter")).ok());

    // The connection is gone.
    context->global().connection(ConnectionId::GlobalIDHR).close();
    // Even with the connection closed, the failure comes back only in the result and the notifier
    // stays silent.
    number = services->nextNumber(QStringLiteral("iUnique"));
    EXPECT_FALSE(number.ok());
    EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
}

// Stands for the operator who reads the conflict message while the other
// workstation finishes its write.
class ConflictNotifier final : public Notifier {
public:
    // Records the message, then runs the hook so a test can act at the moment the operator would
    // be reading it.
    void inform(const QString &text) override
    {
        informed << text;
        if (onInform)
            onInform();
    }
    bool ask(const QString &) override { return true; }
    // Errors are recorded too but do not run the hook.
    void reportError(const QString &text) override { informed << text; }

    QStringList informed;
    std::function<void()> onInform;
};

// The other workstation holds SQLite's write lock with an uncommitted increment, so every write
// here is refused at once. Each refusal is shown and retried; at the second message the hook
// commits the other write and the lock is released. The next try succeeds on the committed value:
// with before 100 the other makes it 101 and this call returns 102, after exactly two messages.
TEST_P(RecordServicesTest, AWriteConflictIsShownAndTriedAgain)
{
    if (GetParam() != TestBackend::Sqlite)
        GTEST_SKIP() << "a Firebird writer waits for the other transaction, which cannot end while this thread waits; "
                        "TwoWorkstationsTakingNumbersAtOnceGetDistinctOnes runs two processes";
    const qint64 before = system().scalar(SqlQuery(QStringLiteral("select iUnique from SYSNO"))).value().toLongLong();
    Database otherWorkstation(QStringLiteral("other workstation"));
    ASSERT_TRUE(otherWorkstation.open(buildConnectionSpec(ConnectionId::GlobalIDHR, site.settings())).ok());
    // begin immediate takes the write lock now rather than at the first write.
    ASSERT_TRUE(otherWorkstation.execute(SqlQuery(QStringLiteral("begin immediate"))).ok());
    ASSERT_TRUE(otherWorkstation.execute(SqlQuery(QStringLiteral("update SYSNO set iUnique = iUnique + 1"))).ok());
    // Busy at once rather than after the connection's usual wait.
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("pragma busy_timeout = 0"))).ok());

    ConflictNotifier conflicts;
    conflicts.onInform = [&] {
        if (conflicts.informed.size() == 2) {
            ASSERT_TRUE(otherWorkstation.execute(SqlQuery(QStringLiteral("commit"))).ok());
        }
    };
    RecordServices records(context->global(), conflicts, context->user());
    const auto number = records.nextNumber(QStringLiteral("iUnique"));
    ASSERT_TRUE(number.ok()) << number.error().toStdString();
    EXPECT_EQ(*number, before + 2);
    EXPECT_EQ(conflicts.informed.size(), 2);
}

TEST_P(RecordServicesTest, GeneratedStaffNumbersSkipKnownOnesAndArePadded)
{
    // Generation is switched on and padded through global.ini in the site's global folder, read at
    // each call.
    const IniFile global = site.settings().globalFile(QStringLiteral("global.ini"));
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("update SYSNO set StaffNo = ?"), {41})).ok());
    // Off by default: empty, and the counter stays.
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QString());
    EXPECT_EQ(system().scalar(SqlQuery(QStringLiteral("select StaffNo from SYSNO"))).value().toInt(), 41);

    ASSERT_TRUE(global.writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true).ok());
    ASSERT_TRUE(global.writeInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), 5).ok());
    // StaffNo 41 plus one is 42, padded to five digits.
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QStringLiteral("00042"));
    // 43 is known to the HR product (unpadded), so 44 comes next.
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into t_HRLnk (STAFFNO) values (?)"), {QStringLiteral("43")})).ok());
    // Known staff numbers are compared as digits, so an unpadded "43" in t_HRLnk still counts as
    // taken.
    EXPECT_EQ(services->generateStaffNumber(QStringLiteral("StaffNo")).value(), QStringLiteral("00044"));
}

TEST_P(RecordServicesTest, AdministratorAndSecurityCode)
{
    // The site's test login is an administrator whose security code is ADMIN.
    EXPECT_TRUE(services->isAdministrator().value());
    EXPECT_EQ(services->currentSecurityCode().value(), QStringLiteral("ADMIN"));
}

TEST_P(RecordServicesTest, TwoWorkstationsTakingNumbersAtOnceGetDistinctOnes)
{
    if (GetParam() == TestBackend::FirebirdEmbedded)
        GTEST_SKIP() << "the embedded engine admits one process per database; workstations share a Firebird server";
    // Two separate processes run the counter_taker tool from the folder named by
    // QORID_TEST_TOOLS_DIR, each with the same arguments, against the same site at the same time.
    const QString taker = qEnvironmentVariable("QORID_TEST_TOOLS_DIR") + QStringLiteral("/counter_taker");
    const QStringList args{site.configDir(), kTestAdmin, site.passwordFile(), QStringLiteral("iUnique"), QStringLiteral("500")};
    QProcess first;
    QProcess second;
    first.start(taker, args);
    second.start(taker, args);
    // Each may run up to five minutes before the test gives up.
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    QSet<qint64> numbers;
    for (QProcess *process : {&first, &second}) {
        // Each process writes its numbers one per line; blank lines, such as after the last
        // newline, are skipped.
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                numbers.insert(line.toLongLong());
        }
    }
    // A set keeps one copy of each number, so any number handed to both processes brings the count
    // below 1000.
    EXPECT_EQ(numbers.size(), 1000);
}

// One instance per available back end, named after it so a failure shows which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Backends, RecordServicesTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
