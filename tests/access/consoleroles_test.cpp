// The access console offers what the user's role allows: its own actions
// are left out for a role without the right, so the console hides the
// functions the logic would refuse.

#include "access/accesscompiler.h"
#include "access/ui/accessconsolewindow.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"
#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class ConsoleRolesTest : public ::testing::Test, protected LoggedInSite {
protected:
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // A new user of `role`, logged in.
    AppContext &userOf(const QString &role)
    {
        UserRecord user;
        user.code = role.left(1) + QString::number(++m_users);
        user.role = role;
        EXPECT_TRUE(UserMaintenance(connection(ConnectionId::CentralGlobalID), context->user()).addUser(user, QStringLiteral("pw")).ok());
        auto loggedIn = logIn(site, m_notifier, user.code, QStringLiteral("pw"));
        EXPECT_TRUE(loggedIn.ok()) << loggedIn.error().toStdString();
        m_contexts.push_back(std::move(loggedIn).value());
        return *m_contexts.back();
    }

    // The console's own actions for a new user of `role`.
    ConsoleActions actionsOf(const QString &role) { return ownConsoleActions(userOf(role), SqlQuery(QStringLiteral("select * from master"))); }

    RecordingNotifier m_notifier;

private:
    int m_users = 0;
    std::vector<std::unique_ptr<AppContext>> m_contexts;
};

TEST_F(ConsoleRolesTest, EachRoleIsOfferedWhatItMayDo)
{
    const struct {
        QString role;
        bool configure, doors, emergency, biometric;
    } cases[] = {
        {kAdministratorRole, true, true, true, true},  {kOperatorRole, true, true, true, true},   {kBadgeOfficeRole, false, false, false, true},
        {kSecurityDeskRole, false, true, true, false}, {kViewerRole, false, false, false, false},
    };
    for (const auto &c : cases) {
        const ConsoleActions actions = actionsOf(c.role);
        const std::string role = c.role.toStdString();
        EXPECT_EQ(bool(actions.openEditor), c.configure) << role;
        EXPECT_EQ(bool(actions.compile), c.configure) << role;
        EXPECT_EQ(bool(actions.openDoorControl), c.doors) << role;
        EXPECT_EQ(bool(actions.overrideDoor), c.doors) << role;
        EXPECT_EQ(bool(actions.openEmergencyDoorControl), c.emergency) << role;
        EXPECT_EQ(bool(actions.openRollCall), c.emergency) << role;
        EXPECT_EQ(bool(actions.openFingerprintUnits), c.biometric) << role;
        EXPECT_EQ(bool(actions.openEmployeeFingerprints), c.biometric) << role;
    }
}

// The compilation checks the right itself, for whoever runs it for a user;
// the runs that follow another right's operation (the HR feed's cards) run
// on the connection alone.
TEST_F(ConsoleRolesTest, TheCompilationRefusesARoleWithoutTheRightToConfigureAccess)
{
    SilentProgress progress;
    AppContext &badge = userOf(kBadgeOfficeRole);
    AccessCompiler refused(badge);
    const CompileOutcome whole = refused.compile(progress);
    EXPECT_EQ(whole.status, CompileStatus::Refused);
    EXPECT_EQ(whole.error, QStringLiteral("Your role (Badge office) does not allow configuring access."));
    EXPECT_EQ(refused.compileCards({QStringLiteral("1")}, progress).status, CompileStatus::Refused);

    // Told once, as the console's compile with progress tells it.
    m_notifier.informed.clear();
    AccessCompiler::report(whole, m_notifier);
    EXPECT_EQ(m_notifier.informed, QStringList{whole.error});

    AccessCompiler allowed(userOf(kOperatorRole));
    EXPECT_TRUE(allowed.compile(progress).done());
    EXPECT_TRUE(AccessCompiler(connection(ConnectionId::GlobalProd)).compile(progress).done());
}

} // namespace
