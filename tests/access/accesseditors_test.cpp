// The access editors on the offscreen platform, driven by clicks and keys:
// installed units, time rules, unit groups, access templates, employee
// access with its dialogs, restricted users, and the whole path from the
// editors to the compiled tables and the card's "Access" view.

#include "accessconfigsupport.h"

#include "access/accesscompiler.h"
#include "access/accessexplain.h"
#include "access/accesstemplates.h"
#include "access/ui/accesstemplateeditor.h"
#include "access/ui/carddialogs.h"
#include "access/ui/employeeaccesswindow.h"
#include "access/ui/installedunitseditor.h"
#include "access/ui/restrictedusersdialog.h"
#include "access/ui/timeruleeditor.h"
#include "access/ui/unitgroupeditor.h"
#include "support/cliharness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::accesscfg;

namespace {

// Where a click lands: the centre, but on a check box or radio button its
// indicator, since a wide one takes no clicks right of its caption.
QPoint clickPoint(QWidget *widget)
{
    // Check boxes and radio buttons are clicked at the centre of the indicator rectangle their
    // style reports. Every other widget is clicked at its centre.
    const bool check = qobject_cast<QCheckBox *>(widget) != nullptr;
    if (!check && qobject_cast<QRadioButton *>(widget) == nullptr)
        return widget->rect().center();
    QStyleOptionButton option;
    // initFrom copies the widget's rect, state and direction, so the style places the indicator
    // where the widget actually draws it.
    option.initFrom(widget);
    return widget->style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, widget).center();
}

void click(QWidget *widget)
{
    // Because this helper returns void, a null widget only ends the helper; the failure is
    // recorded and the calling test carries on.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, clickPoint(widget));
}

// The lookup is by objectName and searches every level of children. An unknown name yields null,
// which click then reports as a failure.
QPushButton *buttonOf(const QWidget &window, const char *name) { return window.findChild<QPushButton *>(QString::fromLatin1(name)); }

QPoint cellCentre(QTableWidget *grid, int row, int column) { return grid->visualItemRect(grid->item(row, column)).center(); }

void clickCell(QTableWidget *grid, int row, int column)
{
    // The cell is scrolled into view first, so visualItemRect gives an on-screen rectangle. The
    // click is sent to the viewport, which is where item views receive mouse events.
    grid->scrollToItem(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
}

// Clicks the check box drawn in a cell.
void clickCheckBox(QTableWidget *grid, int row, int column)
{
    // The option holds the cell's rectangle and says it has a check indicator. Asked with this
    // option, the style returns the indicator's rectangle inside that cell, and clicking its
    // centre toggles the item's check state.
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualItemRect(grid->item(row, column));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// Double-clicks a cell with a drop-down and picks `choice` with the keys.
void chooseInCell(QTableWidget *grid, int row, int column, const QString &choice)
{
    // The single click first makes the cell current; the double-click then opens the cell's
    // drop-down editor.
    clickCell(grid, row, column);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
    // Editors closed before wait for the event loop to delete them: the open
    // one is the visible one.
    QComboBox *combo = nullptr;
    // Editors are found by the objectName cboChoice. If several are visible, the last one in the
    // list is used.
    for (QComboBox *editor : grid->findChildren<QComboBox *>(QStringLiteral("cboChoice"))) {
        if (editor->isVisible())
            combo = editor;
    }
    ASSERT_NE(combo, nullptr);
    // The choice must exist exactly as listed. Key presses move the combo one entry at a time, as
    // a user would: from index 0 to a target of 2 that is two Down presses.
    const int target = combo->findText(choice);
    ASSERT_GE(target, 0) << choice.toStdString();
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    // Gives the items' texts in row order, for comparing a whole list at once.
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QStringList gridRows(const QTableWidget *grid, int columns)
{
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void selectListItem(QListWidget *list, const QString &text)
{
    // The text must match an item exactly. If several match, the first is scrolled into view and
    // clicked.
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

// A line dialog step: `fill` sets the dialog up, then OK is clicked.
ModalScript::Step fillLine(std::function<void(TimeRuleLineDialog *)> fill)
{
    // The step fails if the modal is not a TimeRuleLineDialog. OK is pressed after `fill`, so a
    // fill that leaves invalid input gets the dialog's refusal.
    return [fill](QWidget *modal) {
        auto *dialog = qobject_cast<TimeRuleLineDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    };
}

void tickDays(TimeRuleLineDialog *dialog, const QStringList &days)
{
    // The selected-days option is chosen before any box is clicked. Each click toggles a box, so a
    // day listed twice ends up unticked.
    click(dialog->selectedDaysButton());
    for (const QString &day : days)
        click(dialog->dayBox(day));
}

void choosePeriod(TimeRuleLineDialog *dialog, QTime from, QTime to)
{
    // The period option is clicked first. The times are then set directly on the time edits,
    // without key events.
    click(dialog->periodButton());
    dialog->fromEdit()->setTime(from);
    dialog->toEdit()->setTime(to);
}

class AccessEditorsTest : public ::testing::Test {
protected:
    // One SQLite site serves the whole suite. SetUp resets it and seeds the same units for every
    // test: controller 12 "Gate" with sides 1 and 2 (keys 9001 and 9002), and Multi-Access
    // controller 30 "Lab".
    static void SetUpTestSuite() { shared = new ConfigSite(TestBackend::Sqlite); }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override
    {
        site = shared;
        // If the shared site failed to build, the test stops here, before reset touches any
        // connection.
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        site->reset();
        site->addController(12, QStringLiteral("Gate"));
        site->addSide(9001, 12, 1, true, QStringLiteral("Gate In"));
        site->addSide(9002, 12, 2, true, QStringLiteral("Gate Out"));
        site->addController(30, QStringLiteral("Lab"), QStringLiteral("Multi-Access"));
        // The Lab readers are 1, 2 and 4, with keys 9101, 9102 and 9104 and names Lab 1, Lab 2 and
        // Lab 4.
        for (const int reader : {1, 2, 4})
            site->addSide(9100 + reader, 30, reader, true, QStringLiteral("Lab ") + QString::number(reader));
    }

    AppContext &context() { return site->context(); }
    QStringList rows(const QString &statement) const { return site->rows(site->prod(), statement); }

    // The suite owns this object: it is created in SetUpTestSuite and deleted in
    // TearDownTestSuite, and each test only copies the pointer into `site`.
    static ConfigSite *shared;
    ConfigSite *site = nullptr;
};

ConfigSite *AccessEditorsTest::shared = nullptr;

// --- installed units ---------------------------------------------------------

TEST_F(AccessEditorsTest, InstalledUnitsSwitchesAndRenamesSidesAndStoresThemOnExit)
{
    // Yard has no Installed_Clocks rows. The grid still shows seven rows (two Gate, three Lab, two
    // Yard), and its last Yard row carries a default side name with an empty check column.
    site->addController(40, QStringLiteral("Yard"));
    InstalledUnitsEditor editor(context());
    editor.show();
    QTableWidget *grid = editor.grid();
    ASSERT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(gridRows(grid, 4).last(), QStringLiteral("Yard|2||Yard Side B"));
    EXPECT_EQ(grid->item(6, 2)->checkState(), Qt::Unchecked);

    // This ticks row 6, side 2 of Yard.
    clickCheckBox(grid, 6, 2);
    EXPECT_EQ(grid->item(6, 2)->checkState(), Qt::Checked);
    // The new name is still being typed when Exit is clicked.
    clickCell(grid, 5, 3);
    // F2 opens the cell's line editor. The typed name contains quotes, to show they are stored as
    // typed.
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editorLine = grid->findChild<QLineEdit *>();
    ASSERT_NE(editorLine, nullptr);
    editorLine->selectAll();
    QTest::keyClicks(editorLine, QStringLiteral("Yard 'Main' Gate"));
    // Exit is clicked while the cell editor is still open, and the stored rows show that the
    // unfinished text was committed anyway.
    click(buttonOf(editor, "cmdExit"));
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(
        rows(QStringLiteral("select Reader_side, Installed, Access_Side_Name from Installed_Clocks where Clock_Number = 40 order by Reader_side")),
        (QStringList{QStringLiteral("1|True|Yard 'Main' Gate"), QStringLiteral("2|True|Yard Side B")}));
    EXPECT_TRUE(site->notifier().errors.isEmpty());
}

// --- time rules --------------------------------------------------------------

TEST_F(AccessEditorsTest, TimeRulesAreCreatedExtendedAndTrimmedFromTheEditor)
{
    // The editor is shown so that clicks reach its buttons. Each script below lives only in its
    // braces, so its timer stops before the next script begins.
    TimeRuleEditor editor(context());
    editor.show();
    {
        // The script's two steps answer the name box and then the line dialog. Inside the fill,
        // two refused OKs leave the same dialog open, and fillLine's own OK finally closes it.
        ModalScript script({typeName(QStringLiteral("Office")), fillLine([](TimeRuleLineDialog *dialog) {
                                click(dialog->selectedDaysButton());
                                // Nothing ticked: refused, and the dialog stays open.
                                click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
                                EXPECT_TRUE(dialog->isVisible());
                                click(dialog->dayBox(QStringLiteral("MONDAY")));
                                choosePeriod(dialog, QTime(11, 0), QTime(9, 0));
                                click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
                                EXPECT_TRUE(dialog->isVisible());
                                dialog->fromEdit()->setTime(QTime(9, 0));
                                dialog->toEdit()->setTime(QTime(11, 0));
                            })});
        click(buttonOf(editor, "cmdNew"));
        // finished() is true only when both steps have run, meaning the name box and the line
        // dialog both opened.
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(
        site->notifier().informed,
        (QStringList{QStringLiteral("You must selected at least one Day"), QStringLiteral("The From time can not be greater than the To time.")}));
    EXPECT_EQ(listTexts(editor.ruleList()), QStringList{QStringLiteral("Office")});
    // The columns are day, from, to and two Yes/No flags. The second Add ticks the PIN box, and
    // its Yes shows in the fifth column.
    EXPECT_EQ(gridRows(editor.lineGrid(), 5), QStringList{QStringLiteral("MONDAY|09:00|11:00|No|No")});

    {
        // Monday and Tuesday from 10:00 to 12:00 are asked for. Monday overlaps the existing
        // 09:00-11:00 line, so only a Tuesday line is added.
        ModalScript script({fillLine([](TimeRuleLineDialog *dialog) {
            tickDays(dialog, {QStringLiteral("MONDAY"), QStringLiteral("TUESDAY")});
            choosePeriod(dialog, QTime(10, 0), QTime(12, 0));
            click(dialog->pinBox());
        })});
        click(buttonOf(editor, "cmdAdd"));
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(gridRows(editor.lineGrid(), 5),
              (QStringList{QStringLiteral("MONDAY|09:00|11:00|No|No"), QStringLiteral("TUESDAY|10:00|12:00|No|Yes")}));

    // The same name in another case is refused before anything is asked.
    site->notifier().informed.clear();
    {
        // Only the name box gets a step. The rule is refused because OFFICE matches Office when
        // case is ignored.
        ModalScript script({typeName(QStringLiteral("OFFICE"))});
        click(buttonOf(editor, "cmdNew"));
    }
    EXPECT_EQ(site->notifier().informed, QStringList{QStringLiteral("Name is already in use")});

    // The first line is made current. With answer false the delete is declined and both lines
    // stay; with answer true it goes ahead.
    clickCell(editor.lineGrid(), 0, 0);
    site->notifier().answer = false;
    click(buttonOf(editor, "cmdDelete"));
    EXPECT_EQ(editor.lineGrid()->rowCount(), 2);
    site->notifier().answer = true;
    click(buttonOf(editor, "cmdDelete"));
    EXPECT_EQ(site->notifier().asked.last(), QStringLiteral("Are you sure you wish to remove this rule"));
    EXPECT_EQ(gridRows(editor.lineGrid(), 1), QStringList{QStringLiteral("TUESDAY")});
    // Only the Tuesday line is left, and its PIN flag is stored as the text TRUE.
    EXPECT_EQ(rows(QStringLiteral("select ADAYOFWEEK, LPINREQ from AccRule")), QStringList{QStringLiteral("TUESDAY|TRUE")});
}

TEST_F(AccessEditorsTest, ARuleLineToMidnightStores2400AndLeftOutDaysAreNamed)
{
    // The rule editor is created and shown here without any seeded rules, so the Evening rule
    // below is the only one.
    TimeRuleEditor editor(context());
    editor.show();
    {
        ModalScript script({typeName(QStringLiteral("Evening")), fillLine([](TimeRuleLineDialog *dialog) {
                                tickDays(dialog, {QStringLiteral("MONDAY")});
                                // A To time of 00:00 is taken as midnight at the end of the day:
                                // the grid shows 24:00 rather than refusing the period as From
                                // after To.
                                choosePeriod(dialog, QTime(18, 0), QTime(0, 0));
                            })});
        click(buttonOf(editor, "cmdNew"));
        EXPECT_TRUE(script.finished());
    }
    EXPECT_TRUE(site->notifier().informed.isEmpty()) << site->notifier().informed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gridRows(editor.lineGrid(), 3), QStringList{QStringLiteral("MONDAY|18:00|24:00")});
    // TEND holds midnight one day after the base date. This is the same end value the all-day rule
    // in the compile test below is inserted with.
    EXPECT_EQ(site->prod().scalar(SqlQuery(QStringLiteral("select TEND from AccRule")))->toDateTime(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    // The candidate is controller 12's Gate In unit, which breakdown is asked to combine with the
    // Evening rule.
    const UnitCandidate gate{QStringLiteral("12"),     QStringLiteral("Gate"), QStringLiteral("A"), QStringLiteral("Unit"), {},
                             QStringLiteral("Gate In")};
    const auto breakdown = AccessTemplates(context()).breakdown({{gate, QStringLiteral("Evening"), QStringLiteral("Access Only")}});
    ASSERT_TRUE(breakdown);
    // Hours 18 through 23 are on and hour 17 is off, so a line ending at 24:00 covers the whole
    // last hour.
    EXPECT_TRUE(breakdown->at(0).hours[23]);
    EXPECT_TRUE(breakdown->at(0).hours[18]);
    EXPECT_FALSE(breakdown->at(0).hours[17]);

    // Monday and Wednesday 20:00-22:00: Monday is named as left out, Wednesday added;
    // then Wednesday 19:00-23:00 around it is left out too.
    {
        ModalScript script({fillLine([](TimeRuleLineDialog *dialog) {
            tickDays(dialog, {QStringLiteral("MONDAY"), QStringLiteral("WEDNESDAY")});
            choosePeriod(dialog, QTime(20, 0), QTime(22, 0));
        })});
        click(buttonOf(editor, "cmdAdd"));
    }
    {
        ModalScript script({fillLine([](TimeRuleLineDialog *dialog) {
            tickDays(dialog, {QStringLiteral("WEDNESDAY")});
            choosePeriod(dialog, QTime(19, 0), QTime(23, 0));
        })});
        click(buttonOf(editor, "cmdAdd"));
    }
    // One message is shown per Add, each naming the day and the existing line it overlaps. No line
    // is added for a left-out day.
    EXPECT_EQ(site->notifier().informed,
              (QStringList{QStringLiteral("Monday is left out: it overlaps the line Monday 18:00-24:00."),
                           QStringLiteral("Wednesday is left out: it overlaps the line Wednesday 20:00-22:00.")}));
    EXPECT_EQ(gridRows(editor.lineGrid(), 3), (QStringList{QStringLiteral("MONDAY|18:00|24:00"), QStringLiteral("WEDNESDAY|20:00|22:00")}));
}

// --- unit groups -------------------------------------------------------------

TEST_F(AccessEditorsTest, AUnitGroupIsBuiltWithTheArrowsAndSavedOnExit)
{
    // A new group starts with every controller and every side it can take listed as unused.
    UnitGroupEditor editor(context());
    editor.show();
    {
        ModalScript script({typeName(QStringLiteral("Perimeter"))});
        click(buttonOf(editor, "cmdNew"));
    }
    EXPECT_EQ(editor.shownGroup(), QStringLiteral("Perimeter"));
    // Lab 4 is not among the unused entries, while Lab 1 and Lab 2 are.
    EXPECT_EQ(listTexts(editor.unusedList()),
              (QStringList{QStringLiteral("Gate"), QStringLiteral("Gate In"), QStringLiteral("Gate Out"), QStringLiteral("Lab"),
                           QStringLiteral("Lab 1"), QStringLiteral("Lab 2")}));
    selectListItem(editor.unusedList(), QStringLiteral("Gate In"));
    // Adding the Gate In side also takes Gate and Gate Out off the unused list, and adding Lab
    // takes its readers off, as the empty list below shows.
    click(buttonOf(editor, "cmdAdd"));
    selectListItem(editor.unusedList(), QStringLiteral("Lab"));
    click(buttonOf(editor, "cmdAdd"));
    EXPECT_EQ(listTexts(editor.selectedList()), (QStringList{QStringLiteral("Gate In"), QStringLiteral("Lab")}));
    EXPECT_TRUE(listTexts(editor.unusedList()).isEmpty());
    selectListItem(editor.selectedList(), QStringLiteral("Lab"));
    click(buttonOf(editor, "cmdRemove"));
    // Removing Lab brings back Lab and its two readers. Gate and Gate Out stay off the list
    // because Gate In is still in the group.
    EXPECT_EQ(listTexts(editor.unusedList()), (QStringList{QStringLiteral("Lab"), QStringLiteral("Lab 1"), QStringLiteral("Lab 2")}));
    click(buttonOf(editor, "cmdExit"));
    // Only Gate In is saved on Exit, as controller 12 with port 1, its reader side.
    EXPECT_EQ(rows(QStringLiteral("select aGroupName, iClockID, iPortid from ClkGroup")), QStringList{QStringLiteral("Perimeter|12|1")});
}

TEST_F(AccessEditorsTest, AUnitTheGroupsTemplateListsDirectlyIsNotMoved)
{
    // Lab, controller 30 with port 0, is already in Perimeter. The Night template lists Perimeter
    // as a group and also unit 12 port 1 directly, so Gate In may not join the group.
    site->execute(site->prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 30, 0)"));
    site->execute(site->prod(),
                  QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum) values ('Night', 'Group', 'Perimeter', 0)"));
    site->execute(site->prod(), QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum) values ('Night', 'Unit', '12', 1)"));
    UnitGroupEditor editor(context());
    editor.show();
    // Perimeter is the only group, so the editor opens on it.
    ASSERT_EQ(editor.shownGroup(), QStringLiteral("Perimeter"));
    selectListItem(editor.unusedList(), QStringLiteral("Gate In"));
    click(buttonOf(editor, "cmdAdd"));
    EXPECT_EQ(
        site->notifier().informed,
        QStringList{QStringLiteral("Cannot add this clock to this group as it conflicts with the following Access Rules \n\rGroup: Night\n\r")});
    EXPECT_EQ(listTexts(editor.selectedList()), QStringList{QStringLiteral("Lab")});
    // Side B is not in the template: it may join.
    selectListItem(editor.unusedList(), QStringLiteral("Gate Out"));
    click(buttonOf(editor, "cmdAdd"));
    EXPECT_EQ(listTexts(editor.selectedList()), (QStringList{QStringLiteral("Lab"), QStringLiteral("Gate Out")}));
}

// --- access templates --------------------------------------------------------

TEST_F(AccessEditorsTest, ATemplateIsComposedWithItsRulesAndTypesAndDrawnInTheBreakdown)
{
    // Perimeter holds controller 12 as a whole, port 0.
    site->execute(site->prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 12, 0)"));
    AccessTemplateEditor editor(context());
    editor.show();
    // A rule made from the editor's "Time Rules" joins the Access Time choices.
    {
        // The rule editor's New opens the input box and the line dialog in turn.
        // The click waits in the input box's own loop, so it is made after
        // this step has returned and the script can answer the box.
        ModalScript script({[](QWidget *modal) { QTimer::singleShot(0, modal, [modal] { click(buttonOf(*modal, "cmdNew")); }); },
                            typeName(QStringLiteral("Office")), fillLine([](TimeRuleLineDialog *dialog) {
                                tickDays(dialog, {QStringLiteral("MONDAY")});
                                choosePeriod(dialog, QTime(9, 0), QTime(12, 0));
                            })});
        // The rule editor is closed once its rule exists.
        QTimer closer;
        // Every 20 ms the closer looks at the active modal widget. Once it is the rule editor
        // holding one line, it clicks Exit, so the editor's exec returns and the click on
        // cmdTimeRules below finishes.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto *rules = qobject_cast<TimeRuleEditor *>(QApplication::activeModalWidget());
            if (rules && rules->lineGrid()->rowCount() == 1)
                click(buttonOf(*rules, "cmdExit"));
        });
        closer.start(20);
        // This opens the rule editor modally. The script's first step receives it and only
        // schedules the New click, so that the name box and line dialog are then answered by the
        // next two steps.
        click(buttonOf(editor, "cmdTimeRules"));
        EXPECT_TRUE(script.finished());
    }
    // The rule made inside the nested editor appears among the template editor's time choices
    // without reopening it.
    EXPECT_EQ(editor.ruleChoices(), QStringList{QStringLiteral("Office")});

    {
        ModalScript script({typeName(QStringLiteral("Staff"))});
        click(buttonOf(editor, "cmdNew"));
    }
    ASSERT_EQ(editor.shownTemplate(), QStringLiteral("Staff"));
    QTableWidget *unused = editor.unusedGrid();
    // pick looks through the unused grid for the text in column 1, selects that cell and presses
    // Add. A name that is not found is recorded as a failure and the test goes on.
    const auto pick = [&](const QString &name) {
        for (int row = 0; row < unused->rowCount(); ++row) {
            if (unused->item(row, 1)->text() == name) {
                clickCell(unused, row, 1);
                click(buttonOf(editor, "cmdAdd"));
                return;
            }
        }
        ADD_FAILURE() << "no unused unit " << name.toStdString();
    };
    pick(QStringLiteral("Lab 1"));
    pick(QStringLiteral("Lab 4"));
    // The group joins last, but it is listed first in the selected grid below.
    pick(QStringLiteral("Perimeter"));
    // A member of the selected group may not join beside it.
    pick(QStringLiteral("Gate In"));
    EXPECT_EQ(site->notifier().informed.last(), QStringLiteral("Unable to add this clock as it is already present in a group"));
    // The columns are type, name, rule and access type. Every added line starts with Office, the
    // only rule, and with Access Only.
    EXPECT_EQ(gridRows(editor.selectedGrid(), 4),
              (QStringList{QStringLiteral("Group|Perimeter|Office|Access Only"), QStringLiteral("MAU|Lab 1|Office|Access Only"),
                           QStringLiteral("MAU|Lab 4|Office|Access Only")}));
    // The group's line changes to Time & Access and Lab 4's line to Time Only. The rows are then
    // redrawn by Refresh.
    chooseInCell(editor.selectedGrid(), 0, 3, QStringLiteral("Time & Access"));
    chooseInCell(editor.selectedGrid(), 2, 3, QStringLiteral("Time Only"));
    click(buttonOf(editor, "cmdRefresh"));

    QTableWidget *breakdown = editor.breakdownGrid();
    // There are 21 rows, three units times seven days, with each unit's days in a block of seven:
    // row 0 is the first unit's Monday, rows 7 and 14 the next units' Mondays, and row 15 a
    // Tuesday.
    ASSERT_EQ(breakdown->rowCount(), 21);
    EXPECT_EQ(breakdown->item(0, 0)->text(), QStringLiteral("Gate"));
    EXPECT_EQ(breakdown->item(0, 1)->text(), QStringLiteral("Monday"));
    // Hour columns start after three leading columns, so column 3 + 9 is hour 9. The 12:00 end
    // hour stays unpainted, and the three Monday rows are expected in three different colours.
    EXPECT_EQ(breakdown->item(0, 3 + 9)->background().color(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(breakdown->item(0, 3 + 12)->background().style(), Qt::NoBrush);
    EXPECT_EQ(breakdown->item(7, 3 + 11)->background().color(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(breakdown->item(14, 3 + 10)->background().color(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(breakdown->item(15, 3 + 10)->background().style(), Qt::NoBrush); // Tuesday

    click(buttonOf(editor, "cmdExit"));
    // Lab readers are stored as MAU lines with controller 30 as the name and the reader as
    // iportnum. iacctype is 0, 1 and 2 for Access Only, Time Only and Time & Access, matching the
    // names beside it.
    EXPECT_EQ(rows(QStringLiteral(
                  "select aType, aTypename, iportnum, iacctype, aaccName from AccGroup where aGroupName = 'Staff' order by aType, iportnum")),
              (QStringList{QStringLiteral("Group|Perimeter|0|2|Time & Access"), QStringLiteral("MAU|30|1|0|Access Only"),
                           QStringLiteral("MAU|30|4|1|Time Only")}));
}

TEST_F(AccessEditorsTest, DeletingATemplateFromTheEditorLeavesItsCardsWithNoAccess)
{
    // Alpha and Beta each get a single Clock line on controller 12.
    for (const char *name : {"Alpha", "Beta"}) {
        site->execute(site->prod(),
                      QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum, aaccName) values (?, 'Clock', '12', 0, "
                                     "'Access Only')"),
                      {QLatin1String(name)});
    }
    // The card names the template in upper case. The card is still reset when Beta is deleted, so
    // the match ignores case.
    site->addCard(QStringLiteral("00000001"), QStringLiteral("S1"), QStringLiteral("BETA"));
    AccessTemplateEditor editor(context());
    editor.show();
    selectListItem(editor.templateList(), QStringLiteral("Beta"));
    ASSERT_EQ(editor.shownTemplate(), QStringLiteral("Beta"));
    click(buttonOf(editor, "cmdDelete"));
    // A single question is asked, and the default answer of true confirms it.
    EXPECT_EQ(site->notifier().asked, QStringList{QStringLiteral("Are you sure you wish to delete this group?")});
    EXPECT_EQ(listTexts(editor.templateList()), QStringList{QStringLiteral("Alpha")});
    // After the delete, the editor shows the remaining template.
    EXPECT_EQ(editor.shownTemplate(), QStringLiteral("Alpha"));
    click(buttonOf(editor, "cmdExit"));
    EXPECT_EQ(rows(QStringLiteral("select distinct aGroupName from AccGroup")), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(rows(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO")), QStringList{QStringLiteral("No Access")});
}

// --- employee access ---------------------------------------------------------

class EmployeeAccessWindowTest : public AccessEditorsTest {
protected:
    void SetUp() override
    {
        // Four holders are added. 1003 left yesterday, so it counts as a leaver; 1004 has no card;
        // and the cards spell the template as "staff" and "Staff" to test case handling.
        AccessEditorsTest::SetUp();
        site->addCardHolder(QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Sales"));
        site->addCardHolder(QStringLiteral("1002"), QStringLiteral("Bob"), QStringLiteral("Ray"), QStringLiteral("Stores"));
        site->addCardHolder(QStringLiteral("1003"), QStringLiteral("Cy"), QStringLiteral("Day"), QStringLiteral("Sales"),
                            QDate::currentDate().addDays(-1));
        site->addCardHolder(QStringLiteral("1004"), QStringLiteral("Di"), QStringLiteral("Eve"), QStringLiteral("Sales"));
        site->addCard(QStringLiteral("00001001"), QStringLiteral("1001"), QStringLiteral("No Access"));
        site->addCard(QStringLiteral("00001002"), QStringLiteral("1002"), QStringLiteral("staff"));
        site->addCard(QStringLiteral("00001003"), QStringLiteral("1003"), QStringLiteral("Staff"));
        // Staff is a single Clock line on controller 12 with Access Only.
        site->execute(site->prod(),
                      QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum, aaccName) values ('Staff', 'Clock', '12', 0, "
                                     "'Access Only')"));
    }
};

TEST_F(EmployeeAccessWindowTest, ListsTheTabsAndSavesATemplateWhenTheRowIsLeft)
{
    // PINs are masked. Leaver 1003 appears only on the leaver tab, with its reason, and 1004 has
    // no card row.
    EmployeeAccessWindow window(context(), SqlQuery(QStringLiteral("select * from master")));
    window.show();
    EXPECT_EQ(gridRows(window.currentGrid(), 6),
              (QStringList{QStringLiteral("1001|00001001|Ann|Lee|****|No Access"), QStringLiteral("1002|00001002|Bob|Ray|****|staff")}));
    EXPECT_EQ(gridRows(window.leaverGrid(), 4), QStringList{QStringLiteral("1003|Cy|Day|Date of leaving populated.")});
    EXPECT_EQ(window.templateChoices(), (QStringList{QStringLiteral("No Access"), QStringLiteral("Staff")}));
    // Opening the window clears the leaver's template to empty text; a NULL would read as <null>
    // here.
    EXPECT_EQ(rows(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = '00001003'")), QStringList{QString()});

    // The new template is held in the grid and only stored when the selection moves to another
    // row.
    chooseInCell(window.currentGrid(), 0, 5, QStringLiteral("Staff"));
    EXPECT_EQ(rows(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = '00001001'")), QStringList{QStringLiteral("No Access")});
    clickCell(window.currentGrid(), 1, 0);
    EXPECT_EQ(rows(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = '00001001'")), QStringList{QStringLiteral("Staff")});

    // Counted without regard to case, the first spelling shown.
    window.tabs()->setCurrentIndex(2);
    click(buttonOf(window, "cmdCount"));
    EXPECT_EQ(gridRows(window.countGrid(), 2), QStringList{QStringLiteral("Staff|2")});

    window.tabs()->setCurrentIndex(0);
    // This choice is still pending when Exit is clicked, and Exit stores it.
    chooseInCell(window.currentGrid(), 1, 5, QStringLiteral("No Access"));
    click(buttonOf(window, "cmdExit"));
    EXPECT_EQ(rows(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = '00001002'")), QStringList{QStringLiteral("No Access")});
}

TEST_F(EmployeeAccessWindowTest, EditPersonRefusesBadNumbersAndStepsThroughTheRows)
{
    // An empty query still fills the grid; the two card rows below are stepped through by the card
    // dialog.
    EmployeeAccessWindow window(context(), {});
    window.show();
    clickCell(window.currentGrid(), 0, 0);
    // edit returns a step that types a number and PIN over the old text and presses `button`. If
    // the dialog is still open after that, it was refused, and Cancel lets its exec return.
    const auto edit = [](const char *number, const char *pin, const char *button) {
        return [=](QWidget *modal) {
            auto *dialog = qobject_cast<CardDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->cardNumberEdit()->selectAll();
            QTest::keyClicks(dialog->cardNumberEdit(), QString::fromLatin1(number));
            dialog->pinEdit()->selectAll();
            QTest::keyClicks(dialog->pinEdit(), QString::fromLatin1(pin));
            click(buttonOf(*dialog, button));
            if (dialog->isVisible()) // refused: the operator cancels
                click(buttonOf(*dialog, "cmdCancel"));
        };
    };
    {
        // Seven digits are too short, and the next attempt reuses card 1002's number. For the
        // third, only the PIN message is expected.
        ModalScript script({edit("0000100", "1234", "cmdOK")});
        click(buttonOf(window, "cmdEditPerson"));
        EXPECT_TRUE(script.finished());
    }
    {
        ModalScript script({edit("00001002", "1234", "cmdOK")});
        click(buttonOf(window, "cmdEditPerson"));
    }
    {
        ModalScript script({edit("0000A001", "123", "cmdOK")});
        click(buttonOf(window, "cmdEditPerson"));
    }
    EXPECT_EQ(site->notifier().informed,
              (QStringList{QStringLiteral("The ID Number you have entered is too short"),
                           QStringLiteral("ID number is already in use. Employee no:1002 has this ID Number"),
                           QStringLiteral("The Pin code you have entered is too short")}));
    // After three refusals, no card number has changed.
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO order by EMP_NUM")),
              (QStringList{QStringLiteral("00001001"), QStringLiteral("00001002"), QStringLiteral("00001003")}));

    // On the first row, Previous is disabled and Next enabled. A dialog already handled never gets
    // another step, so the second step runs on the dialog shown for the next row.
    const auto firstRow = [edit](QWidget *modal) {
        auto *dialog = qobject_cast<CardDialog *>(modal);
        EXPECT_FALSE(dialog->previousButton()->isEnabled());
        EXPECT_TRUE(dialog->nextButton()->isEnabled());
        edit("00009001", "4321", "cmdNext")(modal);
    };
    ModalScript driver({firstRow, [](QWidget *modal) {
                            auto *dialog = qobject_cast<CardDialog *>(modal);
                            EXPECT_TRUE(dialog->previousButton()->isEnabled());
                            EXPECT_FALSE(dialog->nextButton()->isEnabled());
                            dialog->pinEdit()->clear();
                            // With the PIN cleared, Random fills in exactly four characters.
                            click(buttonOf(*dialog, "cmdRandom"));
                            EXPECT_EQ(dialog->pinEdit()->text().size(), 4);
                            dialog->cardNumberEdit()->setText(QStringLiteral("00009002"));
                            click(buttonOf(*dialog, "cmdOK"));
                        }});
    click(buttonOf(window, "cmdEditPerson"));
    EXPECT_TRUE(driver.finished());
    // Both new numbers are shown in the grid and stored with their staff numbers, along with the
    // PIN typed for 1001.
    EXPECT_EQ(gridRows(window.currentGrid(), 2), (QStringList{QStringLiteral("1001|00009001"), QStringLiteral("1002|00009002")}));
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, PIN_NUM from CONTROLLER_EMP_INFO where STAFFNO = '1001'")),
              QStringList{QStringLiteral("00009001|4321")});
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = '1002'")), QStringList{QStringLiteral("00009002")});
}

TEST_F(EmployeeAccessWindowTest, AnOperatorWhoIsNoAdministratorNeverSeesThePins)
{
    // The clerk is a copy of the logged-in user with a different code and no administrator flag.
    // Its own context shares the settings and the notifier, and needs its data modules created
    // before the window uses it.
    LoggedInUser clerk = context().user();
    clerk.code = QStringLiteral("CLERK");
    clerk.administrator = false;
    AppContext clerkContext(context().settings(), site->notifier(), clerk);
    ASSERT_TRUE(clerkContext.createDataModules().ok());
    EmployeeAccessWindow window(clerkContext, SqlQuery(QStringLiteral("select * from master")));
    window.show();
    EXPECT_FALSE(window.showPinsButton()->isEnabled());
    // Whatever asks the window to show them, the PINs stay masked.
    window.showPins(true);
    EXPECT_EQ(gridRows(window.currentGrid(), 6),
              (QStringList{QStringLiteral("1001|00001001|Ann|Lee|****|No Access"), QStringLiteral("1002|00001002|Bob|Ray|****|staff")}));
}

TEST_F(EmployeeAccessWindowTest, AddCardCheckEmployeesEditGroupAndFind)
{
    EmployeeAccessWindow window(context(), {});
    window.show();
    // Row 1 is Bob (1002), so the new card is added for him.
    clickCell(window.currentGrid(), 1, 0);
    {
        ModalScript script({[](QWidget *modal) {
            auto *dialog = qobject_cast<CardDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add New ID card"));
            EXPECT_TRUE(dialog->cardNumberEdit()->text().isEmpty());
            EXPECT_TRUE(dialog->nextButton()->isHidden());
            // Thirteen characters are typed. The new card's number in the grid is 00002002, its
            // first eight.
            QTest::keyClicks(dialog->cardNumberEdit(), QStringLiteral("0000200212345"));
            click(buttonOf(*dialog, "cmdOK"));
        }});
        click(buttonOf(window, "cmdAddCard"));
        EXPECT_TRUE(script.finished());
    }
    // PINs are masked; an administrator sees them while holding "Show PINs".
    EXPECT_EQ(gridRows(window.currentGrid(), 6),
              (QStringList{QStringLiteral("1001|00001001|Ann|Lee|****|No Access"), QStringLiteral("1002|00002002|Bob|Ray|****|"),
                           QStringLiteral("1002|00001002|Bob|Ray|****|staff")}));
    ASSERT_TRUE(window.showPinsButton()->isEnabled());
    // The PINs are shown only while the button is held down; releasing it masks them again.
    QTest::mousePress(window.showPinsButton(), Qt::LeftButton);
    EXPECT_EQ(gridRows(window.currentGrid(), 6),
              (QStringList{QStringLiteral("1001|00001001|Ann|Lee|1234|No Access"), QStringLiteral("1002|00002002|Bob|Ray|1234|"),
                           QStringLiteral("1002|00001002|Bob|Ray|1234|staff")}));
    QTest::mouseRelease(window.showPinsButton(), Qt::LeftButton);
    EXPECT_EQ(window.currentGrid()->item(0, 4)->text(), QStringLiteral("****"));
    EXPECT_EQ(rows(QStringLiteral("select NAME, PIN_NUM, IN_OUT from CONTROLLER_EMP_INFO where EMP_NUM = '00002002'")),
              QStringList{QStringLiteral("Bob Ray|1234|0")});

    // Check gives 1004, the holder without a card, a card numbered from his staff number padded to
    // eight digits, so the grid grows to four rows.
    click(buttonOf(window, "cmdCheck"));
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = '1004'")), QStringList{QStringLiteral("00001004")});
    EXPECT_EQ(window.currentGrid()->rowCount(), 4);

    {
        ModalScript script({[](QWidget *modal) {
            auto *dialog = qobject_cast<GroupAssignmentDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The field starts at Department, and OK stays disabled until both a filter and a
            // template are set.
            EXPECT_EQ(dialog->fieldBox()->currentText(), QStringLiteral("Department"));
            EXPECT_FALSE(dialog->okButton()->isEnabled());
            // The filter is lower case yet matches the Sales department. As the result below
            // shows, 1001 and 1004 become Staff, while Bob in Stores keeps "staff" and a
            // template-less card.
            dialog->filterBox()->setCurrentText(QStringLiteral("sales"));
            dialog->templateBox()->setCurrentText(QStringLiteral("Staff"));
            EXPECT_TRUE(dialog->okButton()->isEnabled());
            click(dialog->okButton());
        }});
        click(buttonOf(window, "cmdEditGroup"));
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(rows(QStringLiteral("select STAFFNO, aAccGroup from CONTROLLER_EMP_INFO where STAFFNO in ('1001', '1002', '1004') order by EMP_NUM")),
              (QStringList{QStringLiteral("1001|Staff"), QStringLiteral("1002|staff"), QStringLiteral("1004|Staff"), QStringLiteral("1002|<null>")}));

    // The search "di" selects the row of 1004, Di. A search that finds nothing reports it through
    // the notifier.
    window.findText(QStringLiteral("di"));
    EXPECT_EQ(window.currentGrid()->item(window.currentGrid()->currentRow(), 0)->text(), QStringLiteral("1004"));
    window.findText(QStringLiteral("nobody"));
    EXPECT_EQ(site->notifier().informed.last(), QStringLiteral("Search string 'nobody' not found"));
}

TEST_F(AccessEditorsTest, RestrictedUsersAreTickedPerSideAndSaved)
{
    // ANN is a user who is not an administrator, with security code S1. She is the grid's only
    // row, and its columns are the sides with column 1 hidden.
    site->execute(site->central(),
                  QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode) values ('QorID', 'ANN', 'False', 'S1')"));
    RestrictedUsersDialog dialog(context());
    dialog.show();
    QTableWidget *grid = dialog.grid();
    ASSERT_EQ(grid->rowCount(), 1);
    ASSERT_EQ(grid->columnCount(), 7);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Gate In"));
    // Column 3 is the Gate Out side. Ticking it and saving writes N for S1 under side 9002, Y
    // under the unticked 9001, and marks S1 as restricted.
    clickCheckBox(grid, 0, 3);
    click(buttonOf(dialog, "cmdSave"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IniFile file = site->settings().globalFile(QStringLiteral("wsres.ini"));
    EXPECT_EQ(file.readString(QStringLiteral("9002R2"), QStringLiteral("S1")), QStringLiteral("N"));
    EXPECT_EQ(file.readString(QStringLiteral("9001R1"), QStringLiteral("S1")), QStringLiteral("Y"));
    EXPECT_TRUE(file.readBool(QStringLiteral("S1"), QStringLiteral("Res"), false));
}

// Every change of one card reaches the compiled tables when it is saved:
// the leaver's card when the window opens, a template chosen when the row
// is left, a card's new number, the cards Check Employees creates.
TEST_F(EmployeeAccessWindowTest, ACardsChangeReachesTheCompiledTablesAtOnce)
{
    // Always is an every-day, all-day rule with no PIN. Every template is pointed at it with
    // access type 0 before the first compile.
    site->execute(site->prod(),
                  QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                                 "values ('Always', 1, 'ALL', 'TRUE', ?, ?, 'FALSE', 1)"),
                  {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0))});
    site->execute(site->prod(), QStringLiteral("update AccGroup set iRuleid = 1, iacctype = 0"));
    SilentProgress progress;
    ASSERT_TRUE(AccessCompiler(site->prod()).compile(progress).done());
    const QString cardsWithRows = QStringLiteral("select distinct EMP_NUM from CLKEMP order by EMP_NUM");
    const QString cardsWithWindows = QStringLiteral("select distinct EMP_NUM from ACCCTL order by EMP_NUM");
    // The first compile gives both 1002 ("staff") and 1003 ("Staff") rows, so template names match
    // regardless of case, while 1001 with No Access gets none.
    ASSERT_EQ(rows(cardsWithRows), (QStringList{QStringLiteral("00001002"), QStringLiteral("00001003")}));

    EmployeeAccessWindow window(context(), SqlQuery(QStringLiteral("select * from master")));
    window.show();
    // Opening the window clears the leaver's template and recompiles, so 1003's rows are gone.
    EXPECT_EQ(rows(cardsWithRows), QStringList{QStringLiteral("00001002")});

    chooseInCell(window.currentGrid(), 0, 5, QStringLiteral("Staff"));
    clickCell(window.currentGrid(), 1, 0);
    // Leaving the row saves Staff for 1001, and its rows appear in both compiled tables straight
    // away.
    EXPECT_EQ(rows(cardsWithRows), (QStringList{QStringLiteral("00001001"), QStringLiteral("00001002")}));
    EXPECT_EQ(rows(cardsWithWindows), (QStringList{QStringLiteral("00001001"), QStringLiteral("00001002")}));

    // The current row is 1002, selected by the clickCell above. Its new number replaces the old
    // one in CLKEMP.
    ModalScript script({[](QWidget *modal) {
        auto *dialog = qobject_cast<CardDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cardNumberEdit()->setText(QStringLiteral("00007002"));
        click(buttonOf(*dialog, "cmdOK"));
    }});
    click(buttonOf(window, "cmdEditPerson"));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(rows(cardsWithRows), (QStringList{QStringLiteral("00001001"), QStringLiteral("00007002")}));

    // The new card has no template: no rows, and the others' rows stay.
    click(buttonOf(window, "cmdCheck"));
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = '1004'")), QStringList{QStringLiteral("00001004")});
    EXPECT_EQ(rows(cardsWithRows), (QStringList{QStringLiteral("00001001"), QStringLiteral("00007002")}));
    EXPECT_TRUE(site->notifier().informed.isEmpty()) << site->notifier().informed.join(QLatin1Char('\n')).toStdString();
}

// --- from the editors to the controllers ---------------------------------------

TEST_F(EmployeeAccessWindowTest, WhatTheEditorsConfigureIsWhatCompilesAndWhatTheCardsAccessViewShows)
{
    // A rule and a template made in the editors, assigned in the window.
    {
        TimeRuleEditor rules(context());
        // The editor is never shown: both rules come from clicks on New, each answered by a name
        // step and a line step.
        ModalScript script({typeName(QStringLiteral("Day Shift")), fillLine([](TimeRuleLineDialog *dialog) {
                                tickDays(dialog, {QStringLiteral("MONDAY"), QStringLiteral("FRIDAY")});
                                choosePeriod(dialog, QTime(6, 0), QTime(14, 30));
                            }),
                            typeName(QStringLiteral("Always")), fillLine([](TimeRuleLineDialog *) {})});
        click(buttonOf(rules, "cmdNew"));
        click(buttonOf(rules, "cmdNew"));
        EXPECT_TRUE(script.finished());
    }
    {
        AccessTemplateEditor editor(context());
        editor.show();
        ModalScript script({typeName(QStringLiteral("Lab Staff"))});
        click(buttonOf(editor, "cmdNew"));
        // The three units are found by their text in the unused grid's column 1 and added one at a
        // time.
        for (const char *name : {"Gate Out", "Lab 2", "Lab 4"}) {
            for (int row = 0; row < editor.unusedGrid()->rowCount(); ++row) {
                if (editor.unusedGrid()->item(row, 1)->text() == QLatin1String(name)) {
                    clickCell(editor.unusedGrid(), row, 1);
                    click(buttonOf(editor, "cmdAdd"));
                    break;
                }
            }
        }
        ASSERT_EQ(editor.selectedGrid()->rowCount(), 3);
        // MAU Lab 2, MAU Lab 4, Unit Gate Out; each starts with the first rule, "Always".
        chooseInCell(editor.selectedGrid(), 0, 2, QStringLiteral("Day Shift"));
        chooseInCell(editor.selectedGrid(), 1, 2, QStringLiteral("Day Shift"));
        // Row 2 is Gate Out, which keeps Always and becomes Time & Access.
        chooseInCell(editor.selectedGrid(), 2, 3, QStringLiteral("Time & Access"));
        click(buttonOf(editor, "cmdExit"));
    }
    EmployeeAccessWindow window(context(), {});
    window.show();
    chooseInCell(window.currentGrid(), 0, 5, QStringLiteral("Lab Staff"));

    // Moving to row 1 stores Lab Staff for 1001.
    clickCell(window.currentGrid(), 1, 0);
    // The command-line tool is run against the same config directory and password file. It prints
    // one row count per compiled table.
    const CliRun compiled = runQoridctl({QStringLiteral("--config-dir"), shared->configDir(), QStringLiteral("--user"), kTestAdmin,
                                         QStringLiteral("--password-file"), shared->passwordFile(), QStringLiteral("compile")});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    EXPECT_EQ(compiled.outLines(), (QStringList{QStringLiteral("CLKEMP 2"), QStringLiteral("ACCCTL 3")}));
    // Controller 12 gets a Time & Access row. Lab 2 and Lab 4 share one Access Only row for
    // controller 30.
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, AACCESSLEVEL from CLKEMP order by IKEY")),
              (QStringList{QStringLiteral("00001001|12|2|2|Time & Access"), QStringLiteral("00001001|30|6|0|Access Only")}));

    clickCell(window.currentGrid(), 0, 0);
    ModalScript view({[&](QWidget *modal) {
        auto *dialog = qobject_cast<CardAccessDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Each unit's sides are shown as letters, and one row is listed per rule line: the Gate's
        // all-day line and Lab's Monday and Friday Day Shift lines.
        EXPECT_EQ(gridRows(dialog->grid(), 8),
                  (QStringList{QStringLiteral("12|Gate|B|Time & Access|ALL|00:00|24:00|No"),
                               QStringLiteral("30|Lab|B, C|Access Only|MONDAY|06:00|14:30|No"),
                               QStringLiteral("30|Lab|B, C|Access Only|FRIDAY|06:00|14:30|No")}));
        EXPECT_EQ(dialog->stateLabel()->text(), QStringLiteral("The controllers' tables are up to date."));
        click(buttonOf(*dialog, "cmdClose"));
    }});
    click(buttonOf(window, "cmdCardAccess"));
    EXPECT_TRUE(view.finished());
    // The rows of ACCCTL, in their order, are the view's rows.
    EXPECT_EQ(rows(QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK from ACCCTL order by IKEY")),
              (QStringList{QStringLiteral("12|2|ALL"), QStringLiteral("30|6|FRIDAY"), QStringLiteral("30|6|MONDAY")}));
    // explain prints one tab-separated line per compiled window: card, controller, rights, day,
    // start and end.
    const CliRun explained =
        runQoridctl({QStringLiteral("--config-dir"), shared->configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                     shared->passwordFile(), QStringLiteral("access"), QStringLiteral("explain"), QStringLiteral("--staff"), QStringLiteral("1001")});
    ASSERT_EQ(explained.exitCode, 0) << explained.err.toStdString();
    EXPECT_EQ(explained.outLines(),
              (QStringList{QStringLiteral("00001001\t12\t2\tALL\t00:00\t24:00"), QStringLiteral("00001001\t30\t6\tFRIDAY\t06:00\t14:30"),
                           QStringLiteral("00001001\t30\t6\tMONDAY\t06:00\t14:30")}));
    EXPECT_TRUE(explained.err.isEmpty());

    // Changed since by another program (this window compiles its own
    // changes at once): the view and the command say an update is needed.
    site->execute(site->prod(), QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = 'No Access' where EMP_NUM = '00001001'"));
    ModalScript stale({[](QWidget *modal) {
        auto *dialog = qobject_cast<CardAccessDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->grid()->rowCount(), 0);
        EXPECT_TRUE(dialog->stateLabel()->text().startsWith(QLatin1String("Update needed")));
        click(buttonOf(*dialog, "cmdClose"));
    }});
    click(buttonOf(window, "cmdCardAccess"));
    EXPECT_TRUE(stale.finished());
    const CliRun warned =
        runQoridctl({QStringLiteral("--config-dir"), shared->configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                     shared->passwordFile(), QStringLiteral("access"), QStringLiteral("explain"), QStringLiteral("--staff"), QStringLiteral("1001")});
    // The stale tables still give exit code 0. Nothing goes to standard output, and the warning
    // goes to standard error.
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_TRUE(warned.out.isEmpty());
    EXPECT_EQ(warned.err, QStringLiteral("Update needed: the compiled access tables are older than the access configuration\n"));
}

} // namespace
