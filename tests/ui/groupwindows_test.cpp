// The group forms driven as an operator drives them, from the main window's
// "&Group" menu on a demonstration site.

#include "app/mainwindow.h"
#include "cardholders/ui/groupdialogs.h"
#include "cardholders/ui/groupmaintenancedialog.h"
#include "cardholders/ui/newgroupassistant.h"
#include "design/designtestsupport.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test gets a freshly logged-in demonstration site with its main window shown. The fixture
// inherits LoggedInSite, so ok(), error(), context, notifier and connection() are used directly.
class GroupWindows : public ::testing::Test, protected LoggedInSite {
protected:
    GroupWindows() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
        window->show();
        // Messages told while the window opened are dropped, so tests can read notifier.informed
        // from index 0.
        notifier.informed.clear();
    }
    const Database &cardHolders() { return connection(ConnectionId::EmployeeID); }
    // Counts rows in the card-holder database, where the Groups and GrpNames tables are checked
    // after each dialogue.
    int count(const QString &sql, const QVariantList &bindings = {}) { return cardHolders().scalar(SqlQuery(sql, bindings)).value().toInt(); }
    // Runs a menu entry while `steps` drive the windows it opens.
    void runMenu(const QString &caption, std::deque<ModalScript::Step> steps)
    {
        // The script is set up before trigger() because the modal dialogues open and close inside
        // that call; finished() then shows that every step ran.
        ModalScript script(std::move(steps));
        window->menuAction(caption)->trigger();
        EXPECT_TRUE(script.finished()) << caption.toStdString();
    }
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(GroupWindows, ACardHolderInEveryGroupGetsAnEmptyListWithOkDisabled)
{
    // With these two memberships, 1002 is in every group, so the Add dialogue has no group to
    // offer.
    for (const char *group : {"First Aiders", "Night Shift"})
        ASSERT_TRUE(window->groups().addMember(QString::fromUtf8(group), QStringLiteral("1002")).ok());
    ASSERT_TRUE(window->browser().moveToStaffNumber(QStringLiteral("1002")).ok());
    bool checked = false;
    runMenu(QStringLiteral("&Add Employee"), {[&](QWidget *modal) {
                auto *dialog = qobject_cast<GroupChoiceDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Employee Groups"));
                EXPECT_EQ(dialog->groupList()->count(), 0);
                EXPECT_FALSE(dialog->okButton()->isEnabled());
                // The prompt is message 820, then the staff number between spaces, then message
                // 821.
                EXPECT_EQ(dialog->prompt()->text(), context->messages().text(820) + QStringLiteral(" 1002 ") + context->messages().text(821));
                // The flag is set inside the step, so the test fails if the dialogue never opened.
                checked = true;
                dialog->reject();
            }});
    EXPECT_TRUE(checked);
}

TEST_F(GroupWindows, AddingAndRemovingFromTheCurrentGroupShowsAtOnce)
{
    window->applyGroup(QStringLiteral("Fire Wardens"));
    // Applying the group filters the browser to its four members and names the group in the group
    // panel.
    EXPECT_EQ(window->browser().count(), 4);
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlGroup"))->text(), QStringLiteral("Group : Fire Wardens"));
    ASSERT_TRUE(window->browser().moveToStaffNumber(QStringLiteral("1014")).ok());

    runMenu(QStringLiteral("&Remove"), {[&](QWidget *modal) {
                auto *dialog = qobject_cast<GroupChoiceDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->groupList()->count(), 2); // Fire Wardens and Night Shift
                dialog->groupList()->setCurrentIndex(dialog->groupList()->findText(QStringLiteral("Fire Wardens")));
                click(dialog->okButton());
            }});
    // Leaving the shown group takes 1014 out of the list at once: there is one record fewer and
    // another record is current.
    EXPECT_EQ(window->browser().count(), 3);
    EXPECT_FALSE(window->staffNumberEdit()->text() == QStringLiteral("1014"));
    // Only the Fire Wardens row is removed; the Night Shift membership stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where StaffNo = '1014'")), 1);

    ASSERT_TRUE(window->browser().moveToStaffNumber(QStringLiteral("1002")).ok());
    runMenu(QStringLiteral("&Add Employee"), {[&](QWidget *modal) {
                auto *dialog = qobject_cast<GroupChoiceDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                // First Aiders is offered preselected, since 1002 is not yet in it.
                EXPECT_EQ(dialog->groupList()->currentText(), QStringLiteral("First Aiders"));
                click(dialog->okButton());
            }});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where StaffNo = '1002' and GroupName = 'First Aiders'")), 1);
}

TEST_F(GroupWindows, SelectGroupFindsAGroupByItsFirstLetterAndFiltersTheList)
{
    runMenu(QStringLiteral("&Select Group"), {[&](QWidget *modal) {
                auto *dialog = qobject_cast<GroupSelectDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                // The dialogue opened from this menu hides its New button.
                EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("cmdNew"))->isVisible());
                // A typed letter selects a group that starts with it, in either case. Typing n
                // again after F goes back to Night Shift, and Return accepts that group.
                QTest::keyClicks(dialog->grid(), QStringLiteral("n"));
                EXPECT_EQ(dialog->chosenGroup(), QStringLiteral("Night Shift"));
                QTest::keyClicks(dialog->grid(), QStringLiteral("F"));
                EXPECT_EQ(dialog->chosenGroup(), QStringLiteral("Fire Wardens"));
                QTest::keyClicks(dialog->grid(), QStringLiteral("n"));
                QTest::keyClick(dialog->grid(), Qt::Key_Return);
            }});
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlGroup"))->text(), QStringLiteral("Group : Night Shift"));
    EXPECT_EQ(window->browser().count(), 3);
    // The count panel shows message 586 followed by the number of shown records.
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlMainCount"))->text(), context->messages().text(586) + QStringLiteral(" 3"));
}

TEST_F(GroupWindows, MembershipListsTheCardHoldersGroups)
{
    ASSERT_TRUE(window->browser().moveToStaffNumber(QStringLiteral("1014")).ok());
    runMenu(QStringLiteral("Mem&berShip"), {[&](QWidget *modal) {
                auto *dialog = qobject_cast<GroupMembershipDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                // The label joins the card holder's name and message 672; 1014 is in two groups.
                EXPECT_EQ(dialog->label()->text(), QStringLiteral("Kwame Asante") + context->messages().text(672));
                ASSERT_EQ(dialog->grid()->rowCount(), 2);
                EXPECT_EQ(dialog->grid()->item(0, 0)->text(), QStringLiteral("Fire Wardens"));
                // Enter in the list closes it, as OK does.
                QTest::keyClick(dialog->grid(), Qt::Key_Return);
                EXPECT_EQ(dialog->result(), QDialog::Accepted);
            }});
}

TEST_F(GroupWindows, TheAssistantRefusesAnApostropheBeforeWritingAndCreatesTheFilteredGroup)
{
    // The assistant is driven directly rather than through the menu, so its pages can be checked
    // between clicks.
    NewGroupAssistant assistant(*context, window->groups(), window.get());
    assistant.show();
    click(assistant.nextButton());
    EXPECT_EQ(assistant.page(), NewGroupAssistant::Selection);
    // The filter options stay disabled until the filter choice is clicked.
    EXPECT_FALSE(assistant.filterOptionButton()->isEnabled());
    click(assistant.filterButton());
    EXPECT_TRUE(assistant.filterOptionButton()->isEnabled());
    assistant.setFilter({{QStringLiteral("Department"), FieldCondition::Match::Equals, QStringLiteral("SALES")}});
    click(assistant.nextButton());
    // Department SALES matches three card holders, and deleting the middle row leaves 1015 and
    // 1022.
    ASSERT_EQ(assistant.memberList()->rowCount(), 3);
    assistant.memberList()->selectRow(1);
    assistant.deleteSelectedMembers();
    EXPECT_EQ(assistant.memberStaffNumbers(), (QStringList{QStringLiteral("1015"), QStringLiteral("1022")}));
    click(assistant.nextButton());
    EXPECT_EQ(assistant.page(), NewGroupAssistant::Name);
    // On the name page, Next reads message 241 and stays disabled until a name is typed; Back puts
    // message 242 back on the button.
    EXPECT_EQ(assistant.nextButton()->text(), context->messages().text(241));
    EXPECT_FALSE(assistant.nextButton()->isEnabled());
    click(assistant.backButton());
    EXPECT_EQ(assistant.nextButton()->text(), context->messages().text(242));
    click(assistant.nextButton());

    QTest::keyClicks(assistant.nameBox(), QStringLiteral("Sales' team"));
    ASSERT_TRUE(assistant.nextButton()->isEnabled());
    click(assistant.nextButton());
    // A name with an apostrophe is refused with message 851 before anything is written. GrpNames
    // keeps its three groups, and the page stays open for another name.
    EXPECT_EQ(notifier.informed.value(0), context->messages().text(851));
    EXPECT_EQ(count(QStringLiteral("select count(*) from GrpNames")), 3);
    EXPECT_EQ(assistant.page(), NewGroupAssistant::Name);
    EXPECT_TRUE(assistant.nextButton()->isEnabled());
    EXPECT_TRUE(assistant.cancelButton()->isEnabled());

    assistant.nameBox()->clear();
    QTest::keyClicks(assistant.nameBox(), QStringLiteral("night shift"));
    click(assistant.nextButton());
    // A name that differs from an existing group only in case is refused with message 203.
    EXPECT_EQ(notifier.informed.value(1), context->messages().header(203) + context->messages().text(203));

    assistant.nameBox()->clear();
    QTest::keyClicks(assistant.nameBox(), QStringLiteral("Sales \"A\" 100%"));
    click(assistant.nextButton());
    EXPECT_EQ(assistant.result(), QDialog::Accepted);
    EXPECT_EQ(assistant.createdName(), QStringLiteral("Sales \"A\" 100%"));
    // Double quotes and a percent sign are accepted, and both remaining members are written to
    // Groups.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where GroupName = ?"), {assistant.createdName()}), 2);
}

TEST_F(GroupWindows, MaintainMovesCardHoldersAndNeverListsAMemberTwice)
{
    GroupMaintenanceDialog dialog(*context, window->groups(), window.get());
    dialog.show();
    // No group is chosen yet, so the others list is empty and > is disabled.
    EXPECT_EQ(dialog.groupBox()->count(), 3);
    EXPECT_EQ(dialog.othersList()->count(), 0);
    EXPECT_FALSE(dialog.moveButton(QStringLiteral(">"))->isEnabled());
    dialog.chooseGroup(QStringLiteral("Night Shift"));
    EXPECT_EQ(dialog.membersList()->count(), 3);
    // 3 members and 19 others make up the site's 22 card holders; 1014, who is a member, appears
    // only in the members list.
    EXPECT_EQ(dialog.othersList()->count(), 19);
    for (int row = 0; row < dialog.othersList()->count(); ++row)
        EXPECT_NE(dialog.othersList()->item(row)->text(), QStringLiteral("1014 - Kwame Asante"));

    dialog.othersList()->item(0)->setSelected(true);
    dialog.othersList()->item(2)->setSelected(true);
    const QString first = dialog.othersList()->item(0)->text();
    // The two selected entries move together and are written to Groups straight away, and the
    // others list's current row goes back to 0.
    click(dialog.moveButton(QStringLiteral(">")));
    EXPECT_EQ(dialog.membersList()->count(), 5);
    EXPECT_EQ(dialog.membersList()->item(4)->text(), first); // moved last to first
    EXPECT_EQ(dialog.othersList()->currentRow(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where GroupName = 'Night Shift'")), 5);

    // << and >> move everyone at once; with no members left, < is disabled.
    click(dialog.moveButton(QStringLiteral("<<")));
    EXPECT_EQ(dialog.membersList()->count(), 0);
    EXPECT_EQ(dialog.othersList()->count(), 22);
    EXPECT_FALSE(dialog.moveButton(QStringLiteral("<"))->isEnabled());
    click(dialog.moveButton(QStringLiteral(">>")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where GroupName = 'Night Shift'")), 22);

    notifier.answer = true;
    // Deleting asks message 201, which is answered Yes, then removes the group from the box and
    // its rows from Groups.
    click(dialog.moveButton(QStringLiteral("&Delete Group")));
    EXPECT_EQ(notifier.asked.value(0), context->messages().text(201));
    EXPECT_EQ(dialog.groupBox()->count(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where GroupName = 'Night Shift'")), 0);
}

} // namespace
