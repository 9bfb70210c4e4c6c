// The page commands of the main window, clicked through as an operator does:
// New Page with a standard label and a unit change, Edit Page, Delete Page,
// and the rows and texts an operator can get wrong.

#include "app/mainwindow.h"
#include "design/ui/namechoicedialog.h"
#include "printing/pagelayout.h"
#include "printing/ui/labelchoicedialog.h"
#include "printing/ui/pageeditordialog.h"

#include "design/designtestsupport.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Drives the main window's page commands through their dialogs on a logged-in demonstration site.
// Each test triggers a menu action through run, whose ModalScript answers each modal dialog in
// turn with one lambda. The test then checks the messages the notifier recorded and the rows
// PageDefinitionStore holds. The helpers type, pick and click by key and mouse events, so the
// editor's own change handlers react as they would for an operator. kDemoPage names the one page
// row that the demonstration content provides.
const QString kDemoPage = QStringLiteral("A4 2 x 5 cards");

// Each test gets a fresh demonstration site and a freshly shown main window; notifier, context and
// connection come from the LoggedInSite base.
class PageEditorWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    PageEditorWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        // Asserting here stops the test before a window is built on a site that failed to open,
        // with error() saying why.
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
        window->show();
    }

    // Runs a main-window command while `steps` answer its dialogs.
    void run(const QString &command, std::deque<ModalScript::Step> steps)
    {
        // The command is looked up by its menu text, ampersand included; a null action means no
        // such command exists.
        QAction *action = window->menuAction(command);
        ASSERT_NE(action, nullptr) << command.toStdString();
        // A disabled action would trigger nothing, so no step of the script would run.
        ASSERT_TRUE(action->isEnabled()) << command.toStdString();
        // The script is set up before trigger so that it can answer each modal dialog the command
        // opens, taking the steps in order.
        ModalScript script(std::move(steps));
        action->trigger();
        // finished() is false when a step was left unused, that is when fewer dialogs appeared
        // than steps were given.
        EXPECT_TRUE(script.finished()) << command.toStdString() << ": a dialog was not shown";
    }

    // A failed read counts as a failed expectation and gives nullopt, the same as a name with no
    // row.
    std::optional<PageDefinition> stored(const QString &name)
    {
        const auto page = PageDefinitionStore(*context).page(name);
        EXPECT_TRUE(page.ok()) << page.error().toStdString();
        return page.ok() ? *page : std::nullopt;
    }

    // As a member it is destroyed before the LoggedInSite base, whose context the window was built
    // on.
    std::unique_ptr<MainWindow> window;
};

// Types `text` into a box in place of what it held.
void retype(QLineEdit *edit, const QString &text)
{
    // Select all and Delete empty the box by keystrokes, so the typed text replaces what it held
    // instead of adding to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Picks an entry of a closed list with the arrow keys, as the keyboard does.
void pickWithKeys(QComboBox *combo, const QString &entry)
{
    // Focus comes first so that the arrow keys reach this list.
    combo->setFocus();
    const int target = combo->findText(entry);
    // findText gives -1 for an absent entry; without this stop, the loop below would keep pressing
    // Up and never reach -1.
    ASSERT_GE(target, 0) << entry.toStdString();
    // Each arrow key moves one entry, so every entry in between is selected on the way, as it is
    // when the keyboard is used.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Sets the name list directly and presses OK; a name missing from the list leaves index -1.
void chooseName(QWidget *modal, const QString &name)
{
    auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->cboName()->setCurrentIndex(dialog->cboName()->findText(name));
    QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
}

QString boxText(PageEditorDialog *dialog, PageBox box) { return dialog->box(box)->text(); }

TEST_F(PageEditorWindowTest, NewPageFromAStandardLabelInInches)
{
    // Held outside the steps so that the timer in the second step can reach the editor.
    PageEditorDialog *editor = nullptr;
    QStringList afterLabel;
    run(QStringLiteral("&New Page"),
        {[&](QWidget *modal) {
             editor = qobject_cast<PageEditorDialog *>(modal);
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Standard Pages"));
             EXPECT_EQ(editor->cboPaper()->currentText(), QStringLiteral("Custom"));
             EXPECT_EQ(editor->cboUnits()->currentText(), QStringLiteral("Pixels"));
             QTest::keyClicks(editor->edtPageName(), QStringLiteral("Badge sheet"));
             // Units are changed before the paper, so the A4 size comes into the boxes in
             // millimetres.
             pickWithKeys(editor->cboUnits(), QStringLiteral("MM"));
             pickWithKeys(editor->cboPaper(), QStringLiteral("A4"));
             // Once a named paper is chosen, its page width can no longer be edited.
             EXPECT_FALSE(editor->box(PageBox::PageWidth)->isEnabled());
             QTest::mouseClick(editor->cmdStandard(), Qt::LeftButton);
         },
         [&](QWidget *modal) {
             auto *labels = qobject_cast<LabelChoiceDialog *>(modal);
             ASSERT_NE(labels, nullptr);
             EXPECT_EQ(labels->windowTitle(), QStringLiteral("Choose Stardard Label"));
             // The chooser opens on the editor's paper as its category.
             EXPECT_EQ(labels->cboCategory()->currentText(), QStringLiteral("A4"));
             // OK before a sheet is chosen asks for one and stays open.
             QTest::mouseClick(labels->cmdOK(), Qt::LeftButton);
             // value(0) turns a missing message into a failed comparison instead of a read past
             // the end.
             EXPECT_EQ(notifier.informed.value(0), QStringLiteral("Please Select a label."));
             EXPECT_TRUE(labels->isVisible());
             // Exactly one A4 sheet matches, so the click below selects that sheet.
             const QList<QListWidgetItem *> found = labels->lstLabels()->findItems(QStringLiteral("business cards"), Qt::MatchContains);
             ASSERT_EQ(found.size(), 1);
             QListWidget *list = labels->lstLabels();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
             QTest::mouseClick(labels->cmdOK(), Qt::LeftButton);
             // Back in the editor once this dialog has closed.
             QTimer::singleShot(0, editor, [&] {
                 // Read while the units are still MM: margins 13 and 15, a label of 85 by 54, 2
                 // across and 5 down.
                 for (PageBox box :
                      {PageBox::LabelTop, PageBox::LabelLeft, PageBox::LabelWidth, PageBox::LabelHeight, PageBox::Across, PageBox::Down})
                     afterLabel << boxText(editor, box);
                 // Switching to Inches converts every measure, truncated to two places: 210 mm is
                 // 8.267 inches and is stored as 8.26.
                 pickWithKeys(editor->cboUnits(), QStringLiteral("Inches"));
                 QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
             });
         }});
    // Checked after run returns, when both dialogs have closed.
    EXPECT_EQ(afterLabel, (QStringList{"13", "15", "85", "54", "2", "5"}));
    // The single message is the early request to select a label, so saving the page raised
    // nothing.
    ASSERT_EQ(notifier.informed.size(), 1) << notifier.informed.join(QLatin1Char('|')).toStdString();

    // The name is looked up in upper case but was stored as typed, because the store's lookup
    // ignores case.
    const auto page = stored(QStringLiteral("BADGE SHEET"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, QStringLiteral("Badge sheet"));
    EXPECT_EQ(page->paper, QStringLiteral("A4"));
    EXPECT_EQ(page->units, QStringLiteral("Inches"));
    EXPECT_DOUBLE_EQ(page->pageWidth, 8.26);
    // 85 / 25.4 is 3.346 and 54 / 25.4 is 2.126; both are truncated to two places.
    EXPECT_DOUBLE_EQ(page->labelWidth, 3.34);
    EXPECT_DOUBLE_EQ(page->labelHeight, 2.12);
    EXPECT_EQ(page->across, 2);
    EXPECT_EQ(page->down, 5);
}

TEST_F(PageEditorWindowTest, EditPageShowsTheRowAndSavesTheChange)
{
    // The first dialog picks the page; the second is the editor, filled from that page's row.
    run(QStringLiteral("&Edit Page"),
        {[&](QWidget *modal) {
             auto *names = qobject_cast<NameChoiceDialog *>(modal);
             ASSERT_NE(names, nullptr);
             EXPECT_EQ(names->lblPlease()->text(), QStringLiteral("Please select a Page Type to edit"));
             chooseName(modal, kDemoPage);
         },
         [&](QWidget *modal) {
             auto *editor = qobject_cast<PageEditorDialog *>(modal);
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->edtPageName()->text(), kDemoPage);
             EXPECT_EQ(editor->cboPaper()->currentText(), QStringLiteral("A4"));
             EXPECT_EQ(editor->cboUnits()->currentText(), QStringLiteral("MM"));
             EXPECT_EQ(boxText(editor, PageBox::LabelWidth), QStringLiteral("85"));
             retype(editor->box(PageBox::Down), QStringLiteral("4"));
             retype(editor->edtPageName(), QStringLiteral("A4 2 x 4 cards"));
             QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
         }});
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    // The old name is gone, so saving under the new name renamed the row instead of adding a
    // second one.
    EXPECT_FALSE(stored(kDemoPage));
    const auto page = stored(QStringLiteral("A4 2 x 4 cards"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->down, 4);
    // An unchanged unit leaves the label width exactly as stored.
    EXPECT_DOUBLE_EQ(page->labelWidth, 85);
}

TEST_F(PageEditorWindowTest, TextThatIsNotANumberKeepsTheEditorOpen)
{
    run(QStringLiteral("&Edit Page"),
        {[&](QWidget *modal) { chooseName(modal, kDemoPage); },
         [&](QWidget *modal) {
             auto *editor = qobject_cast<PageEditorDialog *>(modal);
             ASSERT_NE(editor, nullptr);
             // A width that is not a number is reported with a message naming the Max Width field.
             retype(editor->box(PageBox::LabelWidth), QStringLiteral("wide"));
             QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
             EXPECT_TRUE(editor->isVisible());
             // Zero labels across: asked, and No keeps it open too.
             retype(editor->box(PageBox::LabelWidth), QStringLiteral("85"));
             retype(editor->box(PageBox::Across), QStringLiteral("0"));
             // answer is what the next question returns; false stands for No.
             notifier.answer = false;
             QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
             EXPECT_TRUE(editor->isVisible());
             // Cancel discards both edits.
             QTest::mouseClick(editor->cmdCancel(), Qt::LeftButton);
         }});
    // The text "wide" gave one message; zero labels across gave one question.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(QStringLiteral("Max Width")));
    ASSERT_EQ(notifier.asked.size(), 1);
    EXPECT_TRUE(notifier.asked.front().contains(QStringLiteral("no labels across or down")));
    EXPECT_EQ(stored(kDemoPage)->across, 2);
}

TEST_F(PageEditorWindowTest, AnUnknownUnitIsToldAndTheRowCanBeMended)
{
    // The unit is written straight into the table, because the editor only offers the units it
    // knows.
    ASSERT_TRUE(connection(ConnectionId::GlobalIDHR)
                    .execute(SqlQuery(QStringLiteral("update tidPages set AUNITS = ? where APAGENAME = ?"), {QStringLiteral("Furlongs"), kDemoPage}))
                    .ok());
    run(QStringLiteral("&Edit Page"),
        {[&](QWidget *modal) { chooseName(modal, kDemoPage); },
         [&](QWidget *modal) {
             auto *editor = qobject_cast<PageEditorDialog *>(modal);
             ASSERT_NE(editor, nullptr);
             // A unit missing from the list leaves nothing selected.
             EXPECT_EQ(editor->cboUnits()->currentIndex(), -1);
             editor->cboUnits()->setFocus();
             // From index -1, a single Down selects the first entry.
             QTest::keyClick(editor->cboUnits(), Qt::Key_Down); // Inches
             // With no known unit to convert from, the value is kept and only the unit name
             // changes.
             EXPECT_EQ(boxText(editor, PageBox::LabelWidth), QStringLiteral("85"));
             pickWithKeys(editor->cboUnits(), QStringLiteral("MM"));
             QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
         }});
    // One message names the unknown unit; the other reports a failed conversion.
    ASSERT_EQ(notifier.informed.size(), 2) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notifier.informed[0].contains(QStringLiteral("Furlongs")));
    EXPECT_TRUE(notifier.informed[1].startsWith(QStringLiteral("An Error has Occured while corverting ")));
    const auto page = stored(kDemoPage);
    ASSERT_TRUE(page);
    // The first choice only names the unit (85 inches); the second converts.
    EXPECT_EQ(page->units, QStringLiteral("MM"));
    // 85 inches times 25.4 gives 2159 mm.
    EXPECT_DOUBLE_EQ(page->labelWidth, 2159);
}

TEST_F(PageEditorWindowTest, DeletePageOnlyOnYes)
{
    // No runs first, so the row is still there for the Yes pass.
    for (const bool yes : {false, true}) {
        notifier.answer = yes;
        run(QStringLiteral("&Delete Page"), {[&](QWidget *modal) {
                auto *names = qobject_cast<NameChoiceDialog *>(modal);
                ASSERT_NE(names, nullptr);
                EXPECT_EQ(names->lblPlease()->text(), QStringLiteral("Please select an Page to Delete"));
                chooseName(modal, kDemoPage);
            }});
        // The notifier keeps what it records across both passes, so value(0) is always the first
        // question.
        EXPECT_EQ(notifier.asked.value(0), QStringLiteral("Are you sure you wish to delete an Page?"));
        EXPECT_EQ(stored(kDemoPage).has_value(), !yes);
    }
    // With no pages left the commands say so instead of an empty list.
    run(QStringLiteral("&Edit Page"), {});
    // The delete questions were asked, not informed, so this single message is the notice that
    // there are no pages.
    EXPECT_EQ(notifier.informed.size(), 1);
}

TEST_F(PageEditorWindowTest, ADuplicateNameIsRefusedWithTheUpdateProblem)
{
    run(QStringLiteral("&New Page"), {[&](QWidget *modal) {
            auto *editor = qobject_cast<PageEditorDialog *>(modal);
            ASSERT_NE(editor, nullptr);
            // The name differs from the demonstration page only in case, which the store treats as
            // a duplicate.
            QTest::keyClicks(editor->edtPageName(), kDemoPage.toLower());
            // The sizes are filled in so that the editor's own checks pass and the refusal comes
            // from the save.
            retype(editor->box(PageBox::LabelWidth), QStringLiteral("400"));
            retype(editor->box(PageBox::LabelHeight), QStringLiteral("300"));
            retype(editor->box(PageBox::Across), QStringLiteral("1"));
            retype(editor->box(PageBox::Down), QStringLiteral("1"));
            QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
            EXPECT_TRUE(editor->isVisible());
            QTest::mouseClick(editor->cmdCancel(), Qt::LeftButton);
        }});
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().startsWith(QStringLiteral("A Problem has occured while trying to update the ID table")));
    // The refused save added no row.
    EXPECT_EQ(PageDefinitionStore(*context).pages()->size(), 1u);
}

} // namespace
