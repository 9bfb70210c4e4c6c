// The user maintenance dialogue driven as an operator drives it: rows picked
// with the mouse, the buttons clicked, the fields typed into.

#include "frame/ui/usermaintenancedialog.h"

#include "frame/ui/roledialog.h"

#include "frame/connections.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// One instance runs per test backend. Each test gets a fresh site, an open central connection and
// a UserMaintenance logged in as the test administrator. It also gets a dialog that is already
// reloaded and shown, so every test starts from the same single-user state.
class UserMaintenanceDialogTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // The order matters: the connection spec and the login both read the site's settings, so the
    // site must be ok first. The dialog needs the UserMaintenance object it wraps, so that is
    // built before it. Any failed ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_TRUE(central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, site.settings())).ok());
        users = std::make_unique<UserMaintenance>(central, checkLogin(site.settings(), kTestAdmin, kTestPassword).value());
        dialog = std::make_unique<UserMaintenanceDialog>(*users, notifier, QStringList{QStringLiteral("Department")});
        ASSERT_TRUE(dialog->reload());
        dialog->show();
        // Waiting for the window to be exposed lets the later synthetic mouse clicks reach a
        // mapped widget with real geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Selects a row as an operator does: it clicks the centre of the row's first cell in the
    // viewport, where the table receives mouse events. This is unlike setCurrentRow, so the
    // dialog's own click handling is what loads the row into the fields.
    void clickRow(int row)
    {
        QTableWidget *table = dialog->userTable();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Members are built in declaration order and destroyed in reverse. The dialog therefore goes
    // before the UserMaintenance it references, and that goes before the central connection it
    // holds.
    TestSite site{GetParam()};
    Database central{QStringLiteral("central")};
    RecordingNotifier notifier;
    std::unique_ptr<UserMaintenance> users;
    std::unique_ptr<UserMaintenanceDialog> dialog;
};

TEST_P(UserMaintenanceDialogTest, OpensShowingTheCurrentRow)
{
    // Right after opening, the only user is the test administrator in row 0. An existing user's
    // code is shown but cannot be edited.
    EXPECT_EQ(dialog->userTable()->currentRow(), 0);
    EXPECT_EQ(dialog->codeEdit()->text().toStdString(), kTestAdmin.toStdString());
    EXPECT_TRUE(dialog->codeEdit()->isReadOnly());
    EXPECT_TRUE(dialog->administratorBox()->isChecked());
    EXPECT_EQ(dialog->securityCodeEdit()->text(), QStringLiteral("ADMIN"));
}

TEST_P(UserMaintenanceDialogTest, ANewUserTypedInAfterPickingARowIsAddedAndLogsIn)
{
    // Picking a row first checks that New starts a separate record instead of overwriting the row
    // shown at the time.
    clickRow(0);
    ASSERT_EQ(dialog->codeEdit()->text().toStdString(), kTestAdmin.toStdString());
    QTest::mouseClick(dialog->newButton(), Qt::LeftButton);
    // New empties the code field, so the typed code is not appended to the administrator's.
    EXPECT_TRUE(dialog->codeEdit()->text().isEmpty());
    QTest::keyClicks(dialog->codeEdit(), QStringLiteral("CLERK"));
    QTest::keyClicks(dialog->securityCodeEdit(), QStringLiteral("C1"));
    QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("clerk's pw"));
    // The administrator box is never ticked, so the clerk is stored without administrator rights,
    // as checked below.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // The notifier records every message the dialog shows. An empty list means the save raised no
    // complaint, and on failure the messages are printed joined by '|'.
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog->userTable()->rowCount(), 2);
    // Logging in with the typed password proves the password was stored, not just the code and the
    // security code.
    const auto clerk = checkLogin(site.settings(), QStringLiteral("CLERK"), QStringLiteral("clerk's pw"));
    ASSERT_TRUE(clerk.ok()) << clerk.error().toStdString();
    EXPECT_FALSE(clerk->administrator);
    EXPECT_EQ(clerk->securityCode, QStringLiteral("C1"));
    // The row picked before New is untouched, and the new user is shown.
    const auto admin = checkLogin(site.settings(), kTestAdmin, kTestPassword);
    ASSERT_TRUE(admin.ok());
    EXPECT_TRUE(admin->administrator);
    EXPECT_EQ(admin->securityCode, QStringLiteral("ADMIN"));
    EXPECT_EQ(dialog->codeEdit()->text().toStdString(), "CLERK");
    // The current row must be the new user's row, not row 0 where the selection was before New.
    EXPECT_EQ(dialog->userTable()->item(dialog->userTable()->currentRow(), 0)->text(), QStringLiteral("CLERK"));

    // Picking the administrator again shows and saves the administrator.
    clickRow(0);
    // The click has to reload the fields from row 0, or the save below would write the clerk's
    // data again.
    EXPECT_EQ(dialog->codeEdit()->text().toStdString(), kTestAdmin.toStdString());
    // keyClicks appends to what the field holds, so the old code is cleared first.
    dialog->securityCodeEdit()->clear();
    QTest::keyClicks(dialog->securityCodeEdit(), QStringLiteral("BOSS"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(checkLogin(site.settings(), kTestAdmin, kTestPassword).value().securityCode, QStringLiteral("BOSS"));
    // Saving the administrator must leave the clerk's row as it was saved.
    EXPECT_EQ(checkLogin(site.settings(), QStringLiteral("CLERK"), QStringLiteral("clerk's pw")).value().securityCode, QStringLiteral("C1"));
}

// The role is chosen from the list: a new user gets one, an existing user's
// is changed, and a role made in the roles dialog is offered at once.
TEST_P(UserMaintenanceDialogTest, TheRoleIsChosenFromTheListAndNewRolesAreMadeInTheRolesDialog)
{
    QComboBox *roles = dialog->roleBox();
    EXPECT_EQ(roles->currentIndex(), 0); // the administrator has no role of its own
    QTest::mouseClick(dialog->newButton(), Qt::LeftButton);
    QTest::keyClicks(dialog->codeEdit(), QStringLiteral("CLERK"));
    QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("clerk's pw"));
    // The index is set directly instead of through the popup. findText gives -1 for an unknown
    // name, which would leave no role chosen.
    roles->setCurrentIndex(roles->findText(kBadgeOfficeRole));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(roleOfUser(central, QStringLiteral("CLERK")).value().name, kBadgeOfficeRole);

    // The new clerk shows up in row 1; the ASSERT below confirms that before the role is read.
    clickRow(1);
    ASSERT_EQ(dialog->codeEdit()->text(), QStringLiteral("CLERK"));
    EXPECT_EQ(roles->currentText(), kBadgeOfficeRole);
    roles->setCurrentIndex(roles->findText(kSecurityDeskRole));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(roleOfUser(central, QStringLiteral("CLERK")).value().name, kSecurityDeskRole);

    // The roles dialog shares the same UserMaintenance and notifier, so its refusals land in the
    // same notifier.informed list. It starts with five rows before anything is added.
    RoleDialog roleDialog(*users, notifier);
    ASSERT_TRUE(roleDialog.reload());
    roleDialog.show();
    EXPECT_EQ(roleDialog.roleTable()->rowCount(), 5);
    QTest::keyClicks(roleDialog.nameEdit(), QStringLiteral("Night porter"));
    // Nothing ticked: refused, nothing stored.
    QTest::mouseClick(roleDialog.addButton(), Qt::LeftButton);
    // Exactly one message, the refusal for a role with no rights ticked.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_EQ(roleDialog.roleTable()->rowCount(), 5);
    // The right list's rows are indexed by each Right's integer value, so its order must follow
    // the enum.
    for (const Right right : {Right::ViewCardHolders, Right::ControlDoors})
        roleDialog.rightList()->item(int(right))->setCheckState(Qt::Checked);
    QTest::mouseClick(roleDialog.addButton(), Qt::LeftButton);
    // The count stays at 1, so the second Add, with two rights ticked, showed no message.
    EXPECT_EQ(notifier.informed.size(), 1) << notifier.informed.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(roleDialog.roleTable()->rowCount(), 6);
    EXPECT_EQ(roleDialog.roleTable()->item(5, 0)->text(), QStringLiteral("Night porter"));
    // The second column shows the ticked rights by key, joined with commas.
    EXPECT_EQ(roleDialog.roleTable()->item(5, 1)->text(), QStringLiteral("view-cardholders,control-doors"));

    // The user dialog only offers the new role after it is reloaded.
    ASSERT_TRUE(dialog->reload());
    EXPECT_GE(roles->findText(QStringLiteral("Night porter")), 0);
}

// Each backend gets a named instance, so a failure shows which backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, UserMaintenanceDialogTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
