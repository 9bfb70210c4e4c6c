// The access console's logic on every back end: the tree and the per-user
// restriction, the reports over the controller service's rows, the areas
// and unit placements, the leavers' templates and the compilation trigger.

#include "consolesupport.h"

#include "access/accesscompiler.h"
#include "access/accessconsole.h"
#include "access/biometricpassword.h"
#include "support/cliharness.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::console;

namespace {

// Texts of one level of nodes, in order, so that whole branch lists compare at once.
QStringList texts(const std::vector<ConsoleNode> &nodes)
{
    QStringList list;
    for (const ConsoleNode &node : nodes)
        list << node.text;
    return list;
}

// Searches one level only, for an exact text match, and returns nullptr when none matches.
const ConsoleNode *findNode(const std::vector<ConsoleNode> &nodes, const QString &text)
{
    for (const ConsoleNode &node : nodes) {
        if (node.text == text)
            return &node;
    }
    return nullptr;
}

// Report scope for one side: the unit number, side id and side number, with false, the
// RecentAccesses function and the Standard kind.
ConsoleNodeRecord sideScope(int unit, qint64 id, int side) { return {unit, id, side, false, ConsoleFunction::RecentAccesses, UnitKind::Standard}; }
// A default record, passed wherever a report runs over every unit.
ConsoleNodeRecord allUnits() { return {}; }

// Runs once per back end. All tests of a back end share one site, which is reset before each test
// and released after the suite.
class ConsoleTest : public ::testing::TestWithParam<TestBackend> {
protected:
    static void TearDownTestSuite() { releaseSharedSites(); }

    void SetUp() override
    {
        site = &sharedSite(GetParam());
        ASSERT_TRUE(site->ok()) << qPrintable(site->error());
        // The site is shared, so it is reset before every test to keep rows added by earlier tests
        // out of this one.
        site->reset();
    }

    // Builds a new console on the site's context for each report and runs it without progress
    // output. By default it runs for today with at most 25 rows.
    Result<ReportTable> run(ConsoleFunction function, const ConsoleNodeRecord &scope, int maxRows = 25, const QDate &date = QDate::currentDate())
    {
        AccessConsole console(site->context());
        SilentProgress quiet;
        return console.runReport(function, scope, maxRows, date, quiet);
    }

    // Writes a small picture and returns its path.
    QString picture(const QString &name)
    {
        // Written into the fixture's temporary directory, which is removed with the fixture. A 40
        // by 30 white PNG is enough to count as a valid image.
        const QString path = files.filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    ConsoleSite *site = nullptr;
    QTemporaryDir files;
};

} // namespace

TEST_P(ConsoleTest, TreeHasTheBranchesAndFunctionsWithTheEmergencyReportLast)
{
    AccessConsole console(site->context());
    const auto tree = console.tree();
    // The administrator sees every branch in this order, with the emergency report last.
    ASSERT_TRUE(tree) << qPrintable(tree.error());
    EXPECT_EQ(texts(*tree),
              (QStringList{QStringLiteral("Standard Units"), QStringLiteral("Biometric Units"), QStringLiteral("Reports"),
                           QStringLiteral("Unit Configuration"), QStringLiteral("Door Control"), QStringLiteral("Employee Access"),
                           QStringLiteral("Emergency Door Control"), QStringLiteral("Biometric Units Configuration"),
                           QStringLiteral("Biometric & Proxy Card Management"), QStringLiteral("Full Access Breakdown Report"),
                           QStringLiteral("View Emergency Report")}));
    const ConsoleNode *standard = findNode(*tree, QStringLiteral("Standard Units"));
    // Goods Yard Gate side B is not installed: 2 + 1 + 6 sides.
    ASSERT_EQ(standard->children.size(), 9u);
    EXPECT_EQ(standard->children[0].text, QStringLiteral("Main Entrance Side A"));
    EXPECT_EQ(standard->children[0].status, UnitStatus::Active);
    // Each standard side offers the same three report functions.
    EXPECT_EQ(texts(standard->children[0].children),
              (QStringList{QStringLiteral("List of Recent Accesses"), QStringLiteral("List of People with Access"),
                           QStringLiteral("List of Failed Entry Attempts")}));
    const ConsoleNode *biometric = findNode(*tree, QStringLiteral("Biometric Units"));
    // The two fingerprint units, then the demo's terminal.
    ASSERT_EQ(biometric->children.size(), 3u);
    EXPECT_EQ(biometric->children[0].record.kind, UnitKind::Fingerprint);
    // Biometric units offer two functions each.
    EXPECT_EQ(biometric->children[0].children.size(), 2u);
    EXPECT_EQ(biometric->children[2].record.kind, UnitKind::Terminal);
    EXPECT_EQ(biometric->children[2].children.size(), 2u);
    // The Reports branch holds seven functions.
    EXPECT_EQ(findNode(*tree, QStringLiteral("Reports"))->children.size(), 7u);
}

TEST_P(ConsoleTest, StatusColoursFollowTheControllerRow)
{
    // A false first argument, or 0 as the second, gives Inactive whatever the text. With both set,
    // "ok" gives Active and "error" gives Fault.
    EXPECT_EQ(standardStatus(false, 1, {}), UnitStatus::Inactive);
    EXPECT_EQ(standardStatus(true, 0, QStringLiteral("OK")), UnitStatus::Inactive);
    EXPECT_EQ(standardStatus(true, 1, QStringLiteral("ok")), UnitStatus::Active);
    EXPECT_EQ(standardStatus(true, 1, QStringLiteral("error")), UnitStatus::Fault);
    EXPECT_EQ(statusColour(UnitStatus::Fault), QColor(255, 119, 119));
    EXPECT_EQ(statusColour(UnitStatus::Inactive), QColor(Qt::yellow));
}

TEST_P(ConsoleTest, RestrictedUserSeesOwnSidesOnlyAndIsRefusedEverythingElse)
{
    const IniFile wsres = site->settings().globalFile(QStringLiteral("wsres.ini"));
    const qint64 hidden = site->sideId(1, 1);
    const qint64 shown = site->sideId(1, 2);
    // Marks the clerk restricted, then hides side 1 of unit 1 under a key made of that side's id.
    ASSERT_TRUE(wsres.writeString(kClerkSecurityCode, QStringLiteral("Res"), QStringLiteral("1")).ok());
    ASSERT_TRUE(wsres.writeString(QString::number(hidden) + QStringLiteral("R1"), kClerkSecurityCode, QStringLiteral("N")).ok());
    RecordingNotifier notifier;
    const auto clerk = site->logInClerk(notifier);
    AccessConsole console(*clerk);
    ASSERT_TRUE(console.rights().restricted());
    const auto tree = console.tree();
    ASSERT_TRUE(tree);
    // The restricted tree keeps only the two unit branches and the emergency report. Standard
    // Units loses the hidden side, leaving eight sides that start with side B.
    EXPECT_EQ(texts(*tree),
              (QStringList{QStringLiteral("Standard Units"), QStringLiteral("Biometric Units"), QStringLiteral("View Emergency Report")}));
    const ConsoleNode *standard = findNode(*tree, QStringLiteral("Standard Units"));
    ASSERT_EQ(standard->children.size(), 8u);
    EXPECT_EQ(standard->children[0].text, QStringLiteral("Main Entrance Side B"));

    // Whatever path leads there: only the own sides' reports and the emergency report.
    const ConsoleRights &rights = console.rights();
    // Allowed: an own side, the emergency report and a fingerprint unit. Refused: the hidden side,
    // and each listed function over all units, with kNotAllowedForUser.
    EXPECT_TRUE(rights.allows(ConsoleFunction::RecentAccesses, sideScope(1, shown, 2)).ok());
    EXPECT_TRUE(rights.allows(ConsoleFunction::ViewEmergencyReport, allUnits()).ok());
    EXPECT_TRUE(rights.allows(ConsoleFunction::PeopleWithAccess, {20001, 20001, -1, true, std::nullopt, UnitKind::Fingerprint}).ok());
    EXPECT_FALSE(rights.allows(ConsoleFunction::RecentAccesses, sideScope(1, hidden, 1)).ok());
    for (ConsoleFunction refused :
         {ConsoleFunction::RecentAccesses, ConsoleFunction::CurrentLocations, ConsoleFunction::EmployeeAccess, ConsoleFunction::TimeRules,
          ConsoleFunction::InstalledUnits, ConsoleFunction::DoorControl, ConsoleFunction::EmergencyDoorControl,
          ConsoleFunction::BiometricUnitsConfiguration, ConsoleFunction::FullAccessBreakdown, ConsoleFunction::ClockingsNoAccessFirst})
        EXPECT_EQ(rights.allows(refused, allUnits()).error(), kNotAllowedForUser) << int(refused);
    SilentProgress quiet;
    // runReport applies the same rights, so a function missing from the tree cannot be run either.
    const auto refusedReport = console.runReport(ConsoleFunction::CurrentLocations, allUnits(), 25, QDate::currentDate(), quiet);
    EXPECT_FALSE(refusedReport.ok());
}

TEST_P(ConsoleTest, RecentAccessesShowAtMostNRowsThenDropUnknownPeopleAndUnits)
{
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(7, 0));
    // Thirty events on Main Entrance side A, newest first in the report; two
    // of the newest 25 are of an unknown card-holder or unit.
    for (int i = 0; i < 30; ++i)
        site->addEvent(QStringLiteral("1001"), 1, 1, start.addSecs(60 * i), i % 2 == 0);
    site->addEvent(QStringLiteral("9999"), 1, 1, start.addSecs(60 * 40));
    site->addEvent(QStringLiteral("1002"), 77, 1, start.addSecs(60 * 41));
    const qint64 sideA = site->sideId(1, 1);

    // The 25 newest events over all units include both unknown ones. They are dropped after the
    // limit is applied, leaving 23.
    const auto all = run(ConsoleFunction::RecentAccesses, allUnits(), 25);
    ASSERT_TRUE(all) << qPrintable(all.error());
    EXPECT_EQ(all->rows.size(), 23u);
    // On side A the unit 77 event is outside the scope, so the 25 newest are the 9999 event and 24
    // of card 1001. Dropping 9999 leaves 24.
    const auto unit = run(ConsoleFunction::RecentAccesses, sideScope(1, sideA, 1), 25);
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->rows.size(), 24u); // the unknown unit's event is not on side A
    // The newest known row is card 1001 at minute 29, 07:29. The card number prints without
    // leading zeros.
    EXPECT_EQ(unit->rows[0],
              (QStringList{QStringLiteral("1001"), QStringLiteral("Margaret"), QStringLiteral("Hughes"), QStringLiteral("Main Entrance Side A"),
                           start.addSecs(60 * 29).date().toString(QStringLiteral("dd/MM/yyyy ")) + QStringLiteral("07:29"), QStringLiteral("No"),
                           QStringLiteral("No")}));
    // A limit of 5 takes the 9999 event and four others, and dropping 9999 leaves 4.
    const auto few = run(ConsoleFunction::RecentAccesses, sideScope(1, sideA, 1), 5);
    EXPECT_EQ(few->rows.size(), 4u);
    // The thirty 1001 events alternate, so 15 fall on the failed side. This report also shows a
    // record count.
    const auto failed = run(ConsoleFunction::FailedAttempts, sideScope(1, sideA, 1), 100);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->rows.size(), 15u);
    EXPECT_TRUE(failed->recordCountShown);
}

TEST_P(ConsoleTest, PeopleWithAccessNameTheSideOrControllerAndTheType)
{
    const QString insert = QStringLiteral(
        "insert into CONTROLLER_EMP_ACCESS_INFO (EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, ACCESS_USER, TIME_USER) values (?, ?, ?, ?, ?)");
    // Card numbers are stored padded, "00001001", but are reported as "1001".
    site->execute(site->prod(), insert, {QStringLiteral("00001001"), 1, QStringLiteral("1"), 1, 1});
    site->execute(site->prod(), insert, {QStringLiteral("00001002"), 1, QStringLiteral("0"), 0, 1});
    site->execute(site->prod(), insert, {QStringLiteral("00001003"), 1, QStringLiteral("1"), 2, 2});
    const auto report = run(ConsoleFunction::PeopleWithAccess, sideScope(1, site->sideId(1, 1), 1));
    ASSERT_TRUE(report) << qPrintable(report.error());
    EXPECT_FALSE(report->recordCountShown);
    ASSERT_EQ(report->rows.size(), 3u);
    // Rights "1" with both flags 1 name side A and read "Access & Time Only". Rights "0" with
    // access 0 leaves the type empty, and flags of 2 name the controller instead of a side and
    // read "Time Only".
    EXPECT_EQ(report->rows[0],
              (QStringList{QStringLiteral("1001"), QStringLiteral("Margaret"), QStringLiteral("Hughes"), QStringLiteral("Main Entrance Side A"),
                           QStringLiteral("Access & Time Only")}));
    EXPECT_EQ(report->rows[1].value(4), QString());
    EXPECT_EQ(report->rows[2].value(3), QStringLiteral("Main Entrance"));
    EXPECT_EQ(report->rows[2].value(4), QStringLiteral("Time Only"));
    // The fingerprint units' access rows of the demo site.
    const auto fingerprint = run(ConsoleFunction::PeopleWithAccess, {20001, 20001, -1, true, std::nullopt, UnitKind::Fingerprint});
    ASSERT_TRUE(fingerprint) << qPrintable(fingerprint.error());
    EXPECT_FALSE(fingerprint->rows.empty());
    EXPECT_EQ(fingerprint->rows[0].value(3), QStringLiteral("Main Gate"));
}

TEST_P(ConsoleTest, CurrentLocationsListFutureLeaversWithInOrOut)
{
    const QDateTime recent(QDate::currentDate().addDays(-2), QTime(9, 15));
    // Card 1003 passes twice, the later pass an hour after on unit 2, so its location is that
    // later unit.
    site->addEvent(QStringLiteral("1003"), 1, 1, recent);
    site->addEvent(QStringLiteral("1003"), 2, 1, recent.addSecs(3600));
    site->addEvent(QStringLiteral("1004"), 1, 2, recent);
    site->addEvent(QStringLiteral("1021"), 1, 1, recent);              // left in 2024
    site->addEvent(QStringLiteral("1005"), 1, 1, recent.addDays(-20)); // too old
    // A leaving date 30 days ahead keeps 1003 listed as a future leaver.
    site->execute(site->cardHolders(), QStringLiteral("update master set dateofleaving = ? where staffno = ?"),
                  {QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)), QStringLiteral("1003")});
    // A presence of "out" makes 1004 read Out. 1003's presence at Main Entrance reads In.
    site->addPresence(QStringLiteral("1004"), QStringLiteral("out"), 1);
    site->addPresence(QStringLiteral("1003"), QStringLiteral("Main Entrance"), 2);
    const auto report = run(ConsoleFunction::CurrentLocations, allUnits());
    // The leaving date is cleared before any ASSERT can return early, so later tests on the shared
    // site do not see it.
    site->execute(site->cardHolders(), QStringLiteral("update master set dateofleaving = null where staffno = ?"), {QStringLiteral("1003")});
    ASSERT_TRUE(report) << qPrintable(report.error());
    ASSERT_EQ(report->rows.size(), 2u);
    EXPECT_EQ(report->rows[0].value(0), QStringLiteral("1003"));
    EXPECT_EQ(report->rows[0].value(5), QStringLiteral("Goods Yard Gate Side A")); // the latest event
    EXPECT_EQ(report->rows[0].value(9), QStringLiteral("In"));
    EXPECT_EQ(report->rows[1].value(0), QStringLiteral("1004"));
    EXPECT_EQ(report->rows[1].value(9), QStringLiteral("Out"));
    EXPECT_EQ(report->columns.size(), 10u);
}

TEST_P(ConsoleTest, ActiveAccessAndNoRecentAccessUseTheFirstCardsTemplate)
{
    const auto active = run(ConsoleFunction::ActiveAccess, allUnits());
    ASSERT_TRUE(active) << qPrintable(active.error());
    // 1020 has no card; 1021 and 1022 have left.
    EXPECT_EQ(active->rows.size(), 19u);
    // The cut-off is a week ago. 1001 passed after it, 1002 three days before it, and 1003 was
    // only refused.
    const QDate since = QDate::currentDate().addDays(-7);
    site->addEvent(QStringLiteral("1001"), 1, 1, QDateTime(since.addDays(1), QTime(8, 0)));
    site->addEvent(QStringLiteral("1002"), 1, 1, QDateTime(since.addDays(-3), QTime(8, 0)));
    site->addEvent(QStringLiteral("1003"), 1, 1, QDateTime(since.addDays(2), QTime(8, 0)), false, false); // refused: not an access
    const auto quiet = run(ConsoleFunction::ActiveNoRecentAccess, allUnits(), 25, since);
    ASSERT_TRUE(quiet) << qPrintable(quiet.error());
    // Only 1001 drops out of the 19, leaving 18. 1002 shows the date of its last pass, before the
    // cut-off.
    EXPECT_EQ(quiet->rows.size(), 18u);
    const auto row1002 =
        std::find_if(quiet->rows.begin(), quiet->rows.end(), [](const QStringList &r) { return r.value(0) == QLatin1String("1002"); });
    ASSERT_NE(row1002, quiet->rows.end());
    EXPECT_EQ(row1002->value(5), since.addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
    // The date is kept for the next time.
    AccessConsole console(site->context());
    // A new console on the same context reads the date back, so it is stored outside the console
    // object.
    EXPECT_EQ(console.reports().processDate(), since);
}

TEST_P(ConsoleTest, ClockingsWithoutAccessFirstNeedAccessUnits)
{
    const QDate day = QDate::currentDate().addDays(-1);
    // While no report unit is marked as an access unit, the report returns the kNoAccessUnits
    // message and no rows.
    const auto none = run(ConsoleFunction::ClockingsNoAccessFirst, allUnits(), 25, day);
    ASSERT_TRUE(none) << qPrintable(none.error());
    EXPECT_EQ(none->message, kNoAccessUnits);
    EXPECT_TRUE(none->rows.empty());

    AccessConsole console(site->context());
    auto units = console.reports().reportUnits();
    ASSERT_TRUE(units);
    ASSERT_EQ(units->size(), 3u);
    units->at(0).accessUnit = true; // Main Entrance
    // Saves the flag, so later consoles and the report below see Main Entrance as an access unit.
    ASSERT_TRUE(console.reports().setReportUnits(*units).ok());
    // 1001 passes Main Entrance at 07:55 before clocking at 08:05, so it is not listed. 1004
    // clocks twice on unit 2 with no pass, and only its first clocking, 06:50, is shown.
    site->addEvent(QStringLiteral("1001"), 1, 1, QDateTime(day, QTime(7, 55)));
    site->addEvent(QStringLiteral("1001"), 2, 1, QDateTime(day, QTime(8, 5)), true, true);
    site->addEvent(QStringLiteral("1004"), 2, 1, QDateTime(day, QTime(6, 50)), true, true);
    site->addEvent(QStringLiteral("1004"), 2, 1, QDateTime(day, QTime(12, 0)), true, true);
    site->addEvent(QStringLiteral("1022"), 3, 1, QDateTime(day, QTime(9, 0)), true, true); // a leaver is listed too
    const auto report = run(ConsoleFunction::ClockingsNoAccessFirst, allUnits(), 25, day);
    ASSERT_TRUE(report) << qPrintable(report.error());
    ASSERT_EQ(report->rows.size(), 2u);
    EXPECT_EQ(report->rows[0].value(0), QStringLiteral("1004"));
    EXPECT_EQ(report->rows[0].value(5),
              QStringLiteral("Clocked without access at ") + day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 06:50:00"));
    // Column 6 names the unit where the clocking happened.
    EXPECT_EQ(report->rows[0].value(6), QStringLiteral("Goods Yard Gate"));
    EXPECT_EQ(report->rows[1].value(0), QStringLiteral("1022"));
}

TEST_P(ConsoleTest, EveryReportRunsOverEmptyTables)
{
    // Runs on the reset site. PeopleWithAccess and ActiveNoRecentAccess are not checked for rows;
    // every report must still return its columns.
    for (ConsoleFunction function :
         {ConsoleFunction::RecentAccesses, ConsoleFunction::PeopleWithAccess, ConsoleFunction::FailedAttempts, ConsoleFunction::CurrentLocations,
          ConsoleFunction::ActiveNoRecentAccess, ConsoleFunction::FullAccessBreakdown}) {
        const auto report = run(function, allUnits());
        ASSERT_TRUE(report) << int(function) << ": " << qPrintable(report.error());
        if (function != ConsoleFunction::PeopleWithAccess && function != ConsoleFunction::ActiveNoRecentAccess) {
            EXPECT_TRUE(report->rows.empty()) << int(function);
        }
        EXPECT_FALSE(report->columns.empty());
    }
}

TEST_P(ConsoleTest, FullAccessBreakdownListsTheCompiledWindowsOfActiveCards)
{
    // Compiles first, so the breakdown has windows to list.
    AccessCompiler compiler(site->prod());
    SilentProgress quiet;
    ASSERT_TRUE(compiler.compile(quiet).done());
    const auto report = run(ConsoleFunction::FullAccessBreakdown, allUnits());
    ASSERT_TRUE(report) << qPrintable(report.error());
    ASSERT_FALSE(report->rows.empty());
    const QStringList &first = report->rows.front();
    // First row: an 8-character card number, forenames and unit name filled, and a time containing
    // ":" in column 10.
    EXPECT_EQ(first.value(0).size(), 8);
    EXPECT_FALSE(first.value(2).isEmpty()); // forenames
    EXPECT_FALSE(first.value(6).isEmpty()); // unit name
    EXPECT_TRUE(first.value(10).contains(QLatin1Char(':')));
    // Leaver 1021 gets no row.
    const auto leaver =
        std::find_if(report->rows.begin(), report->rows.end(), [](const QStringList &r) { return r.value(1) == QLatin1String("1021"); });
    EXPECT_EQ(leaver, report->rows.end());
    // Within a card and unit the days run Monday to Sunday, not alphabetically.
    for (std::size_t r = 1; r < report->rows.size(); ++r) {
        const QStringList &before = report->rows[r - 1];
        const QStringList &row = report->rows[r];
        // Only neighbouring rows with the same values in columns 0, 5 and 7 are compared for day
        // order.
        if (before.value(0) == row.value(0) && before.value(5) == row.value(5) && before.value(7) == row.value(7)) {
            EXPECT_LE(weekDayOrder(before.value(8)), weekDayOrder(row.value(8)))
                << qPrintable(before.join(u'|') + QStringLiteral(" / ") + row.join(u'|'));
        }
    }
}

TEST(ReportLayout, DaysRunMondayToSundayAndColumnsFillThePage)
{
    QStringList days{QStringLiteral("FRIDAY"), QStringLiteral("monday"), QStringLiteral("Sunday"),
                     QStringLiteral("ALL"),    QStringLiteral("odd"),    QStringLiteral("WEDNESDAY")};
    // weekDayOrder ignores case, puts ALL before Monday and unknown text last. stable_sort keeps
    // equal keys in their input order.
    std::stable_sort(days.begin(), days.end(), [](const QString &a, const QString &b) { return weekDayOrder(a) < weekDayOrder(b); });
    EXPECT_EQ(days,
              (QStringList{QStringLiteral("ALL"), QStringLiteral("monday"), QStringLiteral("WEDNESDAY"), QStringLiteral("FRIDAY"),
                           QStringLiteral("Sunday"), QStringLiteral("odd")}));

    const struct {
        std::vector<int> natural;
        int available;
        std::vector<int> fitted;
    } cases[] = {
        {{100, 300}, 800, {200, 600}}, // a narrow report spreads over the page
        {{300, 500}, 400, {150, 250}}, // a wide one is narrowed
        {{10, 10, 10}, 100, {33, 33, 34}},
        {{}, 500, {}},
    };
    // Natural widths are scaled to the available width. 100 and 300 into 800 double to 200 and
    // 600, and 300 and 500 into 400 halve to 150 and 250. Three 10s into 100 give 33, 33 and 34,
    // the last column taking the remainder, and no columns give none.
    for (const auto &c : cases)
        EXPECT_EQ(fitColumnWidths(c.natural, c.available), c.fitted);

    const QDateTime printed(QDate(2026, 12, 13), QTime(21, 5));
    // A named side appears in the heading, otherwise "All units". CurrentLocations adds the span
    // from 29/11 to the print day 13/12, and ClockingsNoAccessFirst adds its single date.
    EXPECT_EQ(reportHeading(ConsoleFunction::RecentAccesses, QStringLiteral("List of Recent Accesses"), QStringLiteral("Main Entrance Side A"), {},
                            printed),
              QStringLiteral("List of Recent Accesses - Main Entrance Side A - printed 13/12/2026 21:05"));
    EXPECT_EQ(reportHeading(ConsoleFunction::CurrentLocations, QStringLiteral("Current Locations"), {}, {}, printed),
              QStringLiteral("Current Locations - All units - 29/11/2026 to 13/12/2026 - printed 13/12/2026 21:05"));
    EXPECT_EQ(reportHeading(ConsoleFunction::ClockingsNoAccessFirst, QStringLiteral("List of Clockings - No Access First"), {}, QDate(2026, 12, 1),
                            printed),
              QStringLiteral("List of Clockings - No Access First - All units - on 01/12/2026 - printed 13/12/2026 21:05"));
    const auto window = [](qint64 unit, const char *day, const char *start) {
        return ExplainedWindow{unit,
                               QStringLiteral("1"),
                               QString::fromLatin1(day),
                               QStringLiteral("FALSE"),
                               QString::fromLatin1(start),
                               QStringLiteral("17:00"),
                               QStringLiteral("FALSE")};
    };
    // Sorted by unit, then by weekday from Monday, then by start time, so unit 1 on Monday at
    // 08:00 and 13:00 comes before its Friday and Sunday, and unit 2 comes last.
    const auto sorted = windowsByWeek({window(2, "MONDAY", "09:00"), window(1, "SUNDAY", "09:00"), window(1, "FRIDAY", "09:00"),
                                       window(1, "MONDAY", "13:00"), window(1, "MONDAY", "08:00")});
    QStringList order;
    for (const ExplainedWindow &w : sorted)
        order << QString::number(w.unit) + QLatin1Char(' ') + w.day + QLatin1Char(' ') + w.start;
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("1 MONDAY 08:00"), QStringLiteral("1 MONDAY 13:00"), QStringLiteral("1 FRIDAY 09:00"),
                           QStringLiteral("1 SUNDAY 09:00"), QStringLiteral("2 MONDAY 09:00")}));
    // Singular only for 1.
    EXPECT_EQ(rowCountText(1), QStringLiteral("1 row"));
    EXPECT_EQ(rowCountText(12), QStringLiteral("12 rows"));
}

TEST_P(ConsoleTest, AreaPicturesStayInTheAccessFolderWhateverTheAreaName)
{
    AccessConsole console(site->context());
    const FloorPlans &plans = console.floorPlans();
    // The name has quotes, slashes, backslashes and ".." to test that none of them leads out of
    // the plans folder.
    const QString area = QStringLiteral("Bob's \"Lab\"/../..\\up");
    ASSERT_TRUE(plans.addArea(area, picture(QStringLiteral("plan.png"))).ok());
    EXPECT_TRUE(plans.areas().contains(area));
    // Area names collide without regard to case, and a name with brackets is refused.
    EXPECT_EQ(plans.checkNewArea(area.toUpper()).error(), kAreaNameInUse);
    EXPECT_FALSE(plans.checkNewArea(QStringLiteral("Wing [B]")).ok());
    // The same file again: its name is taken.
    EXPECT_EQ(plans.addArea(QStringLiteral("Second"), picture(QStringLiteral("plan.png"))).error(), kImageNameInUse);
    // A new picture of the same name gets the area's name, made safe.
    ASSERT_TRUE(plans.setAreaImage(area, picture(QStringLiteral("plan.png"))).ok());
    const auto image = plans.imagePath(area);
    ASSERT_TRUE(image);
    EXPECT_EQ(QFileInfo(*image).absoluteDir().canonicalPath(), QDir(plans.folder()).canonicalPath());
    // Each quote, slash and backslash becomes "_" and a 0 comes before the extension, so the
    // stored file stays inside the folder.
    EXPECT_EQ(QFileInfo(*image).fileName(), QStringLiteral("Bob's _Lab__.._.._up0.png"));
    // A hand-edited floor.ini cannot lead outside either.
    ASSERT_TRUE(site->settings()
                    .globalFile(QStringLiteral("access/floor.ini"))
                    .writeString(area, QStringLiteral("image"), QStringLiteral("../../QorID.Ini"))
                    .ok());
    // A stored path that leaves the folder yields no image path at all.
    EXPECT_FALSE(plans.imagePath(area).has_value());

    // Not a picture: refused, nothing copied.
    QFile text(files.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    // A .jpg that does not hold an image is refused before anything is copied or recorded.
    EXPECT_FALSE(plans.addArea(QStringLiteral("Third"), text.fileName()).ok());
    EXPECT_FALSE(QFile::exists(plans.folder() + QStringLiteral("notes.jpg")));
    EXPECT_FALSE(plans.areas().contains(QStringLiteral("Third")));
}

TEST_P(ConsoleTest, UnitsArePlacedOnceAndMovedBetweenAreas)
{
    AccessConsole console(site->context());
    const FloorPlans &plans = console.floorPlans();
    const qint64 side = site->sideId(1, 1);
    const QString quoted = QStringLiteral("O'Brien's \"yard\"");
    // Placing the same side twice moves its label, so there is one entry at x 30 rather than two.
    ASSERT_TRUE(plans.place(UnitKind::Standard, side, quoted, 10, 20).ok());
    ASSERT_TRUE(plans.place(UnitKind::Standard, side, quoted, 30, 40).ok()); // dropped twice
    auto units = plans.unitsOn(quoted);
    ASSERT_TRUE(units) << qPrintable(units.error());
    ASSERT_EQ(units->size(), 1u);
    EXPECT_EQ(units->at(0).x, 30);
    EXPECT_EQ(units->at(0).caption, QStringLiteral("Main Entrance Side A"));
    EXPECT_EQ(units->at(0).kindText(), QStringLiteral("Standard"));
    ASSERT_TRUE(plans.place(UnitKind::Fingerprint, 20001, quoted.toUpper(), 5, 6).ok());
    // The upper-cased area name finds the same area.
    EXPECT_EQ(plans.unitsOn(quoted)->size(), 2u); // areas match without case
    // Placing on another area moves the side off the first one.
    ASSERT_TRUE(plans.place(UnitKind::Standard, side, QStringLiteral("Roof"), 1, 2).ok());
    EXPECT_EQ(*plans.areaOf(UnitKind::Standard, side), QStringLiteral("Roof"));
    EXPECT_EQ(plans.unitsOn(quoted)->size(), 1u);
    // unplace leaves the unit with an empty area.
    ASSERT_TRUE(plans.unplace(UnitKind::Fingerprint, 20001).ok());
    EXPECT_TRUE(plans.areaOf(UnitKind::Fingerprint, 20001)->isEmpty());
}

TEST_P(ConsoleTest, RestrictedUserSeesOwnUnitsOnThePlanAndChangesNothingOnIt)
{
    const qint64 refusedSide = site->sideId(1, 1);
    const qint64 ownSide = site->sideId(1, 2);
    const QString carPark = QStringLiteral("Car Park");
    {
        AccessConsole admin(site->context());
        // As administrator: both sides of unit 1 and fingerprint unit 20001 are placed on Car Park
        // before the clerk is restricted.
        ASSERT_TRUE(admin.floorPlans().addArea(carPark, picture(QStringLiteral("carpark.png"))).ok());
        ASSERT_TRUE(admin.floorPlans().place(UnitKind::Standard, refusedSide, carPark, 10, 20).ok());
        ASSERT_TRUE(admin.floorPlans().place(UnitKind::Standard, ownSide, carPark, 30, 40).ok());
        ASSERT_TRUE(admin.floorPlans().place(UnitKind::Fingerprint, 20001, carPark, 50, 60).ok());
    }
    site->restrictClerk({refusedSide});
    RecordingNotifier notifier;
    const auto clerk = site->logInClerk(notifier);
    AccessConsole console(*clerk);
    const FloorPlans &plans = console.floorPlans();

    // The clerk sees its own side and the fingerprint unit, but not the refused side.
    const auto units = plans.unitsOn(carPark);
    ASSERT_TRUE(units) << qPrintable(units.error());
    QStringList captions;
    for (const PlacedUnit &unit : *units)
        captions << unit.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Main Entrance Side B"), QStringLiteral("Main Gate")}))
        << qPrintable(captions.join(QLatin1Char(',')));

    // The file is kept byte for byte to prove that no refused call wrote to it.
    const QString floorIni = site->settings().globalSystemDirectory() + QStringLiteral("access/floor.ini");
    QFile before(floorIni);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray floorBefore = before.readAll();
    before.close();
    // Every plans call, even on the clerk's own side, runs as the clerk and must return
    // kPlansNotForUser.
    const struct {
        const char *path;
        Status outcome;
    } paths[] = {
        {"add area", plans.addArea(QStringLiteral("Roof"), picture(QStringLiteral("roof.png")))},
        {"remove area", plans.removeArea(carPark)},
        {"new picture", plans.setAreaImage(carPark, picture(QStringLiteral("other.png")))},
        {"place own side", plans.place(UnitKind::Standard, ownSide, carPark, 99, 99)},
        {"place refused side", plans.place(UnitKind::Standard, refusedSide, carPark, 99, 99)},
        {"place biometric unit", plans.place(UnitKind::Fingerprint, 20001, QStringLiteral("Roof"), 1, 1)},
        {"remove own label", plans.unplace(UnitKind::Standard, ownSide)},
        {"remove refused label", plans.unplace(UnitKind::Standard, refusedSide)},
        {"remove biometric label", plans.unplace(UnitKind::Fingerprint, 20001)},
    };
    for (const auto &path : paths)
        EXPECT_EQ(path.outcome.error(), kPlansNotForUser) << path.path;

    QFile after(floorIni);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), floorBefore);
    EXPECT_FALSE(QFile::exists(plans.folder() + QStringLiteral("roof.png")));
    EXPECT_FALSE(QFile::exists(plans.folder() + QStringLiteral("other.png")));
    // The areas and x positions stored in the database stay as the administrator set them.
    for (const auto &[unitId, x] : {std::pair{refusedSide, 10}, std::pair{ownSide, 30}}) {
        EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select ALEVEL from INSTALLED_CLOCKS where ICLOCKID = ?"), {unitId}).toString(), carPark);
        EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select IX from INSTALLED_CLOCKS where ICLOCKID = ?"), {unitId}).toInt(), x);
    }
    EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select ALEVEL from ANVIZUNITS where CLOCKID = ?"), {20001}).toString(), carPark);
}

TEST_P(ConsoleTest, OpeningEmptiesTheTemplatesOfLeaversCards)
{
    // Gives leaver 1021 a template, and gives 1003 a leaving date five days ahead.
    site->execute(site->prod(), QStringLiteral("update CONTROLLER_EMP_INFO set AACCGROUP = ? where STAFFNO = ?"),
                  {QStringLiteral("Staff"), QStringLiteral("1021")});
    site->execute(site->cardHolders(), QStringLiteral("update master set dateofleaving = ? where staffno = ?"),
                  {QDateTime(QDate::currentDate().addDays(5), QTime(0, 0)), QStringLiteral("1003")});
    AccessConsole console(site->context());
    // open() empties the template of 1021, who has left, but keeps 1003's, whose leaving date is
    // still ahead. The date is cleared before the checks.
    ASSERT_TRUE(console.open().ok());
    site->execute(site->cardHolders(), QStringLiteral("update master set dateofleaving = null where staffno = ?"), {QStringLiteral("1003")});
    EXPECT_EQ(site->scalar(site->prod(), QStringLiteral("select AACCGROUP from CONTROLLER_EMP_INFO where STAFFNO = ?"), {QStringLiteral("1021")})
                  .toString(),
              QString());
    EXPECT_FALSE(site->scalar(site->prod(), QStringLiteral("select AACCGROUP from CONTROLLER_EMP_INFO where STAFFNO = ?"), {QStringLiteral("1003")})
                     .toString()
                     .isEmpty());
    // Opening also creates the plans folder.
    EXPECT_TRUE(QFileInfo(console.floorPlans().folder()).isDir());
}

TEST(UpdateTrigger, CompilesOnceWhenLeftAtOnceAndNotAgainAfterEmployeeAccess)
{
    int runs = 0;
    const auto compile = [&] { return ++runs > 0; };
    UpdateTrigger opened;
    // A new trigger is due, so the first runIfDue compiles and the second does nothing.
    opened.runIfDue(compile);
    opened.runIfDue(compile);
    EXPECT_EQ(runs, 1);

    UpdateTrigger afterEmployeeAccess;
    // markDue then compiled(true) leaves it not due, so runIfDue does not compile again.
    afterEmployeeAccess.markDue();
    afterEmployeeAccess.compiled(compile());
    afterEmployeeAccess.runIfDue(compile);
    EXPECT_EQ(runs, 2);

    UpdateTrigger failed; // a failed compilation stays due
    // A compile that returns false leaves the trigger due.
    failed.runIfDue([] { return false; });
    EXPECT_TRUE(failed.due());
}

TEST_P(ConsoleTest, BiometricPasswordIsASettingWithTheDeliveredDefault)
{
    const Settings settings = site->settings();
    // Before any change the delivered default is asked for and matches; a wrong value does not.
    EXPECT_TRUE(biometricPasswordAsked(settings));
    EXPECT_TRUE(biometricPasswordMatches(settings, QStringLiteral("4630")));
    EXPECT_FALSE(biometricPasswordMatches(settings, QStringLiteral("4631")));
    ASSERT_TRUE(setBiometricPassword(settings, QStringLiteral("s3cret")).ok());
    EXPECT_FALSE(biometricPasswordMatches(settings, QStringLiteral("4630")));
    EXPECT_TRUE(biometricPasswordMatches(settings, QStringLiteral("s3cret")));
    // The new password must not appear in clear in global.ini.
    EXPECT_FALSE(settings.globalFile(QStringLiteral("global.ini"))
                     .readString(QStringLiteral("Bio"), QStringLiteral("PasswordHash"))
                     .contains(QStringLiteral("s3cret")));
}

TEST_P(ConsoleTest, QoridctlSetsTheBiometricPasswordFromAFile)
{
    const QString file = files.filePath(QStringLiteral("bio.txt"));
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The trailing newline is not part of the password: the text without it must match.
    source.write("gate-7731\n");
    source.close();
    const CliRun run = runQoridctl({QStringLiteral("--config-dir"), site->settings().configDir(), QStringLiteral("--user"), kTestAdmin,
                                    QStringLiteral("--password-file"), site->testSite().passwordFile(), QStringLiteral("bio-password"),
                                    QStringLiteral("set"), QStringLiteral("--file"), file});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(biometricPasswordMatches(site->settings(), QStringLiteral("gate-7731")));
    EXPECT_FALSE(biometricPasswordMatches(site->settings(), kDefaultBiometricPassword));
}

// Creates each ConsoleTest once per available back end, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ConsoleTest, ::testing::ValuesIn(availableBackends()),
                         [](const ::testing::TestParamInfo<TestBackend> &info) { return backendName(info.param); });
