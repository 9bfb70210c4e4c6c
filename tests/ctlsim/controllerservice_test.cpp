// The simulated controller service on the demo site, on every back end: the
// decisions it takes on the compiled rights, the events, log-ins and
// presence it writes, the status it keeps, and the overrides it obeys. The
// service is driven with explicit times, never the wall clock.

#include "ctlservice-sim/controllerservice.h"

#include "access/accesscompiler.h"
#include "access/progresssink.h"
#include "support/loggedinsite.h"

#include <QScopeGuard>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace qorid;
using namespace qorid::sim;
using namespace qorid::test;

namespace {

// Cards of the demo site: "Full Access" (every unit, 24 hours), "Staff"
// (the perimeter, office hours on weekdays, laboratory reader A), and a
// leaver whose card has no template.
const QString kFullAccess = QStringLiteral("00001001"); // Margaret Hughes
const QString kStaff = QStringLiteral("00001003");      // Priya Sharma
const QString kLeaver = QStringLiteral("00001021");     // Peter Lawson

// A Monday and the Sunday just before it. Every test drives the service with these fixed times.
const QDateTime kMondayMorning(QDate(2026, 12, 14), QTime(8, 0));
const QDateTime kSundayMorning(QDate(2026, 12, 13), QTime(10, 0));

// Some back ends return the stored value as a date-time and others as text. When direct conversion
// gives an invalid value, it is parsed as ISO text with milliseconds.
QDateTime asDateTime(const QVariant &stored)
{
    QDateTime value = stored.toDateTime();
    if (!value.isValid())
        value = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return value;
}

class ControllerServiceTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // One compiled demo site per back end for the whole suite; every test
    // starts with empty event tables and controllers as the demo left them.
    static std::map<TestBackend, std::unique_ptr<LoggedInSite>> &sites()
    {
        // Lives for the whole test program. TearDownTestSuite clears it, which destroys every site
        // once the suite is done.
        static std::map<TestBackend, std::unique_ptr<LoggedInSite>> shared;
        return shared;
    }
    static void TearDownTestSuite() { sites().clear(); }

    // The first test on a back end builds the demo site and compiles its rights. Later tests reuse
    // that site. Every test then empties the event, log-in, download and emergency tables and the
    // presence table. It also removes controllers numbered above 3, such as ones a scenario
    // declared, and resets the three demo controllers to active, OK and no override.
    void SetUp() override
    {
        auto &shared = sites()[GetParam()];
        if (!shared) {
            shared = std::make_unique<LoggedInSite>(GetParam(), SiteContent::Demo);
            ASSERT_TRUE(shared->ok()) << shared->error().toStdString();
            SilentProgress progress;
            const CompileOutcome compiled = AccessCompiler(shared->connection(ConnectionId::GlobalProd)).compile(progress);
            ASSERT_TRUE(compiled.done()) << compiled.error.toStdString();
        }
        site = shared.get();
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        for (const char *table : {"EMPACC", "CONTROLLER_LOGIN_INFO", "CONTROLLER_EMP_ACCESS_INFO", "DOOR_EMER"})
            execute(prod(), QStringLiteral("delete from ") + QString::fromLatin1(table));
        execute(holders(), QStringLiteral("delete from tempIn"));
        execute(prod(), QStringLiteral("delete from CONTROLLER_INFO where NUMBER > 3"));
        execute(prod(),
                QStringLiteral("update CONTROLLER_INFO set CONACTIVE = 1, STATUS = 'OK', DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 0"));
    }

    const Database &prod() const { return site->connection(ConnectionId::GlobalProd); }
    const Database &holders() const { return site->connection(ConnectionId::EmployeeID); }

    // The ASSERT inside this void helper returns only from the helper. The calling test keeps
    // running after a failed statement.
    static void execute(const Database &database, const QString &statement, const QVariantList &values = {})
    {
        const Status done = database.execute(SqlQuery(statement, values));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }

    // A service on the three demo controllers playing `text`, started at
    // `start`.
    std::unique_ptr<ControllerService> startService(const QString &text, const QDateTime &start = kMondayMorning, qint64 heartbeatMs = 5000)
    {
        // On a parse failure the non-fatal EXPECT records the error and nullptr is returned.
        // Callers assert on startStatus instead.
        auto scenario = parseScenario(text, QStringLiteral("test.txt"));
        EXPECT_TRUE(scenario.ok()) << scenario.error().toStdString();
        if (!scenario)
            return nullptr;
        auto service = std::make_unique<ControllerService>(
            prod(), &holders(), std::move(scenario).value(), [this](const QString &line) { said << line; }, ServiceOptions{1.0, heartbeatMs});
        // The start result is kept in the fixture rather than checked here, so tests that expect a
        // refused start can inspect it.
        startStatus = service->start(start);
        return service;
    }

    // Rows of a query, the columns joined by "|".
    QStringList rows(const Database &database, const QString &statement, const QVariantList &values = {}) const
    {
        QStringList result;
        auto query = database.query(SqlQuery(statement, values));
        EXPECT_TRUE(query.ok()) << query.error().toStdString();
        if (!query)
            return result;
        while (query->next()) {
            QStringList cells;
            for (int i = 0; i < query->record().count(); ++i)
                cells << query->value(i).toString().trimmed();
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    QStringList events() const
    {
        return rows(prod(),
                    QStringLiteral("select STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, ATIME, LACCESSGRANTED, LCLOCKIN from EMPACC order by DTIMESTAMP"));
    }
    QStringList logIns() const
    {
        return rows(prod(), QStringLiteral("select EMP_NUM, CONTROLLER_NUM, READER_SIDE from CONTROLLER_LOGIN_INFO order by CONTROLLER_TS"));
    }
    QStringList presence() const { return rows(holders(), QStringLiteral("select STAFFNO, ALOCATION from tempIn order by STAFFNO")); }
    QString status(int controller) const
    {
        // value(0) gives an empty string if no controller has that number.
        return rows(prod(), QStringLiteral("select CONACTIVE, STATUS from CONTROLLER_INFO where NUMBER = ?"), {controller}).value(0);
    }
    bool saidSomething(const QString &part) const
    {
        return std::any_of(said.begin(), said.end(), [&](const QString &line) { return line.contains(part); });
    }

    LoggedInSite *site = nullptr;
    QStringList said;
    Status startStatus;
};

TEST_P(ControllerServiceTest, WritesEventsLogInsAndPresenceByTheCompiledRights)
{
    // Each scenario line gives an offset from the start, the direction, the card, the controller
    // and the side. Offset 00:15 becomes 08:00:15 in the event.
    auto service = startService(QStringLiteral("00:05 in %1 1 A\n"       // Full Access: time & access at the main entrance
                                               "00:10 in %2 2 A\n"       // Staff, through the perimeter group
                                               "00:15 pass %1 3 C\n"     // Full Access has laboratory readers A and C
                                               "00:20 pass %2 3 B\n"     // Staff has reader A only: refused
                                               "00:25 in %3 1 A\n"       // the leaver's card has no rights: refused
                                               "00:30 in 99999999 1 A\n" // unknown card: nobody to write the event under
                                               "00:35 out %1 1 B\n")
                                    .arg(kFullAccess, kStaff, kLeaver));
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    // A single step one minute on plays every line, since the last one is at 35 seconds.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(60)).ok());
    EXPECT_TRUE(service->finished());

    // Side A is rights 1, B is 2 and C is 4, so "pass 3 C" is written as 1001|3|4. The unknown
    // card writes no event, so seven lines give six events.
    EXPECT_EQ(events(),
              QStringList({"1001|1|1|08:00:05|TRUE|TRUE", "1003|2|1|08:00:10|TRUE|TRUE", "1001|3|4|08:00:15|TRUE|FALSE",
                           "1003|3|2|08:00:20|FALSE|FALSE", "1021|1|1|08:00:25|FALSE|FALSE", "1001|1|2|08:00:35|TRUE|TRUE"}));
    // Log-ins are written only for the four granted passages, keyed by the full eight-digit card
    // number.
    EXPECT_EQ(logIns(), QStringList({"00001001|1|1", "00001003|2|1", "00001001|3|4", "00001001|1|2"}));
    // 1001 went out through side B and is marked OUT. 1003 is still where it came in.
    EXPECT_EQ(presence(), QStringList({"1001|OUT", "1003|Goods Yard Gate Side A"}));
    EXPECT_EQ(service->onSite(), (std::map<QString, QString>{{"1003", "Goods Yard Gate Side A"}}));
    EXPECT_TRUE(saidSomething("card 99999999 in: refused: unknown card"));
    EXPECT_TRUE(saidSomething("on site (1): 1003 at Goods Yard Gate Side A"));

    // The date, time of day and time stamp of one event agree.
    auto query = prod().query(SqlQuery(QStringLiteral("select DACCESS, TACCESS, DTIMESTAMP from EMPACC where READER_SIDE_RIGHTS = '4'")));
    ASSERT_TRUE(query.ok() && query->next());
    // DACCESS holds the date at midnight, TACCESS the time of day on the 1899-12-30 base date, and
    // DTIMESTAMP the full moment.
    EXPECT_EQ(asDateTime(query->value(0)), QDateTime(kMondayMorning.date(), QTime(0, 0)));
    EXPECT_EQ(asDateTime(query->value(1)), QDateTime(QDate(1899, 12, 30), QTime(8, 0, 15)));
    EXPECT_EQ(asDateTime(query->value(2)), kMondayMorning.addSecs(15));
}

// One decision to check: the expected verdict, whether the door opens, and whether the passage
// counts as recorded time.
struct DecisionCase {
    const char *name;
    QString card;
    int controller;
    int side;
    QDateTime when;
    Verdict verdict;
    bool doorOpens;
    bool timeRecorded;
};

// The controller's decisions on the demo's compiled rights, one per kind.
TEST_P(ControllerServiceTest, DecidesOnReaderRightsTimeWindowsAndCards)
{
    // An empty scenario: the service is only started so that its loaded rights can be queried
    // directly.
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    const DecisionCase cases[] = {
        {"full access, both sides of the main entrance", kFullAccess, 1, 2, kSundayMorning, Verdict::Granted, true, true},
        {"full access, goods yard side A, access only", kFullAccess, 2, 1, kSundayMorning, Verdict::Granted, true, false},
        {"full access, goods yard side B", kFullAccess, 2, 2, kMondayMorning, Verdict::NoRights, false, false},
        {"full access, laboratory reader C (rights 1 + 4)", kFullAccess, 3, 4, kMondayMorning, Verdict::Granted, true, false},
        {"full access, laboratory reader D", kFullAccess, 3, 8, kMondayMorning, Verdict::NoRights, false, false},
        {"staff, office hours", kStaff, 1, 1, kMondayMorning, Verdict::Granted, true, true},
        {"staff, Sunday", kStaff, 1, 1, kSundayMorning, Verdict::OutsideHours, false, false},
        {"staff, Monday 19:00 is past the end", kStaff, 1, 1, QDateTime(kMondayMorning.date(), QTime(19, 0)), Verdict::OutsideHours, false, false},
        {"staff, Monday 07:00 is the start", kStaff, 1, 1, QDateTime(kMondayMorning.date(), QTime(7, 0)), Verdict::Granted, true, true},
        {"leaver", kLeaver, 1, 1, kMondayMorning, Verdict::NoRights, false, false},
        {"unknown card", QStringLiteral("12345678"), 1, 1, kMondayMorning, Verdict::UnknownCard, false, false},
    };
    for (const DecisionCase &c : cases) {
        // The last argument is the PIN typed at the reader; none here.
        const Decision decision = service->rights().decide(c.card, c.controller, c.side, c.when, QString());
        EXPECT_EQ(decision.verdict, c.verdict) << c.name;
        EXPECT_EQ(decision.doorOpens, c.doorOpens) << c.name;
        EXPECT_EQ(decision.timeRecorded, c.timeRecorded) << c.name;
    }
}

// A card of its own, 77777777 of card-holder 1005, with an all-day window
// at the main entrance's side A, as a compilation would write it.
void addOwnCard(const Database &prod, bool pinRequired)
{
    const QString card = QStringLiteral("77777777");
    const struct {
        const char *text;
        QVariantList values;
    } rows[] = {
        {"insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO, aAccGroup) values (?, 'Siobhan Murphy', '4321', 0, '1005', "
         "'Own')",
         {card}},
        {"insert into CLKEMP (EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, AACCESSLEVEL) values (?, '1005', 9001, 1, "
         "'1', 0, "
         "'Access Only')",
         {card}},
        {"insert into ACCCTL (EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ) values (?, "
         "'1005', "
         "9002, 1, '1', 'ALL', 'TRUE', ?, ?, ?)",
         {card, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0)), pinRequired ? "TRUE" : "FALSE"}},
    };
    for (const auto &row : rows) {
        const Status done = prod.execute(SqlQuery(QString::fromUtf8(row.text), row.values));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
}

void removeOwnCard(const Database &prod)
{
    // EXPECT rather than ASSERT, so all three tables are cleared even if one delete fails.
    for (const char *table : {"CONTROLLER_EMP_INFO", "CLKEMP", "ACCCTL"})
        EXPECT_TRUE(prod.execute(SqlQuery(QStringLiteral("delete from %1 where EMP_NUM = '77777777'").arg(QString::fromLatin1(table)))).ok());
}

TEST_P(ControllerServiceTest, APinWindowOpensOnlyWithTheCardsPin)
{
    const QString card = QStringLiteral("77777777");
    // The guard removes the card even when an assertion ends the test early. The site is shared
    // between tests and SetUp does not clear these tables.
    const auto cleanUp = qScopeGuard([&] { removeOwnCard(prod()); });
    addOwnCard(prod(), true);
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    EXPECT_EQ(service->rights().decide(card, 1, 1, kSundayMorning, QString()).verdict, Verdict::PinRequired);
    // A wrong PIN is treated like no PIN at all.
    EXPECT_EQ(service->rights().decide(card, 1, 1, kSundayMorning, QStringLiteral("1234")).verdict, Verdict::PinRequired);
    const Decision withPin = service->rights().decide(card, 1, 1, kSundayMorning, QStringLiteral("4321"));
    EXPECT_EQ(withPin.verdict, Verdict::Granted);
    EXPECT_TRUE(withPin.doorOpens);
    // The right PIN gives nothing on side B, which the window does not cover.
    EXPECT_EQ(service->rights().decide(card, 1, 2, kSundayMorning, QStringLiteral("4321")).verdict, Verdict::NoRights);
}

// A compilation while the service runs reaches the controllers at the next
// heartbeat, as the real service picks up the rebuilt tables.
TEST_P(ControllerServiceTest, PicksUpANewCompilationAtTheNextHeartbeat)
{
    const QString card = QStringLiteral("77777777");
    const auto cleanUp = qScopeGuard([&] { removeOwnCard(prod()); });
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    // Added after the service has started, so its loaded rights do not yet contain the card.
    addOwnCard(prod(), false);
    // Two seconds in is before the 5000 ms heartbeat, so the card is still unknown.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(2)).ok());
    EXPECT_EQ(service->rights().decide(card, 1, 1, kMondayMorning, QString()).verdict, Verdict::UnknownCard);
    // Cleared so that "rights downloaded" can only come from the heartbeat step below.
    said.clear();
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(5)).ok());
    EXPECT_EQ(service->rights().decide(card, 1, 1, kMondayMorning, QString()).verdict, Verdict::Granted);
    EXPECT_TRUE(saidSomething("rights downloaded"));
    EXPECT_EQ(
        rows(prod(),
             QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS, ACCESS_USER, TIME_USER from CONTROLLER_EMP_ACCESS_INFO where EMP_NUM = ?"),
             {card}),
        QStringList({"1|1|1|0"}));
}

TEST_P(ControllerServiceTest, DownloadsWhatEachControllerHoldsForACard)
{
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    EXPECT_EQ(
        rows(prod(),
             QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS, ACCESS_USER, TIME_USER from CONTROLLER_EMP_ACCESS_INFO where EMP_NUM = ? "
                            "order by CONTROLLER_NUM"),
             {kFullAccess}),
        QStringList({"1|0|1|1", "2|1|1|0", "3|5|1|0"}));
    // The leaver's card has no template, so nothing is downloaded for it.
    EXPECT_EQ(rows(prod(), QStringLiteral("select count(*) from CONTROLLER_EMP_ACCESS_INFO where EMP_NUM = ?"), {kLeaver}), QStringList({"0"}));
}

TEST_P(ControllerServiceTest, ObeysTheEmergencyOverridesAndAcknowledgesThem)
{
    auto service = startService(QStringLiteral("00:10 in %1 1 A\n"  // door forced open: the leaver passes
                                               "00:30 in %2 1 A\n") // door forced closed: full access refused
                                    .arg(kLeaver, kFullAccess));
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();

    // What "Force Open" writes for controller 1, and the marker.
    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 1, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = 1"));
    execute(prod(), QStringLiteral("insert into DOOR_EMER (IEMER) values (1)"));
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(1)).ok());
    EXPECT_EQ(service->controllers().front().door, DoorMode::ForcedOpen);
    EXPECT_TRUE(saidSomething("Main Entrance (1): emergency override obeyed: doors forced OPEN"));
    EXPECT_TRUE(saidSomething("emergency marker raised by the program"));
    EXPECT_EQ(rows(prod(), QStringLiteral("select DOOR_OVERRIDE_MODE, DOOR_OVERRIDE_MODIFIED from CONTROLLER_INFO where NUMBER = 1")),
              QStringList({"1|0"}));
    // Plays the 00:10 line while the door is forced open.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(20)).ok());

    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 2, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = 1"));
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(40)).ok());
    EXPECT_TRUE(saidSomething("doors forced CLOSED"));
    // The leaver's passage is granted under Force Open and full access is refused under Force
    // Closed. The time-recorded column for each still follows the card's own rights.
    EXPECT_EQ(events(), QStringList({"1021|1|1|08:00:10|TRUE|FALSE", "1001|1|1|08:00:30|FALSE|TRUE"}));

    // Normal again, and the emergency ended: the doors follow the rights.
    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = 1"));
    // Deleting the DOOR_EMER marker is what ends the emergency reported below.
    execute(prod(), QStringLiteral("delete from DOOR_EMER"));
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(41)).ok());
    EXPECT_EQ(service->controllers().front().door, DoorMode::Normal);
    EXPECT_TRUE(saidSomething("emergency ended by the program"));
}

// A timed door mode (Door Control) holds the goods yard gate open on Monday
// 08:00-09:00; an emergency "Forced Closed" wins over it, and "Normal"
// hands the gate back to it.
TEST_P(ControllerServiceTest, FollowsTimedDoorModesUnlessAnOverrideIsInForce)
{
    const auto cleanUp = qScopeGuard([&] { execute(prod(), QStringLiteral("delete from CLOCK_DOOR_MODES")); });
    // Type 1 on controller 2 every Monday from 08:00 to 09:00, with the times stored on the
    // 1899-12-30 base date.
    execute(prod(), QStringLiteral("insert into CLOCK_DOOR_MODES (ICLOCKID, IKEY, DSTART, DEND, ADAYOFWEEK, ITYPE) values (2, 1, ?, ?, 'Monday', 1)"),
            {QDateTime(QDate(1899, 12, 30), QTime(8, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0))});
    auto service = startService(QStringLiteral("02:00 pass %1 2 A\n"    // 08:01, the gate held open: the leaver passes
                                               "05:00 pass %1 2 A\n"    // 08:04, forced closed by the emergency control
                                               "1:02:00 pass %1 2 A\n") // 09:01, the period is over
                                    .arg(kLeaver),
                                kMondayMorning.addSecs(-60));
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    // At 07:59 the timed period has not begun, so nothing is reported yet.
    EXPECT_FALSE(saidSomething("timed door mode"));
    // The step reaches 08:00:30, inside the period, and the 02:00 line (08:01) is not yet due.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(90)).ok());
    EXPECT_TRUE(saidSomething("Goods Yard Gate (2): timed door mode: doors forced OPEN"));

    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 2, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = 2"));
    // 250 s is 08:04:10, so the 05:00 line plays under Force Closed, which wins over the timed
    // mode.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(250)).ok());
    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = 2"));
    // 3700 s is 09:01:40. The period is over, the gate is back to normal and the last passage is
    // refused.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(3700)).ok());
    EXPECT_TRUE(saidSomething("Goods Yard Gate (2): timed door mode: back to normal"));
    EXPECT_EQ(events(), QStringList({"1021|2|1|08:01:00|TRUE|FALSE", "1021|2|1|08:04:00|FALSE|FALSE", "1021|2|1|09:01:00|FALSE|FALSE"}));
}

// An override already in force when the service starts is obeyed at once.
TEST_P(ControllerServiceTest, ObeysAnOverrideInForceAtStart)
{
    // MODIFIED is 0, yet a mode already set when the service starts is obeyed.
    execute(prod(), QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODE = 1, DOOR_OVERRIDE_MODIFIED = 0 where NUMBER = 3"));
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    // at(2) is the third demo controller, number 3.
    EXPECT_EQ(service->controllers().at(2).door, DoorMode::ForcedOpen);
    EXPECT_TRUE(saidSomething("Laboratory (3): emergency override obeyed: doors forced OPEN"));
}

TEST_P(ControllerServiceTest, AControllerInErrorOrOfflineReportsNothingAndShowsItsStatus)
{
    auto service = startService(QStringLiteral("00:10 error 2 Reader tamper alarm\n"
                                               "00:20 in %1 2 A\n"
                                               "00:30 recover 2\n"
                                               "00:40 offline 3\n"
                                               "00:50 pass %1 3 A\n")
                                    .arg(kFullAccess),
                                kMondayMorning, 3600 * 1000); // no heartbeat to overwrite the status times
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    EXPECT_EQ(status(2), "1|OK");
    // At 25 s both the error (at 10 s) and the passage (at 20 s) have played. The passage is not
    // reported while the controller is in error.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(25)).ok());
    EXPECT_EQ(status(2), "1|ERROR");
    EXPECT_TRUE(saidSomething("Goods Yard Gate (2): status ERROR (Reader tamper alarm)"));
    EXPECT_TRUE(saidSomething("not reported, the controller is in error"));
    auto stamp = prod().scalar(SqlQuery(QStringLiteral("select STATUS_TS from CONTROLLER_INFO where NUMBER = 2")));
    ASSERT_TRUE(stamp.ok());
    EXPECT_EQ(asDateTime(*stamp), kMondayMorning.addSecs(10));

    // By 60 s, controller 2 recovered at 30 s and controller 3 went offline at 40 s. Its passage
    // at 50 s is not reported either.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(60)).ok());
    EXPECT_EQ(status(2), "1|OK");
    EXPECT_EQ(status(3), "0|OFFLINE");
    EXPECT_TRUE(events().isEmpty());
    EXPECT_TRUE(logIns().isEmpty());
}

TEST_P(ControllerServiceTest, HeartbeatKeepsTheStatusTimeAndStoppingLeavesControllersInactive)
{
    auto service = startService(QString());
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    // With the 5000 ms heartbeat, 4 s is not due yet, so STATUS_TS still holds the start time.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(4)).ok()); // not due yet
    auto stamp = prod().scalar(SqlQuery(QStringLiteral("select STATUS_TS from CONTROLLER_INFO where NUMBER = 1")));
    ASSERT_TRUE(stamp.ok());
    EXPECT_EQ(asDateTime(*stamp), kMondayMorning);
    // At 6 s the heartbeat has rewritten STATUS_TS with the step's time.
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(6)).ok());
    stamp = prod().scalar(SqlQuery(QStringLiteral("select STATUS_TS from CONTROLLER_INFO where NUMBER = 1")));
    ASSERT_TRUE(stamp.ok());
    EXPECT_EQ(asDateTime(*stamp), kMondayMorning.addSecs(6));

    // Stopping marks all three controllers inactive with status STOPPED.
    ASSERT_TRUE(service->stop(kMondayMorning.addSecs(7)).ok());
    EXPECT_EQ(rows(prod(), QStringLiteral("select CONACTIVE, STATUS from CONTROLLER_INFO order by NUMBER")),
              QStringList({"0|STOPPED", "0|STOPPED", "0|STOPPED"}));
}

TEST_P(ControllerServiceTest, RegistersDeclaredControllersAndServesOnlyThose)
{
    // The declaration registers controller 9 in CONTROLLER_INFO. A declaring scenario is served on
    // its declared controllers only, so the service holds one.
    auto service = startService(QStringLiteral("controller 9 \"Side Door\" address=10.0.0.9 port=4009\n"
                                               "00:05 in %1 9 A\n")
                                    .arg(kFullAccess));
    ASSERT_TRUE(startStatus.ok()) << startStatus.error().toStdString();
    EXPECT_EQ(rows(prod(),
                   QStringLiteral("select NAME, IPADDRESS, PORTNUM, ATYPE, CONACTIVE, STATUS, DOOR_OVERRIDE_MODE, DOOR_OVERRIDE_MODIFIED "
                                  "from CONTROLLER_INFO where NUMBER = 9")),
              QStringList({"Side Door|10.0.0.9|4009|Standard|1|OK|0|0"}));
    ASSERT_EQ(service->controllers().size(), 1u);
    ASSERT_TRUE(service->step(kMondayMorning.addSecs(5)).ok());
    // The card is known but has no rights on 9, so the passage is written as refused.
    EXPECT_EQ(events(), QStringList({"1001|9|1|08:00:05|FALSE|FALSE"})); // no rights were compiled for it

    // A scenario naming a controller the service does not serve, or a side
    // its controller lacks, is refused before anything is played.
    said.clear();
    service = startService(QStringLiteral("controller 9 \"Side Door\"\n00:05 in %1 1 A\n").arg(kFullAccess));
    ASSERT_FALSE(startStatus.ok());
    // Parse errors name the scenario file and line, and list the controllers that are served.
    EXPECT_EQ(startStatus.error(), "test.txt line 2: controller 1 is not served by the simulator (served: 9)");
    service = startService(QStringLiteral("00:05 in %1 1 C\n").arg(kFullAccess));
    ASSERT_FALSE(startStatus.ok());
    EXPECT_EQ(startStatus.error(), "test.txt line 1: Main Entrance (1) is a standard controller with sides A and B only");
}

TEST_P(ControllerServiceTest, SpeedShortensTheScenarioAndLaterStepsPlayNothingTwice)
{
    auto scenario = parseScenario(QStringLiteral("01:00 in %1 1 A\n02:00 out %1 1 B\n").arg(kFullAccess), QStringLiteral("test.txt"));
    ASSERT_TRUE(scenario.ok());
    // Speed 10 plays scenario offsets ten times faster: 01:00 falls 6 s after the start and 02:00
    // after 12 s.
    ControllerService service(prod(), &holders(), std::move(scenario).value(), {}, ServiceOptions{10.0, 5000});
    ASSERT_TRUE(service.start(kMondayMorning).ok());
    ASSERT_TRUE(service.step(kMondayMorning.addSecs(6)).ok());
    // The event is timed by the service clock, start + 6 s, not by the 01:00 offset.
    EXPECT_EQ(events(), QStringList({"1001|1|1|08:00:06|TRUE|TRUE"}));
    ASSERT_TRUE(service.step(kMondayMorning.addSecs(12)).ok());
    // A further step after both lines have played writes nothing again.
    ASSERT_TRUE(service.step(kMondayMorning.addSecs(13)).ok());
    EXPECT_EQ(events().size(), 2);
    EXPECT_TRUE(service.finished());
}

INSTANTIATE_TEST_SUITE_P(Backends, ControllerServiceTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
