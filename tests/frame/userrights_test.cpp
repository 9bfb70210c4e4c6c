// The rights of a user of this product, by one rule for every reader: the
// code as stored, the product in any case, the flag by its first letter.

#include "frame/login.h"
#include "frame/recordservices.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class UserRightsTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    UserRightsTest() : LoggedInSite(GetParam()) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    const Database &central() const { return connection(ConnectionId::CentralGlobalID); }
    void addUser(const QString &product, const QString &code, const QVariant &flag, const QString &securityCode) const
    {
        ASSERT_TRUE(central()
                        .execute(SqlQuery(QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode) values (?, ?, ?, ?)"),
                                          {product, code, flag, securityCode}))
                        .ok());
    }
    std::optional<UserRights> rightsOf(const QString &code) const
    {
        const auto rights = readUserRights(central(), code);
        EXPECT_TRUE(rights.ok()) << rights.error().toStdString();
        return rights ? *rights : std::nullopt;
    }
};

TEST_P(UserRightsTest, TheFlagIsReadByItsFirstLetterAndTheCodeAsStored)
{
    struct Case {
        const char *code;
        QVariant flag;
        bool administrator;
    };
    const Case cases[] = {
        {"U1", QStringLiteral("True"), true},   {"U2", QStringLiteral("TRUE"), true}, {"U3", QStringLiteral("t"), true},
        {"U4", QStringLiteral("False"), false}, {"U5", QStringLiteral("Yes"), false}, {"U6", QVariant(), false},
    };
    for (const Case &c : cases) {
        addUser(QStringLiteral("qorid"), QString::fromUtf8(c.code), c.flag, QStringLiteral("S-") + QString::fromUtf8(c.code));
        const auto rights = rightsOf(QString::fromUtf8(c.code));
        ASSERT_TRUE(rights.has_value()) << c.code;
        EXPECT_EQ(rights->administrator, c.administrator) << c.code;
        EXPECT_EQ(rights->securityCode, QStringLiteral("S-") + QString::fromUtf8(c.code));
    }

    // Codes that differ in case are different users; another product's
    // users are none of this one's.
    addUser(QStringLiteral("QorID"), QStringLiteral("clerk"), QStringLiteral("False"), QStringLiteral("LOWER"));
    addUser(QStringLiteral("QorID"), QStringLiteral("CLERK"), QStringLiteral("True"), QStringLiteral("UPPER"));
    addUser(QStringLiteral("Other"), QStringLiteral("GUEST"), QStringLiteral("True"), QStringLiteral("G"));
    EXPECT_FALSE(rightsOf(QStringLiteral("clerk"))->administrator);
    EXPECT_EQ(rightsOf(QStringLiteral("CLERK"))->securityCode, QStringLiteral("UPPER"));
    EXPECT_FALSE(rightsOf(QStringLiteral("Clerk")).has_value());
    EXPECT_FALSE(rightsOf(QStringLiteral("GUEST")).has_value());
}

// The log-in, the record services and user maintenance agree.
TEST_P(UserRightsTest, EveryReaderAppliesTheSameRule)
{
    addUser(QStringLiteral("QorID"), QStringLiteral("lower"), QStringLiteral("t"), QStringLiteral("L1"));
    LoggedInUser lower;
    lower.code = QStringLiteral("lower");
    RecordServices services(context->global(), notifier, lower);
    EXPECT_TRUE(services.isAdministrator().value());
    EXPECT_EQ(services.currentSecurityCode().value(), QStringLiteral("L1"));
    EXPECT_TRUE(UserMaintenance(central(), lower).checkAdministrator().ok());

    LoggedInUser stranger;
    stranger.code = QStringLiteral("LOWER");
    RecordServices strangerServices(context->global(), notifier, stranger);
    EXPECT_FALSE(strangerServices.isAdministrator().value());
    EXPECT_EQ(strangerServices.currentSecurityCode().value(), QString());
    EXPECT_EQ(UserMaintenance(central(), stranger).checkAdministrator().error(), UserMaintenance::administratorRequired());
    EXPECT_TRUE(context->user().administrator);
}

INSTANTIATE_TEST_SUITE_P(Backends, UserRightsTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
