// The access console window on the offscreen platform, driven by clicks:
// leaving it compiles once, a restricted user's tree and emergency report,
// a report node filling the grid, and units dropped onto the map.

#include "consolesupport.h"

#include "access/ui/accessconsolewindow.h"
#include "access/ui/floorplanview.h"

#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::console;

namespace {

struct Calls {
    int compiles = 0;
    std::vector<ConsoleFunction> editors;
    int rollCallsOpened = 0;
    int rollCallsPrinted = 0;
};

ConsoleActions countingActions(Calls &calls)
{
    ConsoleActions actions;
    actions.compile = [&calls](QWidget *) { return ++calls.compiles > 0; };
    actions.openEditor = [&calls](QWidget *, ConsoleFunction function) { calls.editors.push_back(function); };
    actions.openRollCall = [&calls](QWidget *) { ++calls.rollCallsOpened; };
    actions.printRollCallNow = [&calls](QWidget *) { ++calls.rollCallsPrinted; };
    return actions;
}

void clickNode(AccessConsoleWindow &window, const QString &path)
{
    QTreeWidgetItem *item = window.node(path);
    ASSERT_NE(item, nullptr) << qPrintable(path);
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    window.tree()->scrollToItem(item);
    const QRect rect = window.tree()->visualItemRect(item);
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, rect.center());
}

void dropOnMap(AccessConsoleWindow &window, const UnitDrag &drag, const QPoint &at)
{
    // As a real drag: the enter makes the canvas the drop target.
    std::unique_ptr<QMimeData> mime(encodeUnitDrag(drag));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.map()->canvas(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.map()->canvas(), &drop);
}

class ConsoleWindowTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { releaseSharedSites(); }

    void SetUp() override
    {
        site = &sharedSite(TestBackend::Sqlite);
        ASSERT_TRUE(site->ok()) << qPrintable(site->error());
        site->reset();
    }

    std::unique_ptr<AccessConsoleWindow> open(AppContext &context)
    {
        auto window = std::make_unique<AccessConsoleWindow>(context, countingActions(calls));
        window->resize(1100, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    ConsoleSite *site = nullptr;
    Calls calls;
};

} // namespace

TEST_F(ConsoleWindowTest, LeavingByEitherButtonCompilesOnceAndSaysWhereTo)
{
    for (const auto &[button, outcome] :
         {std::pair{"cmdExit", AccessConsoleWindow::EndProgram}, std::pair{"cmdQorID", AccessConsoleWindow::BackToMain}}) {
        calls = {};
        auto window = open(site->context());
        QTest::mouseClick(window->button(QString::fromLatin1(button)), Qt::LeftButton);
        EXPECT_EQ(calls.compiles, 1) << button;
        EXPECT_EQ(window->result(), int(outcome)) << button;
    }
}

TEST_F(ConsoleWindowTest, EmployeeAccessCompilesWhenItClosesAndLeavingDoesNotAgain)
{
    auto window = open(site->context());
    clickNode(*window, QStringLiteral("Employee Access"));
    ASSERT_EQ(calls.editors.size(), 1u);
    EXPECT_EQ(calls.editors[0], ConsoleFunction::EmployeeAccess);
    EXPECT_EQ(calls.compiles, 1);
    // The node is deselected, so choosing it again opens the editor again.
    EXPECT_EQ(window->tree()->currentItem(), nullptr);
    clickNode(*window, QStringLiteral("Unit Configuration/Time Rules"));
    EXPECT_EQ(calls.editors.size(), 2u);
    QTest::mouseClick(window->button(QStringLiteral("cmdExit")), Qt::LeftButton);
    EXPECT_EQ(calls.compiles, 2); // Time Rules made it due again
}

TEST_F(ConsoleWindowTest, RestrictedUserHasNoReportsNorConfigurationAndGetsTheRollCallPrinted)
{
    ASSERT_TRUE(
        site->settings().globalFile(QStringLiteral("wsres.ini")).writeString(kClerkSecurityCode, QStringLiteral("Res"), QStringLiteral("True")).ok());
    RecordingNotifier notifier;
    const auto clerk = site->logInClerk(notifier);
    auto window = open(*clerk);
    EXPECT_EQ(window->node(QStringLiteral("Reports")), nullptr);
    EXPECT_EQ(window->node(QStringLiteral("Unit Configuration")), nullptr);
    EXPECT_EQ(window->node(QStringLiteral("Employee Access")), nullptr);
    EXPECT_TRUE(window->button(QStringLiteral("cmdQorID"))->isHidden());
    clickNode(*window, QStringLiteral("View Emergency Report"));
    EXPECT_EQ(calls.rollCallsPrinted, 1);
    EXPECT_EQ(calls.rollCallsOpened, 0);
    // A report over all units reached another way is refused too.
    window->runReport(ConsoleFunction::CurrentLocations, {});
    EXPECT_EQ(notifier.informed.value(0), kNotAllowedForUser);
}

TEST_F(ConsoleWindowTest, NodesWithoutTheirWindowAreDisabled)
{
    auto window = open(site->context());
    EXPECT_TRUE(window->node(QStringLiteral("Door Control"))->isDisabled());
    EXPECT_TRUE(window->node(QStringLiteral("Emergency Door Control"))->isDisabled());
    EXPECT_FALSE(window->node(QStringLiteral("View Emergency Report"))->isDisabled());
}

TEST_F(ConsoleWindowTest, ReportNodeShowsAtMostTheNumberOfRecordsAsked)
{
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(8, 0));
    for (int i = 0; i < 30; ++i)
        site->addEvent(QStringLiteral("1002"), 1, 2, start.addSecs(60 * i));
    auto window = open(site->context());
    clickNode(*window, QStringLiteral("Reports/List of Recent Accesses"));
    ASSERT_TRUE(window->showingReport());
    EXPECT_EQ(window->reportGrid()->rowCount(), 25);
    EXPECT_EQ(window->reportGrid()->horizontalHeaderItem(4)->text(), QStringLiteral("Accessed At"));
    auto *records = window->findChild<QSpinBox *>(QStringLiteral("speRecords"));
    records->selectAll();
    QTest::keyClicks(records, QStringLiteral("7"));
    QTest::mouseClick(window->button(QStringLiteral("cmdRefresh")), Qt::LeftButton);
    EXPECT_EQ(window->reportGrid()->rowCount(), 7);
    // A unit's own node.
    clickNode(*window, QStringLiteral("Standard Units/Main Entrance Side A/List of Recent Accesses"));
    EXPECT_EQ(window->reportGrid()->rowCount(), 0);
}

TEST_F(ConsoleWindowTest, AUnitDroppedTwiceHasOneLabelWhereItWasDroppedLast)
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(QStringLiteral("ground.png"));
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picturePath));
    {
        AccessConsole console(site->context());
        ASSERT_TRUE(console.floorPlans().addArea(QStringLiteral("Ground"), picturePath).ok());
    }
    auto window = open(site->context());
    ASSERT_EQ(window->areaBox()->currentText(), QStringLiteral("Ground"));
    EXPECT_TRUE(window->map()->hint()->isHidden());

    QTreeWidgetItem *node = window->node(QStringLiteral("Standard Units/Main Entrance Side A"));
    ASSERT_NE(node, nullptr);
    const auto record = node->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
    const PlacedUnit unit{record.kind, record.unitId, record.unitNumber, record.readerSide, node->text(0), 0, 0, UnitStatus::Active};
    dropOnMap(*window, {unit, false, {}}, {50, 60});
    EXPECT_TRUE(site->notifier().asked.isEmpty());
    EXPECT_TRUE(site->notifier().informed.isEmpty()) << qPrintable(site->notifier().informed.join(QLatin1Char('\n')));
    dropOnMap(*window, {unit, false, {}}, {100, 120});
    EXPECT_EQ(site->notifier().asked.value(0), QStringLiteral("The unit alreadys exists. Do you wish to replace it?"));
    ASSERT_EQ(window->map()->labels().size(), 1u);
    EXPECT_EQ(window->map()->labels()[0]->pos(), QPoint(100, 120));
    EXPECT_EQ(window->map()->labels()[0]->objectName(), QStringLiteral("lblDel1"));
    // Moving the label keeps the point where it was grabbed.
    dropOnMap(*window, {unit, true, {10, 5}}, {300, 205});
    EXPECT_EQ(window->map()->labels()[0]->pos(), QPoint(290, 200));
    EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select IX from INSTALLED_CLOCKS where ICLOCKID = ?"), {record.unitId}).toInt(), 290);
    // "No" leaves everything as it was.
    site->notifier().answer = false;
    dropOnMap(*window, {unit, false, {}}, {10, 10});
    site->notifier().answer = true;
    EXPECT_EQ(window->map()->labels()[0]->pos(), QPoint(290, 200));
}
