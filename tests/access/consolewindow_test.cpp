// The access console window on the offscreen platform, driven by clicks:
// leaving it compiles once, a restricted user's tree and emergency report,
// a report node filling the grid, and units dropped onto the map.

#include "consolesupport.h"

#include "access/ui/accessconsolewindow.h"
#include "access/ui/emergencybanner.h"
#include "access/ui/floorplanview.h"
#include "support/cliharness.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::console;

namespace {

// Records what the window asked of its console actions, so a test can count compiles, editor
// openings and roll-call requests without opening any real window or compiling anything.
struct Calls {
    int compiles = 0;
    std::vector<ConsoleFunction> editors;
    int rollCallsOpened = 0;
    int rollCallsPrinted = 0;
};

// Every lambda captures `calls` by reference, so the Calls object must outlive any window built
// with these actions; the fixture's member does, since each window is destroyed inside its test.
ConsoleActions countingActions(Calls &calls)
{
    ConsoleActions actions;
    // The count is incremented before the comparison, so it is at least 1 and compile always
    // reports success to the window.
    actions.compile = [&calls](QWidget *) { return ++calls.compiles > 0; };
    actions.openEditor = [&calls](QWidget *, ConsoleFunction function) { calls.editors.push_back(function); };
    actions.openRollCall = [&calls](QWidget *) { ++calls.rollCallsOpened; };
    actions.printRollCallNow = [&calls](QWidget *) { ++calls.rollCallsPrinted; };
    return actions;
}

// Opens every collapsed ancestor and scrolls the item into view first, because visualItemRect
// returns an empty rectangle for an item that is not shown, and a click at its centre would land
// on nothing.
void clickNode(AccessConsoleWindow &window, const QString &path)
{
    QTreeWidgetItem *item = window.node(path);
    // ASSERT_NE in a void helper only returns from the helper; the calling test goes on, with the
    // failure already recorded.
    ASSERT_NE(item, nullptr) << qPrintable(path);
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    window.tree()->scrollToItem(item);
    const QRect rect = window.tree()->visualItemRect(item);
    // Item views take mouse input on their viewport, not on the view itself, so the click is sent
    // there in viewport coordinates.
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, rect.center());
}

// Sends the same events as a real drag. The mime data is owned by the unique_ptr and stays alive
// across both events, which only borrow it.
void dropOnMap(AccessConsoleWindow &window, const UnitDrag &drag, const QPoint &at)
{
    // As a real drag: the enter makes the canvas the drop target.
    std::unique_ptr<QMimeData> mime(encodeUnitDrag(drag));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.map()->canvas(), &enter);
    // If the canvas refuses the enter, the helper stops before sending a drop that no real drag
    // could have delivered.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.map()->canvas(), &drop);
}

// After recording a failure for a missing node, returns Offline so the caller never dereferences a
// null item.
UnitStatus nodeStatus(AccessConsoleWindow &window, const QString &path)
{
    QTreeWidgetItem *item = window.node(path);
    EXPECT_NE(item, nullptr) << qPrintable(path);
    // The tree keeps the status as an int under kNodeStatusRole, so it is cast back to the enum
    // here.
    return item ? UnitStatus(item->data(0, kNodeStatusRole).toInt()) : UnitStatus::Offline;
}

// Linear search over the map's labels by caption; returns the first match, or nullptr when no
// label carries that caption.
const MapUnitLabel *labelOf(AccessConsoleWindow &window, const QString &caption)
{
    for (const MapUnitLabel *label : window.map()->labels()) {
        if (label->unit().caption == caption)
            return label;
    }
    return nullptr;
}

// The label shows its status through the Window role of its palette, which is what statusColour is
// compared against.
QColor labelColour(const MapUnitLabel *label) { return label->palette().color(QPalette::Window); }

// Builds the PlacedUnit a drag from this node would carry: the ids from the node's record, the
// caption from its text, two zero fields, and the status the tree currently shows. Returns a
// default unit when the node is missing.
PlacedUnit unitOfNode(AccessConsoleWindow &window, const QString &path)
{
    QTreeWidgetItem *node = window.node(path);
    EXPECT_NE(node, nullptr) << qPrintable(path);
    if (!node)
        return {};
    const auto record = node->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
    return {
        record.kind, record.unitId, record.unitNumber, record.readerSide, node->text(0), 0, 0, UnitStatus(node->data(0, kNodeStatusRole).toInt())};
}

// Yields an empty array when the file cannot be opened, so a file that is absent both before and
// after still compares equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One SQLite site is shared by every test in the suite. TearDownTestSuite closes it once, after
// the last test.
class ConsoleWindowTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { releaseSharedSites(); }

    // reset() puts the shared site back to its demo state, so rows and files written by an earlier
    // test do not leak in. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        site = &sharedSite(TestBackend::Sqlite);
        ASSERT_TRUE(site->ok()) << qPrintable(site->error());
        site->reset();
    }

    // Every window gets the counting actions bound to this fixture's `calls`. The fixed size gives
    // the tree and grid room for clicks, and waiting for exposure makes item geometry valid before
    // visualItemRect is used.
    std::unique_ptr<AccessConsoleWindow> open(AppContext &context)
    {
        auto window = std::make_unique<AccessConsoleWindow>(context, countingActions(calls));
        window->resize(1100, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // An area "Car Park" with a picture and Main Entrance Side A on it.
    QString carParkWithMainEntrance()
    {
        // `pictures` is a fixture member, so the picture file is deleted when the fixture goes.
        const QString path = pictures.filePath(QStringLiteral("carpark.png"));
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path));
        AccessConsole console(site->context());
        EXPECT_TRUE(console.floorPlans().addArea(QStringLiteral("Car Park"), path).ok());
        // sideId(1, 1) is Main Entrance Side A; it is placed at 40,50 on the new area.
        EXPECT_TRUE(console.floorPlans().place(UnitKind::Standard, site->sideId(1, 1), QStringLiteral("Car Park"), 40, 50).ok());
        return QStringLiteral("Car Park");
    }

    ConsoleSite *site = nullptr;
    Calls calls;
    QTemporaryDir pictures;
};

} // namespace

TEST_F(ConsoleWindowTest, LeavingByEitherButtonCompilesOnceAndSaysWhereTo)
{
    // Each button gets a fresh window and a cleared `calls`, so the single compile is counted per
    // button.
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
    // The editor is a stub that returns at once, so by this point the editor has both opened and
    // closed.
    ASSERT_EQ(calls.editors.size(), 1u);
    EXPECT_EQ(calls.editors[0], ConsoleFunction::EmployeeAccess);
    EXPECT_EQ(calls.compiles, 1);
    // The node is deselected, so choosing it again opens the editor again.
    EXPECT_EQ(window->tree()->currentItem(), nullptr);
    // Choosing Time Rules opens a second editor and makes a compile due again, which the exit
    // button then performs.
    clickNode(*window, QStringLiteral("Unit Configuration/Time Rules"));
    EXPECT_EQ(calls.editors.size(), 2u);
    QTest::mouseClick(window->button(QStringLiteral("cmdExit")), Qt::LeftButton);
    EXPECT_EQ(calls.compiles, 2); // Time Rules made it due again
}

TEST_F(ConsoleWindowTest, RestrictedUserHasNoReportsNorConfigurationAndGetsTheRollCallPrinted)
{
    // wsres.ini uses the user's security code as section and Res as key; writing True there marks
    // the clerk, who logs in with code 77, as restricted.
    ASSERT_TRUE(
        site->settings().globalFile(QStringLiteral("wsres.ini")).writeString(kClerkSecurityCode, QStringLiteral("Res"), QStringLiteral("True")).ok());
    RecordingNotifier notifier;
    // `clerk` is declared before `window`, so it is destroyed after it; the window holds a
    // reference to this context.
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
    // value(0) yields an empty string when nothing was reported, so a missing message fails the
    // comparison instead of crashing.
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
    // 30 events one minute apart, from 08:00 to 08:29 yesterday, all for unit 1 side 2 (Main
    // Entrance Side B).
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(8, 0));
    for (int i = 0; i < 30; ++i)
        site->addEvent(QStringLiteral("1002"), 1, 2, start.addSecs(60 * i));
    auto window = open(site->context());
    clickNode(*window, QStringLiteral("Reports/List of Recent Accesses"));
    ASSERT_TRUE(window->showingReport());
    // 30 events exist, but the grid shows only 25, the number of records asked for by default.
    EXPECT_EQ(window->reportGrid()->rowCount(), 25);
    EXPECT_EQ(window->reportGrid()->horizontalHeaderItem(4)->text(), QStringLiteral("Accessed At"));
    // No column is cut: each is as wide as its title and its cells.
    for (int c = 0; c < window->reportGrid()->columnCount(); ++c) {
        // QTableView redeclares sizeHintForColumn as protected, so the cast reaches the public
        // declaration in QAbstractItemView.
        EXPECT_GE(window->reportGrid()->columnWidth(c), static_cast<QAbstractItemView *>(window->reportGrid())->sizeHintForColumn(c)) << c;
        EXPECT_GE(window->reportGrid()->columnWidth(c), window->reportGrid()->horizontalHeader()->sectionSizeHint(c)) << c;
    }
    auto *records = window->findChild<QSpinBox *>(QStringLiteral("speRecords"));
    // Selecting the spin box text first makes the typed 7 replace the old value instead of being
    // added to it.
    records->selectAll();
    QTest::keyClicks(records, QStringLiteral("7"));
    QTest::mouseClick(window->button(QStringLiteral("cmdRefresh")), Qt::LeftButton);
    EXPECT_EQ(window->reportGrid()->rowCount(), 7);
    // A unit's own node.
    clickNode(*window, QStringLiteral("Standard Units/Main Entrance Side A/List of Recent Accesses"));
    // Every event was on Side B, so Side A's own report finds no rows.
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
    // The first drop of a unit that has no label places it without asking or informing.
    dropOnMap(*window, {unit, false, {}}, {50, 60});
    EXPECT_TRUE(site->notifier().asked.isEmpty());
    EXPECT_TRUE(site->notifier().informed.isEmpty()) << qPrintable(site->notifier().informed.join(QLatin1Char('\n')));
    dropOnMap(*window, {unit, false, {}}, {100, 120});
    // The second drop of the same unit asks to replace it. The notifier answers yes, so the one
    // label moves to the new point.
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

TEST_F(ConsoleWindowTest, AStatusChangedInTheDatabaseReachesTreeAndMapAtTheNextRefresh)
{
    carParkWithMainEntrance();
    auto window = open(site->context());
    EXPECT_EQ(window->liveTimer()->interval(), kLiveRefreshMs);
    EXPECT_TRUE(window->liveTimer()->isActive());
    const QString sideA = QStringLiteral("Standard Units/Main Entrance Side A");
    ASSERT_NE(labelOf(*window, QStringLiteral("Main Entrance Side A")), nullptr);
    EXPECT_EQ(nodeStatus(*window, sideA), UnitStatus::Active);

    // STATUS ERROR on controller 1 shows as Fault in the tree and in the label colour after the
    // next refresh.
    site->execute(site->prod(), QStringLiteral("update CONTROLLER_INFO set STATUS = ? where NUMBER = ?"), {QStringLiteral("ERROR"), 1});
    window->refreshLive();
    EXPECT_EQ(nodeStatus(*window, sideA), UnitStatus::Fault);
    EXPECT_EQ(labelColour(labelOf(*window, QStringLiteral("Main Entrance Side A"))), statusColour(UnitStatus::Fault));

    // A unit dragged while the drag still says green lands in the state the tree shows.
    PlacedUnit sideB = unitOfNode(*window, QStringLiteral("Standard Units/Main Entrance Side B"));
    EXPECT_EQ(sideB.status, UnitStatus::Fault);
    // The drag claims Active, but the dropped label must take the Fault status the tree shows.
    sideB.status = UnitStatus::Active;
    dropOnMap(*window, {sideB, false, {}}, {200, 100});
    ASSERT_NE(labelOf(*window, QStringLiteral("Main Entrance Side B")), nullptr);
    EXPECT_EQ(labelColour(labelOf(*window, QStringLiteral("Main Entrance Side B"))), statusColour(UnitStatus::Fault));

    // A controller row that vanished: not active, not the last colour seen.
    site->execute(site->prod(), QStringLiteral("update CONTROLLER_INFO set NUMBER = ? where NUMBER = ?"), {901, 1});
    window->refreshLive();
    site->execute(site->prod(), QStringLiteral("update CONTROLLER_INFO set NUMBER = ? where NUMBER = ?"), {1, 901});
    EXPECT_EQ(nodeStatus(*window, sideA), UnitStatus::Inactive);
    EXPECT_EQ(labelColour(labelOf(*window, QStringLiteral("Main Entrance Side A"))), statusColour(UnitStatus::Inactive));
    EXPECT_TRUE(site->notifier().informed.isEmpty()) << qPrintable(site->notifier().informed.join(QLatin1Char('\n')));
}

TEST_F(ConsoleWindowTest, ARestrictedUserSeesOwnUnitsAndCanChangeNothingOnThePlan)
{
    const QString carPark = carParkWithMainEntrance();
    // Side A is already on the Car Park at 40,50 and is refused to the clerk; Side B is placed by
    // the admin at 300,200 and stays visible to them.
    const qint64 refused = site->sideId(1, 1);
    const qint64 own = site->sideId(1, 2);
    {
        AccessConsole admin(site->context());
        ASSERT_TRUE(admin.floorPlans().place(UnitKind::Standard, own, carPark, 300, 200).ok());
    }
    site->restrictClerk({refused});
    const QString floorIni = site->settings().globalSystemDirectory() + QStringLiteral("access/floor.ini");
    // A snapshot of floor.ini, to show that none of the refused calls below wrote to it.
    const QByteArray floorBefore = fileBytes(floorIni);
    RecordingNotifier notifier;
    const auto clerk = site->logInClerk(notifier);
    auto window = open(*clerk);

    ASSERT_EQ(window->map()->labels().size(), 1u);
    const MapUnitLabel *label = window->map()->labels()[0];
    EXPECT_EQ(label->unit().caption, QStringLiteral("Main Entrance Side B"));
    EXPECT_FALSE(label->movable());
    EXPECT_TRUE(window->button(QStringLiteral("cmdAddArea"))->isHidden());
    EXPECT_TRUE(window->button(QStringLiteral("cmdRemoveArea"))->isHidden());
    EXPECT_FALSE(window->tree()->dragEnabled());
    EXPECT_FALSE(window->map()->canvas()->acceptDrops());
    EXPECT_TRUE(window->map()->hint()->isHidden());
    const auto menu = window->labelMenu(label->unit());
    const auto removeAction = menu->findChild<QAction *>(QStringLiteral("mnuRemove"));
    ASSERT_NE(removeAction, nullptr);
    EXPECT_FALSE(removeAction->isEnabled());

    // Every path reached anyway is refused before any question.
    const PlacedUnit ownUnit = label->unit();
    // Four direct calls, each refused with one message; the two dropped signals below add two
    // more, which gives the six messages checked below.
    window->addArea();
    window->removeArea();
    window->loadAreaImage();
    window->removeLabel(ownUnit);
    // The canvas takes no drag; a drop that arrived anyway is refused too.
    std::unique_ptr<QMimeData> mime(encodeUnitDrag({ownUnit, true, {0, 0}}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window->map()->canvas(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Emitting `dropped` by hand gets past acceptDrops, as a drop that arrived anyway would.
    emit window->map()->canvas()->dropped({ownUnit, true, {0, 0}}, {10, 10});
    emit window->map()->canvas()->dropped({unitOfNode(*window, QStringLiteral("Standard Units/Main Entrance Side B")), false, {}}, {20, 20});
    EXPECT_TRUE(notifier.asked.isEmpty()) << qPrintable(notifier.asked.join(QLatin1Char('\n')));
    EXPECT_EQ(notifier.informed, QStringList(6, kPlansNotForUser));
    EXPECT_EQ(fileBytes(floorIni), floorBefore);
    EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select IX from INSTALLED_CLOCKS where ICLOCKID = ?"), {own}).toInt(), 300);
    // The refused side, which the clerk cannot see, keeps its area.
    EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select ALEVEL from INSTALLED_CLOCKS where ICLOCKID = ?"), {refused}).toString(), carPark);
    ASSERT_EQ(window->map()->labels().size(), 1u);
    EXPECT_EQ(window->map()->labels()[0]->pos(), QPoint(300, 200));
}

TEST_F(ConsoleWindowTest, TheBannerShowsAnEmergencyRaisedElsewhereUntilItEndsAndTheDoorsAreNormal)
{
    auto window = open(site->context());
    EXPECT_TRUE(window->emergencyBanner()->isHidden());
    // The qoridctl arguments: a login for the shared site's config, then `door emergency`. The
    // commands run as another process, so the window sees their effect only at refreshLive.
    const QStringList door{QStringLiteral("--config-dir"),    site->settings().configDir(),    QStringLiteral("--user"), kTestAdmin,
                           QStringLiteral("--password-file"), site->testSite().passwordFile(), QStringLiteral("door"),   QStringLiteral("emergency")};
    ASSERT_EQ(runQoridctl(door + QStringList{QStringLiteral("force-open"), QStringLiteral("--all")}).exitCode, 0);
    window->refreshLive();
    EXPECT_FALSE(window->emergencyBanner()->isHidden());
    EXPECT_TRUE(window->emergencyBanner()->text().startsWith(QStringLiteral("Emergency in force. Forced open: Main Entrance")))
        << qPrintable(window->emergencyBanner()->text());

    // Ending the emergency while the doors are still forced open leaves the banner up.
    ASSERT_EQ(runQoridctl(door + QStringList{QStringLiteral("end")}).exitCode, 0);
    window->refreshLive();
    EXPECT_FALSE(window->emergencyBanner()->isHidden()); // the doors are still forced

    // Only once the doors are back to normal and the emergency is ended again does the banner
    // hide.
    ASSERT_EQ(runQoridctl(door + QStringList{QStringLiteral("normal"), QStringLiteral("--all")}).exitCode, 0);
    ASSERT_EQ(runQoridctl(door + QStringList{QStringLiteral("end")}).exitCode, 0);
    window->refreshLive();
    EXPECT_TRUE(window->emergencyBanner()->isHidden());
}
