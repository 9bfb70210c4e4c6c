// Log-in and user maintenance against the central users table.

#include "frame/login.h"
#include "frame/usermaintenance.h"

#include "frame/connections.h"
#include "support/testsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test runs once per backend. SetUp checks the test site, opens the central connection from
// its settings, and logs in as the test administrator.
class UsersTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_TRUE(central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, site.settings())).ok());
        admin = checkLogin(site.settings(), kTestAdmin, kTestPassword).value();
    }
    // Maintenance acts on the central database with the rights of the given user, so one test can
    // compare an administrator with a clerk.
    UserMaintenance as(const LoggedInUser &user) { return UserMaintenance(central, user); }

    TestSite site{GetParam()};
    Database central{QStringLiteral("central")};
    LoggedInUser admin;
};

TEST_P(UsersTest, RefusalsDoNotTellWhichPartWasWrong)
{
    const auto wrongPassword = checkLogin(site.settings(), kTestAdmin, QStringLiteral("nope"));
    const auto unknownUser = checkLogin(site.settings(), QStringLiteral("NOBODY"), kTestPassword);
    ASSERT_FALSE(wrongPassword.ok());
    ASSERT_FALSE(unknownUser.ok());
    // A wrong password and an unknown code give the same error text, so the error does not show
    // which of the two was wrong.
    EXPECT_EQ(wrongPassword.error(), unknownUser.error());
    EXPECT_EQ(wrongPassword.error(), kLoginRefused);
    // The user code is matched without regard to case.
    EXPECT_TRUE(checkLogin(site.settings(), kTestAdmin.toLower(), kTestPassword).ok());
    EXPECT_TRUE(admin.administrator);
}

TEST_P(UsersTest, UsersWithAwkwardCodesAndPasswordsLogIn)
{
    UserMaintenance users = as(admin);
    // The code and password hold quotes, commas, non-ASCII letters and "--", so quoting problems
    // in the stored values or in the SQL would show up here.
    const QString code = QStringLiteral("o'Hé,\"x\"");
    const QString password = QStringLiteral("pa,ss\"wörd' --");
    ASSERT_TRUE(
        users.addUser({code, false, QStringLiteral("SEC,1"), QStringLiteral("Department"), QStringLiteral("Sales \"A\""), {}}, password).ok());
    const auto user = checkLogin(site.settings(), code, password);
    ASSERT_TRUE(user.ok()) << user.error().toStdString();
    EXPECT_EQ(user->code, code);
    EXPECT_FALSE(user->administrator);
    EXPECT_EQ(user->securityCode, QStringLiteral("SEC,1"));
    // The password is not kept anywhere as typed.
    EXPECT_EQ(central.scalar(SqlQuery(QStringLiteral("select count(*) from users where aPasswordHash = ?"), {password})).value().toInt(), 0);

    ASSERT_TRUE(users.setPassword(code, QStringLiteral("new one")).ok());
    // After setPassword, the old password is refused and only the new one logs in.
    EXPECT_FALSE(checkLogin(site.settings(), code, password).ok());
    EXPECT_TRUE(checkLogin(site.settings(), code, QStringLiteral("new one")).ok());
}

TEST_P(UsersTest, OnlyAdministratorsMaintainUsers)
{
    ASSERT_TRUE(as(admin).addUser({QStringLiteral("CLERK"), false, QStringLiteral("C"), {}, {}, {}}, QStringLiteral("pw")).ok());
    const LoggedInUser clerk = checkLogin(site.settings(), QStringLiteral("CLERK"), QStringLiteral("pw")).value();
    UserMaintenance clerkUsers = as(clerk);
    EXPECT_EQ(clerkUsers.checkAdministrator().error(), UserMaintenance::administratorRequired());
    EXPECT_FALSE(clerkUsers.users().ok());
    // Every maintenance call made as a non-administrator is refused, including raising the clerk's
    // own flag and taking over the administrator's password.
    EXPECT_FALSE(clerkUsers.addUser({QStringLiteral("X"), true, {}, {}, {}, {}}, QStringLiteral("pw")).ok());
    EXPECT_FALSE(clerkUsers.updateUser({QStringLiteral("CLERK"), true, {}, {}, {}, {}}).ok());
    EXPECT_FALSE(clerkUsers.setPassword(kTestAdmin, QStringLiteral("taken over")).ok());
    EXPECT_FALSE(clerkUsers.deleteUser(kTestAdmin).ok());
    EXPECT_TRUE(checkLogin(site.settings(), kTestAdmin, kTestPassword).ok());

    // A user whose row has gone is no administrator either.
    ASSERT_TRUE(as(admin).deleteUser(QStringLiteral("CLERK")).ok());
    // clerk still holds a LoggedInUser, but with its row deleted it is refused.
    EXPECT_FALSE(as(clerk).checkAdministrator().ok());
}

TEST_P(UsersTest, TheLastAdministratorStays)
{
    UserMaintenance users = as(admin);
    // While the test administrator is the only administrator, it can neither be deleted nor lose
    // its administrator flag.
    EXPECT_FALSE(users.deleteUser(kTestAdmin).ok());
    EXPECT_FALSE(users.updateUser({kTestAdmin, false, QStringLiteral("ADMIN"), {}, {}, {}}).ok());
    ASSERT_TRUE(users.addUser({QStringLiteral("SECOND"), true, {}, {}, {}, {}}, QStringLiteral("pw")).ok());
    // Once SECOND is also an administrator, the first can be demoted. That leaves SECOND as the
    // last administrator, so it cannot delete itself.
    EXPECT_TRUE(users.updateUser({kTestAdmin, false, QStringLiteral("ADMIN"), {}, {}, {}}).ok());
    const LoggedInUser second = checkLogin(site.settings(), QStringLiteral("SECOND"), QStringLiteral("pw")).value();
    EXPECT_FALSE(as(second).deleteUser(QStringLiteral("SECOND")).ok());
    EXPECT_EQ(as(second).users().value().size(), 2u);
}

TEST_P(UsersTest, NewUserCodesAreCheckedBeforeWriting)
{
    UserMaintenance users = as(admin);
    // A code that differs from an existing one only in case counts as taken.
    EXPECT_FALSE(users.addUser({kTestAdmin.toLower(), false, {}, {}, {}, {}}, QStringLiteral("pw")).ok());
    // A 21-character code is refused, as is an empty password on the line below.
    EXPECT_FALSE(users.addUser({QString(21, QLatin1Char('x')), false, {}, {}, {}, {}}, QStringLiteral("pw")).ok());
    EXPECT_FALSE(users.addUser({QStringLiteral("NOPW"), false, {}, {}, {}, {}}, QString()).ok());
    // Only the test administrator is listed, so none of the refused adds wrote a row.
    EXPECT_EQ(users.users().value().size(), 1u);
}

TEST_P(UsersTest, HiddenCardHoldersPerSecurityCode)
{
    UserMaintenance users = as(admin);
    ASSERT_TRUE(users.hideCardHolder(QStringLiteral("SEC"), QStringLiteral("1001")).ok());
    // Hiding the same card holder twice succeeds, and it still appears once in the list.
    ASSERT_TRUE(users.hideCardHolder(QStringLiteral("SEC"), QStringLiteral("1001")).ok());
    ASSERT_TRUE(users.hideCardHolder(QStringLiteral("SEC"), QStringLiteral("A\"2")).ok());
    EXPECT_EQ(users.hiddenCardHolders(QStringLiteral("SEC")).value(), (QStringList{QStringLiteral("1001"), QStringLiteral("A\"2")}));
    ASSERT_TRUE(users.showCardHolder(QStringLiteral("SEC"), QStringLiteral("1001")).ok());
    EXPECT_EQ(users.hiddenCardHolders(QStringLiteral("SEC")).value(), QStringList{QStringLiteral("A\"2")});
    // Hidden card holders are kept per security code, so "OTHER" sees none of those hidden for
    // "SEC".
    EXPECT_TRUE(users.hiddenCardHolders(QStringLiteral("OTHER")).value().isEmpty());
}

// Runs every UsersTest on SQLite and on embedded Firebird, with each instance named by
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, UsersTest, ::testing::Values(TestBackend::Sqlite, TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return backendName(info.param); });

TEST(LoginThrottle, DelaysGrowAndReset)
{
    LoginThrottle throttle;
    EXPECT_EQ(throttle.delayMilliseconds(), 0);
    // The delay doubles from 1000 ms with each refusal. The sixth would be 32000 ms, but it is
    // capped at 30000, and it stays there.
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (const int delay : expected) {
        throttle.recordRefusal();
        EXPECT_EQ(throttle.delayMilliseconds(), delay);
    }
    // A successful login clears the delay back to 0.
    throttle.recordSuccess();
    EXPECT_EQ(throttle.delayMilliseconds(), 0);
}

} // namespace
