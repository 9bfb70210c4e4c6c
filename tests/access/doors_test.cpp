// Door modes, the emergency door control and `qoridctl door emergency`, on
// every back end; the windows driven by clicks on the offscreen platform.

#include "accessconfigsupport.h"

#include "access/accessvalues.h"
#include "access/doormodes.h"
#include "access/emergencydoors.h"
#include "access/ui/doorcontrolwindow.h"
#include "access/ui/emergencybanner.h"
#include "access/ui/emergencydoorwindow.h"
#include "support/cliharness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::accesscfg;

namespace {

// Runs once per back end. SetUp empties the door-mode and emergency-marker tables and deletes
// Glbemer.ini, so every test starts with no modes and no marker, and with no side unticked.
class DoorsTest : public SharedConfigSiteTest {
protected:
    void SetUp() override
    {
        SharedConfigSiteTest::SetUp();
        // If the base SetUp failed an ASSERT, the site may not be usable, so nothing more is done.
        if (HasFatalFailure())
            return;
        for (const char *table : {"CLOCK_DOOR_MODES", "DOOR_EMER"})
            site->execute(prod(), QStringLiteral("delete from %1").arg(QLatin1String(table)));
        QFile::remove(site->settings().globalFile(QStringLiteral("Glbemer.ini")).resolvedPath());
    }

    AppContext &context() { return site->context(); }
    const Database &prod() const { return site->prod(); }
    QStringList rows(const QString &statement, const QVariantList &values = {}) const { return site->rows(prod(), statement, values); }

    // Controllers 12 "Gate" (sides 1 and 2), 14 "Dock" (side 1; side 2 not
    // installed) and 15 "Yard" (side 1).
    void addDoors() const
    {
        // After the sides are added, both override columns are set to 0 on every controller, so
        // overrides() starts as "N|0|0" for each one.
        site->addController(12, QStringLiteral("Gate"));
        site->addSide(9001, 12, 1, true, QStringLiteral("Gate In"));
        site->addSide(9002, 12, 2, true, QStringLiteral("Gate Out"));
        site->addController(14, QStringLiteral("Dock"));
        site->addSide(9003, 14, 1, true, QStringLiteral("Dock In"));
        site->addSide(9004, 14, 2, false, QStringLiteral("Dock Out"));
        site->addController(15, QStringLiteral("Yard"));
        site->addSide(9005, 15, 1, true, QStringLiteral("Yard In"));
        site->execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 0"));
    }

    // NUMBER|DOOR_OVERRIDE_MODE|DOOR_OVERRIDE_MODIFIED of every controller.
    QStringList overrides() const
    {
        // Each row is NUMBER|MODE|MODIFIED. The tests show MODE as 0 for Normal, 1 for Force Open
        // and 2 for Force Closed, and MODIFIED set to 1 by every override.
        return rows(QStringLiteral("select NUMBER, DOOR_OVERRIDE_MODE, DOOR_OVERRIDE_MODIFIED from CONTROLLER_INFO order by NUMBER"));
    }
    int markers() const { return site->scalarText(prod(), QStringLiteral("select count(*) from DOOR_EMER")).toInt(); }

    // Adds a Force Open mode on `controller` (12 by default) for `days`. The current rows are
    // loaded and passed in, so the overlap check sees what is stored. Returns no rows when the add
    // fails, after recording the error.
    std::vector<DoorModeRow> addMode(const QString &start, const QString &end, const QStringList &days, qint64 controller = 12)
    {
        const auto added = DoorModes(context()).add({controller, QTime::fromString(start, QStringLiteral("HH:mm")),
                                                     QTime::fromString(end, QStringLiteral("HH:mm")), QStringLiteral("Force Open"), days},
                                                    *DoorModes(context()).load());
        EXPECT_TRUE(added.ok()) << added.error().toStdString();
        return added ? added->rows : std::vector<DoorModeRow>{};
    }
};

// --- door modes ---------------------------------------------------------------

TEST(DoorModeChecks, TheDialogRefusesEmptyOrBackwardPeriodsAndMissingChoices)
{
    // Each case gives a new mode and the message expected from checkNewDoorMode, or nullopt when
    // it is accepted.
    const struct {
        QTime start;
        QTime end;
        std::optional<qint64> controller;
        QString type;
        std::optional<QString> message;
    } cases[] = {
        {QTime(9, 0), QTime(17, 0), 12, QStringLiteral("Normal"), std::nullopt},
        {QTime(22, 0), QTime(0, 0), 12, QStringLiteral("Force Open"), std::nullopt}, // up to midnight
        {QTime(17, 0), QTime(9, 0), 12, QStringLiteral("Normal"), kStartAfterEnd},
        {QTime(9, 0), QTime(9, 0), 12, QStringLiteral("Normal"), kStartAfterEnd},
        {QTime(9, 0), QTime(17, 0), std::nullopt, QStringLiteral("Normal"), kNoClock},
        {QTime(9, 0), QTime(17, 0), 12, QString(), kNoType},
    };
    for (const auto &c : cases) {
        // Every case names Monday, so a message can only come from the times, the controller or
        // the type.
        EXPECT_EQ(checkNewDoorMode({c.controller, c.start, c.end, c.type, {QStringLiteral("Monday")}}), c.message)
            << c.start.toString().toStdString() << "-" << c.end.toString().toStdString();
    }
}

// Each case sets row 0 of a two-row grid and checks whether row 1 (unit 12, 09:30-11:00, Monday)
// overlaps it.
TEST(DoorModeChecks, OverlapsAreFoundPerUnitAndDayIncludingEnclosedPeriods)
{
    const auto row = [](qint64 unit, const char *start, const char *end, const char *day) {
        return DoorModeRow{QStringLiteral("Gate"),  unit, 1, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromLatin1(day),
                           QStringLiteral("Normal")};
    };
    const struct {
        DoorModeRow other;
        bool overlaps;
    } cases[] = {
        {row(12, "08:00", "10:00", "Monday"), true},   // the Part's example: 09:30 lies inside
        {row(12, "10:00", "12:00", "monday"), true},   // touching bounds count, day in any case
        {row(12, "11:30", "12:00", "Monday"), false},  // later the same day
        {row(12, "10:00", "10:30", "Monday"), true},   // wholly inside the new period
        {row(12, "08:00", "10:00", "Tuesday"), false}, // another day
        {row(14, "08:00", "10:00", "Monday"), false},  // another unit
        {row(12, "xx", "10:00", "Monday"), false},     // unreadable times overlap nothing
    };
    for (const auto &c : cases) {
        const std::vector<DoorModeRow> grid{c.other, row(12, "09:30", "11:00", "Monday")};
        EXPECT_EQ(overlappingDay(grid, 1).has_value(), c.overlaps) << c.other.start.toStdString() << " " << c.other.weekDay.toStdString();
    }
    EXPECT_EQ(overlapMessage(QStringLiteral("Monday")), QStringLiteral("There is an overlap on Monday. No entry for that day will be saved."));
}

// A 22:00-00:00 mode on two days gives two rows. The end of 00:00 reads back as 24:00, and ITYPE
// is 1 for Force Open.
TEST_P(DoorsTest, AddingStoresOneRowPerDayWithMidnightAsTheEndOfTheDay)
{
    addDoors();
    const auto added = addMode(QStringLiteral("22:00"), QStringLiteral("00:00"), {QStringLiteral("Monday"), QStringLiteral("Friday")});
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].end, QStringLiteral("24:00"));
    const QStringList stored = rows(QStringLiteral("select ICLOCKID, ADAYOFWEEK, ITYPE, DSTART, DEND from CLOCK_DOOR_MODES order by IKEY"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("12|Monday|1|"))) << stored[0].toStdString();
    // DSTART and DEND are stored as date-times: DSTART as timeOfDay(22:00), DEND as endOfDay(),
    // which stands for the 24:00 end. Every IKEY must be a positive key.
    auto q = prod().query(SqlQuery(QStringLiteral("select DSTART, DEND, IKEY from CLOCK_DOOR_MODES")));
    ASSERT_TRUE(q.ok());
    while (q->next()) {
        EXPECT_EQ(q->value(0).toDateTime(), timeOfDay(QTime(22, 0)));
        EXPECT_EQ(q->value(1).toDateTime(), endOfDay());
        EXPECT_GT(q->value(2).toLongLong(), 0);
    }
    const auto loaded = DoorModes(context()).load();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 2u);
    // What load() returns equals what add() returned, so the stored form reads back into the same
    // row.
    EXPECT_EQ(loaded->at(0), added[0]);
}

TEST_P(DoorsTest, AnOverlappingDayIsLeftOutAndTheOthersAreAdded)
{
    addDoors();
    addMode(QStringLiteral("08:00"), QStringLiteral("10:00"), {QStringLiteral("Monday")});
    // Monday overlaps the stored 08:00-10:00 row and is dropped with a message; Tuesday is still
    // added, which leaves Monday (the old row) and Tuesday in the table.
    const auto added =
        DoorModes(context()).add({12, QTime(9, 30), QTime(11, 0), QStringLiteral("Normal"), {QStringLiteral("Monday"), QStringLiteral("Tuesday")}},
                                 *DoorModes(context()).load());
    ASSERT_TRUE(added.ok());
    ASSERT_EQ(added->rows.size(), 1u);
    EXPECT_EQ(added->rows[0].weekDay, QStringLiteral("Tuesday"));
    EXPECT_EQ(added->overlaps, QStringList{overlapMessage(QStringLiteral("Monday"))});
    EXPECT_EQ(rows(QStringLiteral("select ADAYOFWEEK from CLOCK_DOOR_MODES order by ADAYOFWEEK")),
              (QStringList{QStringLiteral("Monday"), QStringLiteral("Tuesday")}));
}

TEST_P(DoorsTest, SavingARowStoresItsCellsKeepsUnreadableTimesAndRefusesOverlaps)
{
    addDoors();
    addMode(QStringLiteral("08:00"), QStringLiteral("10:00"), {QStringLiteral("Monday")});
    addMode(QStringLiteral("12:00"), QStringLiteral("13:00"), {QStringLiteral("Monday")});
    std::vector<DoorModeRow> grid = *DoorModes(context()).load();
    ASSERT_EQ(grid.size(), 2u);

    // A typed end of 00:00, a start that is no time, another type.
    grid[1].start = QStringLiteral("half past");
    grid[1].end = QStringLiteral("00:00");
    grid[1].type = QStringLiteral("Force Closed");
    auto saved = DoorModes(context()).saveRow(grid, 1);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(saved->outcome, RowSaveOutcome::Saved);
    EXPECT_EQ(saved->row.start, QStringLiteral("12:00"));
    EXPECT_EQ(saved->row.end, QStringLiteral("24:00"));
    EXPECT_EQ(rows(QStringLiteral("select ITYPE from CLOCK_DOOR_MODES where IKEY = ?"), {grid[1].key}), QStringList{QStringLiteral("2")});

    // Moved to 09:30: overlaps the 08:00-10:00 row; nothing is stored.
    grid[1] = saved->row;
    grid[1].start = QStringLiteral("09:30");
    saved = DoorModes(context()).saveRow(grid, 1);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->outcome, RowSaveOutcome::Overlap);
    EXPECT_EQ(saved->message, overlapMessage(QStringLiteral("Monday")));
    // An overlap refuses the whole save, so the stored start is still 12:00.
    EXPECT_EQ(DoorModes(context()).load()->at(1).start, QStringLiteral("12:00"));

    // A row without a unit name is ignored.
    grid[1].unitName.clear();
    EXPECT_EQ(DoorModes(context()).saveRow(grid, 1)->outcome, RowSaveOutcome::Ignored);

    // Removing by IKEY leaves only the 12:00 row.
    ASSERT_TRUE(DoorModes(context()).remove(grid[0].key).ok());
    EXPECT_EQ(DoorModes(context()).load()->size(), 1u);
}

// --- emergency door control ----------------------------------------------------

TEST_P(DoorsTest, ForceOpenWithNothingAllowedRaisesTheMarkerOnly)
{
    addDoors();
    const EmergencyDoors doors(context());
    auto sides = doors.open();
    ASSERT_TRUE(sides.ok());
    // value() gives mutable access, so the ticks can be cleared in place.
    for (EmergencySide &side : sides.value())
        side.allowed = false;
    const QStringList before = overrides();
    // With every side unticked, no controller is driven, yet the marker is raised and an emergency
    // counts as in force.
    const auto set = doors.apply(*sides, DoorOverride::ForceOpen, EmergencyScope::AllowedSides);
    ASSERT_TRUE(set.ok());
    EXPECT_TRUE(set->empty());
    EXPECT_EQ(overrides(), before);
    EXPECT_EQ(markers(), 1);
    EXPECT_TRUE(*doors.emergencyInForce());
}

TEST_P(DoorsTest, ActionsDriveAllowedOrAllInstalledSidesAndEachAddsAMarker)
{
    addDoors();
    // Controller 77 does not exist. open() deletes this side from INSTALLED_CLOCKS, as the query
    // below shows.
    site->addSide(9009, 77, 1, true, QStringLiteral("Gone")); // its controller no longer exists
    const EmergencyDoors doors(context());
    auto sides = doors.open();
    ASSERT_TRUE(sides.ok());
    // Sorted by display name; the side that is not installed is left out and
    // the orphan side deleted.
    QStringList names;
    for (const EmergencySide &side : *sides)
        names << side.displayName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Dock In"), QStringLiteral("Gate In"), QStringLiteral("Gate Out"), QStringLiteral("Yard In")}));
    EXPECT_TRUE(rows(QStringLiteral("select ICLOCKID from INSTALLED_CLOCKS where CLOCK_NUMBER = 77")).isEmpty());

    // Index 0 is Dock In (controller 14) in the name order, so only Gate and Yard are forced
    // closed and 14 keeps 0|0.
    sides.value()[0].allowed = false; // Dock
    auto set = doors.apply(*sides, DoorOverride::ForceClosed, EmergencyScope::AllowedSides);
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(*set, (std::vector<qint64>{12, 15}));
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|2|1"), QStringLiteral("14|0|0"), QStringLiteral("15|2|1")}));

    // AllSides drives every installed side, ticked or not. The controllers come back in the order
    // of their first side in the list (Dock In, Gate In, Yard In), and 12 appears once although it
    // has two sides.
    set = doors.apply(*sides, DoorOverride::Normal, EmergencyScope::AllSides);
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(*set, (std::vector<qint64>{14, 12, 15}));
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|0|1"), QStringLiteral("14|0|1"), QStringLiteral("15|0|1")}));
    // Each apply added one marker, so there are two.
    EXPECT_EQ(markers(), 2);

    // End Emergency removes every marker; the modes stay.
    ASSERT_TRUE(doors.endEmergency().ok());
    EXPECT_EQ(markers(), 0);
    EXPECT_FALSE(*doors.emergencyInForce());
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|0|1"), QStringLiteral("14|0|1"), QStringLiteral("15|0|1")}));

    // The floor plan's override of one controller uses the same marker.
    ASSERT_TRUE(doors.applyToController(14, DoorOverride::ForceOpen).ok());
    EXPECT_EQ(overrides().at(1), QStringLiteral("14|1|1"));
    EXPECT_EQ(markers(), 1);
}

// Glbemer.ini keys are the controller number followed by the side number, so 121 is controller 12
// side 1 (Gate In, index 1 in name order).
TEST_P(DoorsTest, AllowedTicksAreKeptInGlbemerIniByControllerAndSide)
{
    addDoors();
    const EmergencyDoors doors(context());
    auto sides = doors.open();
    ASSERT_TRUE(sides.ok());
    sides.value()[1].allowed = false; // Gate In: controller 12 side 1
    ASSERT_TRUE(doors.saveAllowed(*sides).ok());
    const IniFile file = site->settings().globalFile(QStringLiteral("Glbemer.ini"));
    // The defaults are the opposite of the expected values, so each check proves the key was
    // written, not merely defaulted.
    EXPECT_FALSE(file.readBool(QStringLiteral("Door Control"), QStringLiteral("121"), true));
    EXPECT_TRUE(file.readBool(QStringLiteral("Door Control"), QStringLiteral("122"), false));
    const auto reopened = doors.open();
    ASSERT_TRUE(reopened.ok());
    EXPECT_FALSE(reopened->at(1).allowed);
    EXPECT_TRUE(reopened->at(2).allowed);
}

TEST_P(DoorsTest, QoridctlDoorEmergencyWritesWhatTheServiceObeys)
{
    addDoors();
    ASSERT_TRUE(
        site->settings().globalFile(QStringLiteral("Glbemer.ini")).writeBool(QStringLiteral("Door Control"), QStringLiteral("141"), false).ok());
    const QStringList login{QStringLiteral("--config-dir"),    site->configDir(),   QStringLiteral("--user"), kTestAdmin,
                            QStringLiteral("--password-file"), site->passwordFile()};

    CliRun run = runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("force-open")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), (QStringList{QStringLiteral("12"), QStringLiteral("15")}));
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|1|1"), QStringLiteral("14|0|0"), QStringLiteral("15|1|1")}));
    EXPECT_EQ(markers(), 1);

    // With --all, all three controllers are driven in side order, 14 first.
    run = runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("normal"), QStringLiteral("--all")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), (QStringList{QStringLiteral("14"), QStringLiteral("12"), QStringLiteral("15")}));

    run = runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("end")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.outLines().isEmpty());
    EXPECT_EQ(markers(), 0);

    // An unknown action and a missing action both exit with 2.
    EXPECT_EQ(runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("explode")}).exitCode, 2);
    EXPECT_EQ(runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency")}).exitCode, 2);

    // A restricted user is refused with a clear line, and nothing changes.
    ASSERT_TRUE(site->settings().globalFile(QStringLiteral("wsres.ini")).writeBool(QStringLiteral("ADMIN"), QStringLiteral("Res"), true).ok());
    run = runQoridctl(login
                      + QStringList{QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("force-closed"), QStringLiteral("--all")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("restricted user"))) << run.err.toStdString();
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|0|1"), QStringLiteral("14|0|1"), QStringLiteral("15|0|1")}));
    EXPECT_EQ(markers(), 0);
}

// --- the windows -----------------------------------------------------------------

void clickButton(const QWidget &window, const char *name)
{
    // ASSERT_NE here only returns from this helper; the test goes on with the failure recorded.
    auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Asks the style where a check indicator sits in the cell, and clicks its centre the way a user
// would tick the box.
void clickCheckBox(QTableWidget *grid, int row, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualItemRect(grid->item(row, column));
    // Without HasCheckIndicator in the option, the style is not asked to lay out a check box for
    // the cell.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

TEST_P(DoorsTest, TheEmergencyWindowForcesOpenByClicksAndEndsTheEmergency)
{
    addDoors();
    EmergencyDoorWindow window(context());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.endEmergencyButton()->isHidden());
    // Four rows: Dock Out is not installed and is left out.
    ASSERT_EQ(window.grid()->rowCount(), 4);

    // Untick every side, then Force Open: no controller, but the marker.
    for (int row = 0; row < 4; ++row)
        clickCheckBox(window.grid(), row, 0);
    const QStringList before = overrides();
    clickButton(window, "cmdForceOpen");
    EXPECT_EQ(overrides(), before);
    EXPECT_EQ(markers(), 1);
    EXPECT_FALSE(window.endEmergencyButton()->isHidden());

    // Tick Yard In again and force it closed.
    clickCheckBox(window.grid(), 3, 0);
    clickButton(window, "cmdForceClosed");
    EXPECT_EQ(overrides(), (QStringList{QStringLiteral("12|0|0"), QStringLiteral("14|0|0"), QStringLiteral("15|2|1")}));

    // The stub answers Leave, so the marker is removed but Yard stays forced closed.
    window.setStillForcedQuestion([](QWidget *, const QString &) { return StillForcedAnswer::Leave; });
    clickButton(window, "cmdEndEmergency");
    EXPECT_EQ(markers(), 0);
    EXPECT_TRUE(window.endEmergencyButton()->isHidden());
    EXPECT_EQ(overrides().at(2), QStringLiteral("15|2|1")); // left forced closed, as answered

    // Closing keeps the ticks.
    clickButton(window, "cmdExit");
    const IniFile file = site->settings().globalFile(QStringLiteral("Glbemer.ini"));
    EXPECT_FALSE(file.readBool(QStringLiteral("Door Control"), QStringLiteral("121"), true));
    EXPECT_TRUE(file.readBool(QStringLiteral("Door Control"), QStringLiteral("151"), false));
    EXPECT_TRUE(site->notifier().errors.isEmpty()) << site->notifier().errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DoorsTest, EndEmergencyWithDoorsStillForcedAsksAndDoesWhatWasAnswered)
{
    addDoors();
    // The question names controllers, not sides: Gate and Yard, because Dock In is unticked below.
    const QString question = QStringLiteral("2 doors are still forced open: Gate, Yard. Set them to Normal and end the emergency?");
    const struct {
        StillForcedAnswer answer;
        QStringList overrides;
        int markers;
        QString status;
    } cases[] = {
        {StillForcedAnswer::Cancel,
         {QStringLiteral("12|1|1"), QStringLiteral("14|0|0"), QStringLiteral("15|1|1")},
         1,
         QStringLiteral("Force Open sent to Gate, Yard.")},
        {StillForcedAnswer::Leave,
         {QStringLiteral("12|1|1"), QStringLiteral("14|0|0"), QStringLiteral("15|1|1")},
         0,
         QStringLiteral("The emergency has ended. 2 doors are still forced open: Gate, Yard.")},
        {StillForcedAnswer::SetNormal,
         {QStringLiteral("12|0|1"), QStringLiteral("14|0|0"), QStringLiteral("15|0|1")},
         0,
         QStringLiteral("The emergency has ended; every door is set to Normal.")},
    };
    for (const auto &c : cases) {
        // Each case starts with no overrides and no marker, in a new window.
        site->execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 0"));
        site->execute(prod(), QStringLiteral("delete from DOOR_EMER"));
        EmergencyDoorWindow window(context());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Unticking row 0 (Dock In) leaves Gate and Yard to be forced open, which makes the "2
        // doors" of the question.
        clickCheckBox(window.grid(), 0, 0); // Dock In is not allowed
        clickButton(window, "cmdForceOpen");
        QStringList asked;
        window.setStillForcedQuestion([&asked, answer = c.answer](QWidget *, const QString &text) {
            asked << text;
            return answer;
        });
        clickButton(window, "cmdEndEmergency");
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_EQ(overrides(), c.overrides) << int(c.answer);
        EXPECT_EQ(markers(), c.markers) << int(c.answer);
        // The End Emergency button is hidden exactly when no marker is left, so Cancel keeps it
        // shown.
        EXPECT_EQ(window.endEmergencyButton()->isHidden(), c.markers == 0) << int(c.answer);
        EXPECT_EQ(window.statusLabel()->text(), c.status);
    }
    // Nothing forced: no question.
    EmergencyDoorWindow window(context());
    bool asked = false;
    window.setStillForcedQuestion([&asked](QWidget *, const QString &) {
        asked = true;
        return StillForcedAnswer::Cancel;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // All Normal first, so no door is forced when End Emergency is pressed and no question is
    // asked.
    clickButton(window, "cmdAllNormal");
    clickButton(window, "cmdEndEmergency");
    EXPECT_FALSE(asked);
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("The emergency has ended."));
}

TEST_P(DoorsTest, TheEmergencyWindowAndBannerFollowWhatAnotherProcessDoes)
{
    addDoors();
    const QStringList login{QStringLiteral("--config-dir"),    site->configDir(),   QStringLiteral("--user"), kTestAdmin,
                            QStringLiteral("--password-file"), site->passwordFile()};
    const auto qoridctl = [&login](const QStringList &words) {
        return runQoridctl(login + QStringList{QStringLiteral("door"), QStringLiteral("emergency")} + words);
    };
    EmergencyDoorWindow window(context());
    // The banner is a child of the window and polls on its own timer.
    EmergencyBanner banner(context(), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both poll every kLiveRefreshMs; the test calls followDatabase and refresh directly instead
    // of waiting for the timers.
    EXPECT_EQ(window.followTimer()->interval(), kLiveRefreshMs);
    EXPECT_EQ(banner.timer()->interval(), kLiveRefreshMs);
    // Starts from a known state: every door normal and the emergency ended.
    clickButton(window, "cmdAllNormal");
    clickButton(window, "cmdEndEmergency");
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("The emergency has ended."));

    // --all forces Dock too, so all three controllers are named.
    ASSERT_EQ(qoridctl({QStringLiteral("force-open"), QStringLiteral("--all")}).exitCode, 0);
    window.followDatabase();
    banner.refresh();
    const QString forced = QStringLiteral("Emergency in force. Forced open: Gate, Dock, Yard.");
    EXPECT_FALSE(window.endEmergencyButton()->isHidden());
    EXPECT_EQ(window.stateLabel()->text(), forced);
    EXPECT_TRUE(window.statusLabel()->text().isEmpty()); // "has ended" no longer holds
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), forced);

    // Ending leaves the doors forced, and says so.
    CliRun run = qoridctl({QStringLiteral("end")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("The emergency has ended. 3 doors are still forced open: Gate, Dock, Yard."));
    EXPECT_TRUE(run.outLines().isEmpty());
    window.followDatabase();
    banner.refresh();
    EXPECT_TRUE(window.endEmergencyButton()->isHidden());
    // With no marker left but doors still forced, the banner stays up with a different text.
    EXPECT_EQ(banner.text(), QStringLiteral("Door override in force (no emergency marker). Forced open: Gate, Dock, Yard."));

    // Once the doors are normal again, ending prints nothing on stderr and the banner hides.
    ASSERT_EQ(qoridctl({QStringLiteral("normal"), QStringLiteral("--all")}).exitCode, 0);
    run = qoridctl({QStringLiteral("end")});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    window.followDatabase();
    banner.refresh();
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(window.stateLabel()->text(), QStringLiteral("No emergency is in force; every door is on normal."));
}

TEST_P(DoorsTest, TheFloorPlanOverrideAsksAppliesAndSaysSo)
{
    addDoors();
    // With the answer no, the question mentions Dock and nothing is applied: no marker.
    site->notifier().answer = false;
    overrideDoorFromFloorPlan(context(), nullptr, 14, DoorOverride::ForceOpen);
    EXPECT_EQ(markers(), 0);
    ASSERT_EQ(site->notifier().asked.size(), 1);
    EXPECT_TRUE(site->notifier().asked[0].contains(QStringLiteral("Dock")));

    site->notifier().answer = true;
    // With the answer yes, controller 14 is forced open with one marker, and a single message says
    // so.
    overrideDoorFromFloorPlan(context(), nullptr, 14, DoorOverride::ForceOpen);
    EXPECT_EQ(overrides().at(1), QStringLiteral("14|1|1"));
    EXPECT_EQ(markers(), 1);
    ASSERT_EQ(site->notifier().informed.size(), 1);

    // A restricted user is told, and nothing changes.
    ASSERT_TRUE(site->settings().globalFile(QStringLiteral("wsres.ini")).writeBool(QStringLiteral("ADMIN"), QStringLiteral("Res"), true).ok());
    overrideDoorFromFloorPlan(context(), nullptr, 12, DoorOverride::ForceOpen);
    EXPECT_EQ(overrides().at(0), QStringLiteral("12|0|0"));
    EXPECT_TRUE(site->notifier().informed.last().contains(QStringLiteral("restricted user")));
}

TEST_P(DoorsTest, TheDoorControlEditorAddsThroughTheDialogAndSavesWhenTheRowChanges)
{
    addDoors();
    // One Yard mode exists beforehand, so the grid starts with one row.
    addMode(QStringLiteral("06:00"), QStringLiteral("07:00"), {QStringLiteral("Monday")}, 15);
    DoorControlEditor editor(context());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_EQ(editor.grid()->rowCount(), 1);

    // The lambda fills in frmAddDoor once it opens: Gate, 08:00-10:00, Monday and Wednesday, then
    // OK. The clicks at 5,5 land on each check box near its left edge.
    ModalScript script({[](QWidget *modal) {
        ASSERT_EQ(modal->objectName(), QStringLiteral("frmAddDoor"));
        auto *unit = modal->findChild<QComboBox *>(QStringLiteral("cboUnit"));
        unit->setCurrentIndex(unit->findText(QStringLiteral("Gate")));
        modal->findChild<QTimeEdit *>(QStringLiteral("dtpStart"))->setTime(QTime(8, 0));
        modal->findChild<QTimeEdit *>(QStringLiteral("dtpEnd"))->setTime(QTime(10, 0));
        QTest::mouseClick(modal->findChild<QCheckBox *>(QStringLiteral("cbxMonday")), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(modal->findChild<QCheckBox *>(QStringLiteral("cbxWednesday")), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }});
    clickButton(editor, "cmdAdd");
    EXPECT_TRUE(script.finished());
    // The two new Gate rows join the Yard row, and two rows are stored for controller 12.
    ASSERT_EQ(editor.grid()->rowCount(), 3);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from CLOCK_DOOR_MODES where ICLOCKID = 12")), QStringList{QStringLiteral("2")});

    // Type a new end in the second row, then select another row: it is saved.
    editor.grid()->setCurrentCell(1, 2);
    editor.grid()->item(1, 2)->setText(QStringLiteral("11:15"));
    editor.grid()->setCurrentCell(0, 2);
    const qint64 key = editor.grid()->item(1, 6)->text().toLongLong();
    auto q = prod().query(SqlQuery(QStringLiteral("select DEND from CLOCK_DOOR_MODES where IKEY = ?"), {key}));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toDateTime(), timeOfDay(QTime(11, 15)));

    // Wednesday's row moved onto Monday overlaps: the message, and the row
    // shows what is stored again.
    editor.grid()->setCurrentCell(2, 3);
    editor.grid()->item(2, 3)->setText(QStringLiteral("Monday"));
    editor.grid()->setCurrentCell(0, 3);
    EXPECT_EQ(site->notifier().informed, QStringList{overlapMessage(QStringLiteral("Monday"))});
    EXPECT_EQ(editor.grid()->item(2, 3)->text(), QStringLiteral("Wednesday"));

    // Delete asks, then removes the row.
    editor.grid()->setCurrentCell(1, 0);
    clickButton(editor, "cmdDelete");
    EXPECT_EQ(site->notifier().asked, QStringList{QStringLiteral("Are you sure wish to delete this item?")});
    EXPECT_EQ(editor.grid()->rowCount(), 2);
    EXPECT_TRUE(rows(QStringLiteral("select IKEY from CLOCK_DOOR_MODES where IKEY = ?"), {key}).isEmpty());
    clickButton(editor, "cmdExit");
    EXPECT_TRUE(site->notifier().errors.isEmpty()) << site->notifier().errors.join(QLatin1Char('\n')).toStdString();
}

// One instantiation per available back end; each is named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, DoorsTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
