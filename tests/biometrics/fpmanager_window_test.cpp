// The fingerprint manager window, offscreen, driven by clicks against
// simulated units: its two opening modes, the unit register, the staff grid
// and the long downloads that must keep the window painted.

#include "biometrics/ui/fingerprintmanagerwindow.h"
#include "biometrics/ui/staffgridmodel.h"
#include "biometrics/ui/unitchoicedialog.h"
#include "biometrics/ui/unitdialogs.h"
#include "fpmanagertestsupport.h"

#include <QAbstractButton>
#include <QColor>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace qorid {
namespace {

using fpmanager::StaffRow;
using sim::FpUnitSimulator;
using test::ModalScript;

using Mode = FingerprintManagerWindow::Mode;

// Presses a message box's button.
void press(QWidget *box, QMessageBox::StandardButton which)
{
    // Fails, naming the widget's class, when the modal that appeared is not a message box, so a
    // wrong dialog shows up plainly instead of a null button being clicked.
    auto *message = qobject_cast<QMessageBox *>(box);
    ASSERT_NE(message, nullptr) << box->metaObject()->className();
    QTest::mouseClick(message->button(which), Qt::LeftButton);
}

void pressOk(QWidget *dialog)
{
    // The OK button is found by its object name cmdOK rather than by its text.
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr) << dialog->metaObject()->className();
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Every window test starts with two units at started addresses, registered as online units 20001
// Gate and 20002 Yard, so the unit grid has two rows and the staff grid two unit columns.
class FingerprintManagerWindowTest : public ::testing::Test, protected test::FingerprintSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        first = test::startUnit();
        second = test::startUnit();
        ASSERT_TRUE(first && second);
        addUnit(20001, first->address().toString(), QStringLiteral("False"), QStringLiteral("Gate"));
        addUnit(20002, second->address().toString(), QStringLiteral("False"), QStringLiteral("Yard"));
    }

    std::unique_ptr<FingerprintManagerWindow> open(Mode mode)
    {
        // The window is built from context in the requested mode and shown; waiting for it to be
        // exposed lets later clicks land on painted widgets. EXPECT is used here because gtest's
        // ASSERT cannot be used in a function that returns a value.
        auto window = std::make_unique<FingerprintManagerWindow>(*context, mode);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    static void click(FingerprintManagerWindow &window, const char *button)
    {
        // Buttons are found by object name through the window, and a hidden or disabled one fails
        // the test instead of being clicked, since a user could not press it.
        QPushButton *found = window.button(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->isVisible() && found->isEnabled()) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    static void selectUnitRow(FingerprintManagerWindow &window, int row)
    {
        // Clicking the middle of a column 1 cell selects the row through the view itself, so the
        // window reacts as it would to a user.
        QTableWidget *grid = window.unitGrid();
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void clickStaffCell(FingerprintManagerWindow &window, int row, int column)
    {
        QTableView *grid = window.staffGrid();
        // Scrolling first brings the cell into the viewport, since the visualRect of a row
        // scrolled out of view does not lie where a click could reach it.
        grid->scrollTo(grid->model()->index(row, column));
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // "Set as Master " on the selected unit, answering its question.
    static void clickMasterAnswering(FingerprintManagerWindow &window, QMessageBox::StandardButton answer, QString *asked = nullptr)
    {
        // The step records the question text when asked to, checks the caption and answers with
        // the given button; finished() then shows that the question did appear.
        ModalScript script({[answer, asked](QWidget *box) {
            if (asked)
                *asked = qobject_cast<QMessageBox *>(box) ? qobject_cast<QMessageBox *>(box)->text() : QString();
            EXPECT_EQ(box->windowTitle(), QStringLiteral("QorID"));
            press(box, answer);
        }});
        click(window, "cmdMaster");
        EXPECT_TRUE(script.finished());
    }
    static QString unitCell(FingerprintManagerWindow &window, int row, int column)
    {
        // A cell with no item reads as empty text.
        QTableWidgetItem *item = window.unitGrid()->item(row, column);
        return item ? item->text() : QString();
    }

    std::unique_ptr<FpUnitSimulator> first;
    std::unique_ptr<FpUnitSimulator> second;
};

TEST_F(FingerprintManagerWindowTest, UnitsModeShowsTheUnitRegisterOnly)
{
    // Units mode shows only the unit page; column 4 holds the online caption, and the toggle
    // button's text follows the selected unit.
    auto window = open(Mode::Units);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Biometric Units"));
    EXPECT_TRUE(window->isPageShown(QStringLiteral("tbsUnits")));
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsStaff")));
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsDetails")));
    ASSERT_EQ(window->unitGrid()->rowCount(), 2);
    EXPECT_EQ(unitCell(*window, 0, 0), QStringLiteral("20001"));
    EXPECT_EQ(unitCell(*window, 0, 4), QStringLiteral("Yes"));
    EXPECT_EQ(window->button(QStringLiteral("cmdOnline"))->text(), QStringLiteral("Set Offline"));

    selectUnitRow(*window, 1);
    // Setting Yard offline writes TRUE to its offline column, so exactly one row carries that
    // value.
    click(*window, "cmdOnline");
    EXPECT_EQ(unitCell(*window, 1, 4), QStringLiteral("No"));
    EXPECT_EQ(window->button(QStringLiteral("cmdOnline"))->text(), QStringLiteral("Set Online"));
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from AnvizUnits where offline = 'TRUE'")), 1);

    // Making Yard master also turns it back on, so the toggle offers Set Offline again.
    clickMasterAnswering(*window, QMessageBox::Yes);
    EXPECT_EQ(unitCell(*window, 1, 4), QStringLiteral("Master"));
    EXPECT_EQ(window->button(QStringLiteral("cmdOnline"))->text(), QStringLiteral("Set Offline"));
    selectUnitRow(*window, 0);
    // A second master demotes the first to an ordinary online unit, which leaves one master.
    clickMasterAnswering(*window, QMessageBox::Yes);
    EXPECT_EQ(unitCell(*window, 0, 4), QStringLiteral("Master"));
    EXPECT_EQ(unitCell(*window, 1, 4), QStringLiteral("Yes"));
}

// The master unit gives every card-holder access: the window asks first.
TEST_F(FingerprintManagerWindowTest, SetAsMasterAsksNamingTheUnitAndTheCount)
{
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    // The third card-holder is classed Visitor and is not counted, so the question names two
    // card-holders.
    addCardHolder(QStringLiteral("1003"), QStringLiteral("Vic"), QStringLiteral("Visitor"));
    auto window = open(Mode::Units);
    selectUnitRow(*window, 0);
    QString asked;
    // Answering No leaves the unit an ordinary online unit and writes no MAST value.
    clickMasterAnswering(*window, QMessageBox::No, &asked);
    EXPECT_EQ(asked, QStringLiteral("Every card-holder (2) will have access at Gate. Make it the master unit?"));
    EXPECT_EQ(unitCell(*window, 0, 4), QStringLiteral("Yes"));
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from AnvizUnits where upper(offline) = 'MAST'")), 0);

    clickMasterAnswering(*window, QMessageBox::Yes);
    EXPECT_EQ(unitCell(*window, 0, 4), QStringLiteral("Master"));
}

TEST_F(FingerprintManagerWindowTest, AddingAUnitChecksTheAddressAndPutsItOnline)
{
    auto window = open(Mode::Units);
    auto third = test::startUnit();
    ASSERT_TRUE(third);
    // The details dialog stays open after the refused address: the same
    // step types the right one once the message has been answered.
    ModalScript script({
        [&third](QWidget *dialog) {
            auto *details = qobject_cast<UnitDetailsDialog *>(dialog);
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->windowTitle(), QStringLiteral("Add Unit"));
            EXPECT_EQ(details->portEdit()->text(), QStringLiteral("5010"));
            // The first address typed has a leading-zero part that isValidUnitAddress refuses; the
            // port field already holds 5010.
            QTest::keyClicks(details->addressEdit(), QStringLiteral("10.01.0.1"));
            QTest::keyClicks(details->nameEdit(), QStringLiteral("Canteen"));
            pressOk(details); // returns when the message below is answered
            ASSERT_TRUE(details->isVisible());
            details->addressEdit()->clear();
            // The retyped address is the third unit's, so the add reaches a unit that answers.
            QTest::keyClicks(details->addressEdit(), third->address().toString());
            pressOk(details);
        },
        [](QWidget *box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Tarvex"));
            EXPECT_EQ(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Invalid IP Address"));
            press(box, QMessageBox::Ok);
        },
    });
    // The line goes into the reply box, which the next request's reply
    // (setsleepclock) then replaces, as every reply does.
    QStringList replyLines;
    // Collects every line the activity reports during the add, to check what reaches the reply
    // box.
    QObject::connect(&window->activity(), &fpmanager::UnitActivity::replyLineAdded, [&replyLines](const QString &line) { replyLines << line; });
    click(*window, "cmdAdd");
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(window->unitGrid()->rowCount(), 3);
    // The new unit gets 20003, the next number after the two registered ones, and shows online
    // because it accepted real-time mode.
    EXPECT_EQ(unitCell(*window, 2, 0), QStringLiteral("20003"));
    EXPECT_EQ(unitCell(*window, 2, 3), QStringLiteral("Canteen"));
    EXPECT_EQ(unitCell(*window, 2, 4), QStringLiteral("Yes"));
    EXPECT_EQ(third->requests(), (QByteArrayList{"(ID,anviz,B)", "(ID,setsleepclock,0)"}));
    EXPECT_EQ(replyLines, QStringList{QStringLiteral("Updated Access on")});
}

TEST_F(FingerprintManagerWindowTest, DeletingAsksFirst)
{
    auto window = open(Mode::Units);
    selectUnitRow(*window, 1);
    {
        // This script sits in its own block, so it is gone before the second one is set up;
        // answering No leaves both rows.
        ModalScript script({[](QWidget *box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Tarvex"));
            press(box, QMessageBox::No);
        }});
        click(*window, "cmdDelete");
    }
    EXPECT_EQ(window->unitGrid()->rowCount(), 2);
    // Answering Yes removes the selected Yard row.
    ModalScript script({[](QWidget *box) { press(box, QMessageBox::Yes); }});
    click(*window, "cmdDelete");
    EXPECT_EQ(window->unitGrid()->rowCount(), 1);
}

TEST_F(FingerprintManagerWindowTest, InitialiseAnsweredNoSendsNothing)
{
    auto window = open(Mode::Units);
    // Answering No must leave the first unit untouched, with no connection opened at all.
    ModalScript script({[](QWidget *box) {
        EXPECT_EQ(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Are you sure you wish to do this? All infomation on unit will be wiped"));
        press(box, QMessageBox::No);
    }});
    click(*window, "cmdInitialise");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(first->connectionCount(), 0);
}

TEST_F(FingerprintManagerWindowTest, TheUnitReportShowsWhatTheUnitSays)
{
    first->loadDemoStaff();
    auto window = open(Mode::Units);
    QString shown;
    // The dialog's text is copied before cmdExit closes it; the demo staff loaded on the first
    // unit supply the staff lines.
    ModalScript script({[&shown](QWidget *dialog) {
        auto *report = qobject_cast<UnitReportDialog *>(dialog);
        ASSERT_NE(report, nullptr);
        shown = report->reportBox()->toPlainText();
        QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
    }});
    click(*window, "cmdUnitInfo");
    EXPECT_TRUE(shown.contains(QStringLiteral("Staff Records: 5"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ID No :0042 access allowed")));
}

TEST_F(FingerprintManagerWindowTest, StaffModeListsTheCurrentClassificationWithOneColumnPerUnit)
{
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    addCardHolder(QStringLiteral("1003"), QStringLiteral("Vic"), QStringLiteral("Visitor"));
    // Two staff and one visitor, with 1001 granted Time & Access at Gate only.
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    auto window = open(Mode::Staff);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fingerprint Management"));
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsUnits")));
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsStaff")));
    // Staff mode opens on the staff page with visitors hidden, so the count is 2; the finger
    // columns start hidden.
    EXPECT_EQ(window->statusPanel(2)->text(), QStringLiteral("Employee Count: 2"));
    StaffGridModel *model = window->staffModel();
    // One access column follows the fixed columns for each registered unit, headed with the unit's
    // name.
    ASSERT_EQ(model->columnCount(), StaffGridModel::FirstUnit + 2);
    EXPECT_EQ(model->headerData(StaffGridModel::FirstUnit, Qt::Horizontal).toString(), QStringLiteral("Gate"));
    EXPECT_TRUE(window->staffGrid()->isColumnHidden(StaffGridModel::Finger1));

    // Panel 3 follows the unit column clicked: Gate, where 1001 was granted access, shows 1, and
    // Yard shows 0.
    clickStaffCell(*window, 0, StaffGridModel::FirstUnit);
    EXPECT_EQ(window->statusPanel(3)->text(), QStringLiteral("Access allowed: 1"));
    clickStaffCell(*window, 0, StaffGridModel::FirstUnit + 1);
    EXPECT_EQ(window->statusPanel(3)->text(), QStringLiteral("Access allowed: 0"));

    // Show All brings in the visitor, Show Fingerprints reveals the finger columns and flips its
    // caption, and Select All marks every row with Y, the visitor's row 2 included.
    click(*window, "cmdShowAll");
    EXPECT_EQ(window->statusPanel(2)->text(), QStringLiteral("Employee Count: 3"));
    click(*window, "cmdShowFingerprints");
    EXPECT_FALSE(window->staffGrid()->isColumnHidden(StaffGridModel::Finger1));
    EXPECT_EQ(window->button(QStringLiteral("cmdShowFingerprints"))->text(), QStringLiteral("Hide Fingerprints"));
    click(*window, "cmdSelectAll");
    EXPECT_EQ(model->cellText(2, StaffGridModel::Selected), QStringLiteral("Y"));
    EXPECT_EQ(window->button(QStringLiteral("cmdSelectAll"))->text(), QStringLiteral("Deselect All"));
    EXPECT_FALSE(window->button(QStringLiteral("cmdGetAll"))->isVisible()); // ViewFp is off
}

TEST_F(FingerprintManagerWindowTest, SetIdNumberTakesATypedNumber)
{
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    auto window = open(Mode::Staff);
    clickStaffCell(*window, 0, StaffGridModel::IdNum);
    // Builds a step that checks the ID dialog's caption and prompt, types the given text and
    // accepts.
    const auto typeId = [](const QString &typed) {
        return [typed](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), QStringLiteral("New ID Num"));
            EXPECT_EQ(input->labelText(), QStringLiteral("Please Enter an ID Num"));
            input->setTextValue(typed);
            input->accept();
        };
    };
    {
        // The typed 12 is stored padded as 0012, both in the grid and in the database for 1001.
        ModalScript script({typeId(QStringLiteral("12"))});
        click(*window, "cmdSetID");
    }
    EXPECT_EQ(window->staffModel()->cellText(0, StaffGridModel::IdNum), QStringLiteral("0012"));
    EXPECT_EQ(unitIdOf(QStringLiteral("1001")), QStringLiteral("0012"));
    {
        // Typing 1002 is refused with the in-use message, and nothing else is reported.
        ModalScript script({typeId(QStringLiteral("1002"))});
        click(*window, "cmdSetID");
    }
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Number is already in use.")});
}

TEST_F(FingerprintManagerWindowTest, CompareShowsTheReportPage)
{
    addCardHolder(QStringLiteral("1001"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    auto window = open(Mode::Staff);
    // The choice dialog lists both units with the first one checked, and OK is pressed with that
    // choice.
    ModalScript script({[](QWidget *dialog) {
        auto *choice = qobject_cast<UnitChoiceDialog *>(dialog);
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->choiceButtons().size(), 2u);
        EXPECT_TRUE(choice->choiceButtons().front()->isChecked());
        pressOk(choice);
    }});
    click(*window, "cmdCompare");
    EXPECT_TRUE(window->isPageShown(QStringLiteral("tbsReport")));
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsReport")));
    // The unit holds none of 1001's fingers, so finger 0 is reported missing, the report page
    // comes forward, and that finger's cell in column Finger1 turns red.
    EXPECT_EQ(window->problemsBox()->toPlainText(), QStringLiteral("1001 fingerprint 0 is missing from Unit"));
    EXPECT_EQ(window->staffModel()->data(window->staffModel()->index(0, StaffGridModel::Finger1), Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::red));
}

TEST_F(FingerprintManagerWindowTest, RemovingFingerprintsAsksWithoutACaption)
{
    addCardHolder(QStringLiteral("1001"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    auto window = open(Mode::Staff);
    // Clicking the staff-number cell picks 1001 as the row the removal acts on.
    clickStaffCell(*window, 0, StaffGridModel::EmpNum);
    ModalScript script({[](QWidget *box) {
        // The question has an empty caption and names the card-holder by number and full name.
        EXPECT_EQ(box->windowTitle(), QString());
        EXPECT_EQ(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Remove the fingerprints and unit access of 1001 Ann Surname1001?"));
        press(box, QMessageBox::Yes);
    }});
    click(*window, "cmdRemoveFingerprints");
    // Removal clears the stored template, the loaded row's finger and the row's unit access
    // together.
    EXPECT_EQ(storedFinger(QStringLiteral("1001"), 0), QByteArray());
    EXPECT_TRUE(window->staffData().rows.front().fingers[0].isEmpty());
    // The row shows the access gone at once.
    EXPECT_EQ(window->staffData().rows.front().access.front(), QStringLiteral("No Access"));
    EXPECT_EQ(window->staffModel()->cellText(0, StaffGridModel::FirstUnit), QStringLiteral("No Access"));
}

// Set ID Number, then Send All Staff fingerprints: the unit holds the new ID only.
TEST_F(FingerprintManagerWindowTest, SetIdNumberThenDownloadLeavesTheNewIdOnly)
{
    addCardHolder(QStringLiteral("1007"));
    addFingerprintRow(QStringLiteral("1007"), QStringLiteral("1007"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1007"), QStringLiteral("Time & Access"));
    // The unit already holds 1007 under its old ID before the ID is changed.
    first->addStaff({QStringLiteral("1007"), QStringLiteral("Ann"), QStringLiteral("8461"), true});
    auto window = open(Mode::Staff);
    clickStaffCell(*window, 0, StaffGridModel::IdNum);
    {
        ModalScript script({[](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            ASSERT_NE(input, nullptr);
            input->setTextValue(QStringLiteral("77"));
            input->accept();
        }});
        click(*window, "cmdSetID");
    }
    EXPECT_EQ(first->staff().size(), 1); // the unit is not told at once
    {
        ModalScript script({[](QWidget *dialog) { pressOk(dialog); }});
        // Send All asks for a unit choice, answered with OK; afterwards the unit holds only the
        // new 0077 entry, with the database's template, and the old ID is gone.
        click(*window, "cmdSendAll");
    }
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(first->staff().size(), 1);
    EXPECT_EQ(first->staff().front().unitId, QStringLiteral("0077"));
    EXPECT_EQ(first->templateOf(QStringLiteral("0077"), 0), FpUnitSimulator::demoTemplate(1));
}

TEST_F(FingerprintManagerWindowTest, RestoreTakesAFileFromTheDialog)
{
    addCardHolder(QStringLiteral("42"));
    auto window = open(Mode::Staff);
    // The file is named 42_1.anv in the fingerprint folder, and the restored bytes are expected,
    // exactly as written, under card-holder 42, finger 1.
    const QString file = fingerprintFolder() + QStringLiteral("42_1.anv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xC0restored");
    }
    ModalScript script({[file](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_TRUE(files->nameFilters().contains(QStringLiteral("Fingerprint (*.anv)")));
        files->selectFile(file);
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept is protected
    }});
    click(*window, "cmdRestore");
    EXPECT_EQ(storedFinger(QStringLiteral("42"), 1), QByteArray("\xC0restored"));
}

// 200 people with two templates each, downloaded to two units at once: the
// window keeps painting, cannot be closed meanwhile, and afterwards each
// unit holds exactly what the database says.
TEST_F(FingerprintManagerWindowTest, ALargeDownloadKeepsTheWindowResponsive)
{
    constexpr int kPeople = 200;
    // Two hundred card-holders are written in one transaction; each has two distinct templates,
    // every tenth has No Access at Gate, and every third is Time Only at Yard while the rest are
    // Access Only there.
    ASSERT_TRUE(system()
                    .inTransaction([&]() -> Status {
                        for (int i = 1; i <= kPeople; ++i) {
                            const QString staffNo = QString::number(5000 + i);
                            addCardHolder(staffNo, QStringLiteral("Person%1").arg(i));
                            addFingerprintRow(staffNo, staffNo, FpUnitSimulator::demoTemplate(2 * i), FpUnitSimulator::demoTemplate(2 * i + 1));
                            grant(20001, staffNo, i % 10 == 0 ? QStringLiteral("No Access") : QStringLiteral("Time & Access"));
                            grant(20002, staffNo, i % 3 == 0 ? QStringLiteral("Time Only") : QStringLiteral("Access Only"));
                        }
                        return Status::success();
                    })
                    .ok());
    auto window = open(Mode::Staff);
    ASSERT_EQ(window->staffData().rows.size(), std::size_t(kPeople));

    // The 50 ms heartbeat fires only while the event loop runs; whenever the window is busy with
    // its pages disabled, it tries to close the window, and a window still visible afterwards
    // counts as a refused close.
    int ticks = 0;
    bool sawBusy = false;
    bool closeRefused = false;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        ++ticks;
        if (window->isBusy() && !window->pages()->isEnabled()) {
            sawBusy = true;
            window->reject();
            closeRefused = closeRefused || window->isVisible();
        }
    });
    heartbeat.start(50);
    ModalScript script({[](QWidget *dialog) { pressOk(dialog); }});
    QElapsedTimer elapsed;
    elapsed.start();
    click(*window, "cmdSendAll");
    // The click returns when the download has ended, so took covers the whole download.
    const qint64 took = elapsed.elapsed();
    heartbeat.stop();

    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->pages()->isEnabled());
    // The event loop ran throughout: a tick for most 50 ms slices.
    EXPECT_GT(ticks, int(took / 50 / 3)) << took << " ms";
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();

    // Each unit is checked against its own access column: Gate should hold the 180 people without
    // No Access, and Yard all 200, of whom the 66 Time Only people have door access barred.
    for (const auto &[unit, column] : {std::pair{first.get(), 0}, std::pair{second.get(), 1}}) {
        int expected = 0;
        for (const StaffRow &row : window->staffData().rows) {
            const QString access = row.access[std::size_t(column)];
            const auto held =
                std::find_if(unit->staff().cbegin(), unit->staff().cend(), [&](const sim::SimStaff &p) { return p.unitId == row.unitId; });
            // Anyone with No Access at a unit must be absent from it; everyone else must be there
            // with the door flag that allowsDoorAccess gives and both templates as the database
            // holds them.
            if (fpmanager::isNoAccess(access)) {
                EXPECT_EQ(held, unit->staff().cend()) << row.unitId.toStdString();
                continue;
            }
            ++expected;
            ASSERT_NE(held, unit->staff().cend()) << row.unitId.toStdString();
            EXPECT_EQ(held->accessAllowed, fpmanager::allowsDoorAccess(access)) << row.unitId.toStdString();
            EXPECT_EQ(unit->templateOf(row.unitId, 0), row.fingers[0]) << row.unitId.toStdString();
            EXPECT_EQ(unit->templateOf(row.unitId, 1), row.fingers[1]) << row.unitId.toStdString();
        }
        // The unit holds no one beyond those expected.
        EXPECT_EQ(unit->staff().size(), expected);
    }
}

} // namespace
} // namespace qorid
