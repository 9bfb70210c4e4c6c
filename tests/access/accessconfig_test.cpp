// The access configuration on every back end: installed sides, time rules,
// unit groups, access templates, the cards and their templates, the user
// restrictions, and what a card opens against what the compilation writes.

#include "accessconfigsupport.h"

#include "access/accessexplain.h"
#include "access/accesssave.h"
#include "access/accesstemplates.h"
#include "access/employeeaccess.h"
#include "access/installedunits.h"
#include "access/restrictedusers.h"
#include "access/timerules.h"
#include "access/unitgroups.h"
#include "frame/connections.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::accesscfg;

namespace {

// A name holding both quote kinds, a percent sign, a semicolon and a comment marker. The tests
// store it as rule, group and template names and expect it back unchanged, so a statement that
// spliced it into its text would break or return something else.
const QString kWeird = QStringLiteral("O'Brien \"Gate\" 100% ; drop table AccRule; --");

// Builds a timed line for the given days the way the line dialog does, through validateRuleLine;
// value() means the caller must pass a period whose start is not after its end.
RuleLineRequest period(QStringList days, QTime from, QTime to)
{
    LineDialogInput input;
    input.allDays = false;
    for (const QString &day : days)
        input.tickedDays.insert(day);
    input.allDay = false;
    input.from = from;
    input.to = to;
    return validateRuleLine(input).value();
}

// Sets only the days and leaves every other field at its default; the tests read that as an
// all-day line with no PIN, stored as LALLDAY TRUE and LPINREQ FALSE.
RuleLineRequest allDayOn(QStringList days)
{
    RuleLineRequest request;
    request.days = std::move(days);
    return request;
}

// Every TEST_P on this fixture runs once per back end, against a site that the tests share.
class AccessConfigTest : public SharedConfigSiteTest {
protected:
    AppContext &context() { return site->context(); }
    const Database &prod() const { return site->prod(); }
    // Each row comes back as its cells joined by '|', with a null cell shown as <null>, so
    // expectations read like 12|1|True|Gate Side A.
    QStringList rows(const QString &statement, const QVariantList &values = {}) const { return site->rows(prod(), statement, values); }

    // A standard controller 12 "Gate" with both sides installed and a
    // multi-access controller 30 "Lab".
    void addStandardAndMultiAccess() const
    {
        // Controller 12 gets side ids 9001 and 9002 for readers 1 and 2, both installed.
        site->addController(12, QStringLiteral("Gate"));
        site->addSide(9001, 12, 1, true, QStringLiteral("Gate In"));
        site->addSide(9002, 12, 2, true, QStringLiteral("Gate Out"));
        site->addController(30, QStringLiteral("Lab"), QStringLiteral("MULTI-ACCESS"));
        // Each multi-access reader gets side id 9100 plus its reader number (reader 4 is 9104,
        // named Lab 4). Every reader is installed except 32, so 32 drops out of any list that
        // keeps installed sides only.
        for (const int reader : kMultiAccessReaders)
            site->addSide(9100 + reader, 30, reader, reader != 32, QStringLiteral("Lab ") + QString::number(reader));
    }
};

// --- installed units ---------------------------------------------------------

TEST_P(AccessConfigTest, NewControllersGetTheirSidesAndVanishedOnesLoseThem)
{
    // Controller 30 is typed in lower case here, and it still gets its six multi-access sides
    // below.
    site->addController(12, QStringLiteral("Gate"));
    site->addController(30, QStringLiteral("Lab"), QStringLiteral("multi-access"));
    // Side 7 belongs to no known controller and row 8 has no controller number; opening the units
    // removes both.
    site->addSide(7, 99, 1, true, QStringLiteral("Gone Side A"));                                                // its controller is gone
    site->execute(prod(), QStringLiteral("insert into Installed_Clocks (iClockid, Reader_side) values (8, 1)")); // no controller number at all
    site->execute(prod(), QStringLiteral("insert into AnvizUnits (Clockid, AName, offline) values (5, 'Finger Door', 'false')"));

    // Opening the list also writes: missing sides are created and orphaned ones are removed.
    InstalledUnits units(context());
    const auto listed = units.open();
    ASSERT_TRUE(listed) << listed.error().toStdString();

    // Controller 12 gets two new sides, with only A installed; controller 30 gets six, Side A to F
    // on readers 1 to 32, all installed.
    EXPECT_EQ(rows(QStringLiteral(
                  "select Clock_Number, Reader_side, Installed, Access_Side_Name from Installed_Clocks order by Clock_Number, Reader_side")),
              (QStringList{QStringLiteral("12|1|True|Gate Side A"), QStringLiteral("12|2|False|Gate Side B"), QStringLiteral("30|1|True|Lab Side A"),
                           QStringLiteral("30|2|True|Lab Side B"), QStringLiteral("30|4|True|Lab Side C"), QStringLiteral("30|8|True|Lab Side D"),
                           QStringLiteral("30|16|True|Lab Side E"), QStringLiteral("30|32|True|Lab Side F")}));
    // Eight rows with eight distinct ids shows that the two orphaned rows are gone and no side is
    // duplicated.
    EXPECT_EQ(rows(QStringLiteral("select count(distinct iClockid) from Installed_Clocks")), QStringList{QStringLiteral("8")});
    // Nine entries: the eight sides, then the biometric unit. An offline value of 'false' lists it
    // as installed, and it has no side.
    ASSERT_EQ(listed->size(), 9u);
    EXPECT_EQ(listed->front().unitName, QStringLiteral("Gate"));
    const ListedUnit &biometric = listed->back();
    EXPECT_TRUE(biometric.biometric);
    EXPECT_TRUE(biometric.installed);
    EXPECT_EQ(biometric.displayName, QStringLiteral("Finger Door"));
    EXPECT_TRUE(biometric.side.isEmpty());
}

TEST_P(AccessConfigTest, StoringWritesTheEditedSidesOnly)
{
    // store takes the list as opened and the list as edited, and writes only the rows that differ
    // between them.
    site->addController(12, QStringLiteral("Gate"));
    InstalledUnits units(context());
    const auto listed = units.open();
    ASSERT_TRUE(listed);
    // Unchanged, closing rewrites nothing and changes nothing.
    ASSERT_TRUE(units.store(*listed, *listed));
    EXPECT_EQ(rows(QStringLiteral("select Installed, Access_Side_Name from Installed_Clocks order by Reader_side")),
              (QStringList{QStringLiteral("True|Gate Side A"), QStringLiteral("False|Gate Side B")}));

    // Another workstation renames side A meanwhile; this one switches B on.
    site->execute(prod(), QStringLiteral("update Installed_Clocks set Access_Side_Name = 'Front' where Reader_side = 1"));
    std::vector<ListedUnit> edited = *listed;
    edited[1].installed = true;
    edited[1].displayName = kWeird;
    ASSERT_TRUE(units.store(*listed, edited));
    EXPECT_EQ(rows(QStringLiteral("select Installed, Access_Side_Name from Installed_Clocks order by Reader_side")),
              (QStringList{QStringLiteral("True|Front"), QStringLiteral("True|") + kWeird}));
}

// --- time rules ------------------------------------------------------------

TEST(TimeRuleLineTest, TheDialogRefusesNoDayAndAPeriodRunningBackwards)
{
    // With allDays off and nothing ticked, the request is refused; the text is compared exactly as
    // the dialog shows it.
    LineDialogInput input;
    input.allDays = false;
    EXPECT_EQ(validateRuleLine(input).error(), QStringLiteral("You must selected at least one Day"));

    // 12:00 to 11:59 runs backwards and is refused.
    input.tickedDays = {QStringLiteral("SUNDAY"), QStringLiteral("MONDAY")};
    input.allDay = false;
    input.from = QTime(12, 0);
    input.to = QTime(11, 59);
    EXPECT_EQ(validateRuleLine(input).error(), QStringLiteral("The From time can not be greater than the To time."));

    // A start equal to the end is accepted. The ticked days are a set and come back MONDAY before
    // SUNDAY, with 12:00 as 720 minutes.
    input.to = QTime(12, 0);
    const auto equal = validateRuleLine(input);
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->days, (QStringList{QStringLiteral("MONDAY"), QStringLiteral("SUNDAY")}));
    EXPECT_EQ(equal->fromMinutes, 720);
    EXPECT_EQ(equal->toMinutes, 720);

    // 00:00 as the end is midnight at the end of the day.
    input.from = QTime(18, 0);
    // An end of 00:00 counts as midnight at the close of the day, so 18:00 to 00:00 is 1080 to
    // kEndOfDayMinutes and is not refused as backwards.
    input.to = QTime(0, 0);
    const auto evening = validateRuleLine(input);
    ASSERT_TRUE(evening) << evening.error().toStdString();
    EXPECT_EQ(evening->fromMinutes, 18 * 60);
    EXPECT_EQ(evening->toMinutes, kEndOfDayMinutes);
    EXPECT_EQ(minutesText(evening->toMinutes), QStringLiteral("24:00"));
    // A null QTime is not a time of day and fails validation.
    input.to = QTime(); // not a time of day
    EXPECT_FALSE(validateRuleLine(input).ok());

    // With allDays and allDay set, the times are ignored, even the null end left from above: the
    // result is day ALL from 0 to the end of the day, with the PIN flag kept.
    input.allDays = true;
    input.allDay = true;
    input.pinRequired = true;
    const auto whole = validateRuleLine(input);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->days, QStringList{QStringLiteral("ALL")});
    EXPECT_EQ(whole->fromMinutes, 0);
    EXPECT_EQ(whole->toMinutes, kEndOfDayMinutes);
    EXPECT_TRUE(whole->pinRequired);
}

TEST(TimeRuleLineTest, ConflictsWithExistingLines)
{
    // Builds an existing line from whole hours, so 9 to 11 becomes 540 to 660 minutes.
    const auto line = [](const char *day, bool allDay, int from, int to) {
        return RuleLine{1, 1, QString::fromLatin1(day), allDay, from * 60, to * 60, false};
    };
    // The day is spelled Monday here and MONDAY in the requests; the first case expects a
    // conflict, so days match regardless of case.
    const std::vector<RuleLine> mondayMorning{line("Monday", false, 9, 11)};
    const std::vector<RuleLine> allDays{line("ALL", false, 9, 17)};
    const std::vector<RuleLine> mondayAllDay{line("MONDAY", true, 0, 24)};
    // Touching periods conflict: 07-09 against 09-11 is refused. An existing ALL line counts
    // against a Monday request, but a new ALL request is not checked against Monday lines. A
    // request inside, around or overlapping a line conflicts, as does an all-day line.
    const struct {
        const char *what;
        const std::vector<RuleLine> &existing;
        RuleLineRequest request;
        bool conflicts;
    } cases[] = {
        {"Monday 10-12 against Monday 09-11", mondayMorning, period({QStringLiteral("MONDAY")}, QTime(10, 0), QTime(12, 0)), true},
        {"Tuesday 10-12 against Monday 09-11", mondayMorning, period({QStringLiteral("TUESDAY")}, QTime(10, 0), QTime(12, 0)), false},
        {"08-18 around 09-11: a period inside another", mondayMorning, period({QStringLiteral("MONDAY")}, QTime(8, 0), QTime(18, 0)), true},
        {"10:00-10:30 inside 09-11", mondayMorning, period({QStringLiteral("MONDAY")}, QTime(10, 0), QTime(10, 30)), true},
        {"ending on the start", mondayMorning, period({QStringLiteral("MONDAY")}, QTime(7, 0), QTime(9, 0)), true},
        {"all-day Monday against a Monday period", mondayMorning, allDayOn({QStringLiteral("MONDAY")}), true},
        {"Monday period against an ALL line", allDays, period({QStringLiteral("MONDAY")}, QTime(10, 0), QTime(12, 0)), true},
        {"Monday evening against an ALL line", allDays, period({QStringLiteral("MONDAY")}, QTime(18, 0), QTime(20, 0)), false},
        {"a new ALL line against a Monday line only", mondayMorning, allDayOn({QStringLiteral("ALL")}), false},
        {"an evening against an all-day Monday", mondayAllDay, period({QStringLiteral("MONDAY")}, QTime(22, 0), QTime(23, 0)), true},
    };
    // Each case checks only the first requested day against the existing lines.
    for (const auto &c : cases)
        EXPECT_EQ(lineConflicts(c.existing, c.request.days.front(), c.request), c.conflicts) << c.what;
}

TEST_P(AccessConfigTest, ANewRuleStoresItsLinesAsTimesOfDayAndRemembersItsNumber)
{
    TimeRules rules(context());
    // An all-day ALL line for a rule whose name needs quoting.
    ASSERT_TRUE(rules.createRule(kWeird, allDayOn({QStringLiteral("ALL")})));
    ASSERT_TRUE(rules.createRule(QStringLiteral("Office"), period({QStringLiteral("MONDAY"), QStringLiteral("FRIDAY")}, QTime(9, 0), QTime(17, 30))));

    const auto weird = rules.lines(kWeird);
    ASSERT_TRUE(weird);
    ASSERT_EQ(weird->size(), 1u);
    EXPECT_EQ(weird->front().day, QStringLiteral("ALL"));
    EXPECT_TRUE(weird->front().allDay);
    EXPECT_EQ(weird->front().endMinutes, kEndOfDayMinutes);
    // Times are stored as datetimes counted from 1899-12-30. The start of the day is that date at
    // 00:00, and the end of the day is the next date, 1899-12-31, at 00:00.
    const QList<QDateTime> times{prod().scalar(SqlQuery(QStringLiteral("select TSTART from AccRule where ARULENAME = ?"), {kWeird}))->toDateTime(),
                                 prod().scalar(SqlQuery(QStringLiteral("select TEND from AccRule where ARULENAME = ?"), {kWeird}))->toDateTime()};
    EXPECT_EQ(times, (QList<QDateTime>{QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0))}));
    // Both flags are stored as the text TRUE or FALSE.
    EXPECT_EQ(rows(QStringLiteral("select LALLDAY, LPINREQ from AccRule where ARULENAME = ?"), {kWeird}), QStringList{QStringLiteral("TRUE|FALSE")});

    // Lines are found by rule name regardless of case: office finds Office.
    const auto office = rules.lines(QStringLiteral("office"));
    ASSERT_TRUE(office);
    ASSERT_EQ(office->size(), 2u);
    // Every day of one request shares the rule number, and each line gets its own key.
    EXPECT_EQ(office->at(0).ruleNumber, office->at(1).ruleNumber);
    EXPECT_NE(office->at(0).key, office->at(1).key);
    EXPECT_EQ(minutesText(office->at(1).endMinutes), QStringLiteral("17:30"));
    // The new rule's number is also recorded in Acctime.ini, under section Timerule with the rule
    // name as the key.
    EXPECT_EQ(site->settings().globalFile(QStringLiteral("Acctime.ini")).readInteger(QStringLiteral("Timerule"), QStringLiteral("Office"), -1),
              office->front().ruleNumber);
    EXPECT_EQ(rules.ruleNames().value(), (QStringList{QStringLiteral("O'Brien \"Gate\" 100% ; drop table AccRule; --"), QStringLiteral("Office")}));

    // A name differing only in case is refused with kNameInUse, and the existing rule keeps its
    // two lines.
    EXPECT_EQ(rules.createRule(QStringLiteral("OFFICE"), allDayOn({QStringLiteral("ALL")})).error(), kNameInUse);
    EXPECT_EQ(rules.lines(QStringLiteral("Office"))->size(), 2u);
}

TEST_P(AccessConfigTest, AddingLinesSkipsConflictsAndKeepsTheRuleNumber)
{
    TimeRules rules(context());
    // Monday 09:00-11:00 is the line the requests below run into.
    ASSERT_TRUE(rules.createRule(QStringLiteral("Shift"), period({QStringLiteral("MONDAY")}, QTime(9, 0), QTime(11, 0))));
    const qint64 number = rules.lines(QStringLiteral("Shift"))->front().ruleNumber;
    // A rule whose number the ini file lost still takes its own number.
    ASSERT_TRUE(site->settings().globalFile(QStringLiteral("Acctime.ini")).deleteKey(QStringLiteral("Timerule"), QStringLiteral("Shift")));

    // Adding to shift in lower case reaches Shift. Monday overlaps 09:00-11:00 and is left out
    // with a message naming that line; Tuesday is added, so the count is 1.
    const auto added =
        rules.addLines(QStringLiteral("shift"), period({QStringLiteral("MONDAY"), QStringLiteral("TUESDAY")}, QTime(10, 0), QTime(12, 0)));
    ASSERT_TRUE(added) << added.error().toStdString();
    EXPECT_EQ(added->added, 1);
    EXPECT_EQ(added->leftOut, QStringList{QStringLiteral("Monday is left out: it overlaps the line Monday 09:00-11:00.")});
    // A period around an existing one overlaps it too.
    const auto around = rules.addLines(QStringLiteral("Shift"), period({QStringLiteral("MONDAY")}, QTime(8, 0), QTime(18, 0)));
    EXPECT_EQ(around->added, 0);
    EXPECT_EQ(around->leftOut, QStringList{QStringLiteral("Monday is left out: it overlaps the line Monday 09:00-11:00.")});
    // An all-day Tuesday overlaps the Tuesday 10:00-12:00 line that was just added.
    const auto allDay = rules.addLines(QStringLiteral("Shift"), allDayOn({QStringLiteral("TUESDAY")}));
    EXPECT_EQ(allDay->added, 0);
    EXPECT_EQ(allDay->leftOut, QStringList{QStringLiteral("Tuesday is left out: it overlaps the line Tuesday 10:00-12:00.")});
    // 18:00 to 00:00 becomes 18:00 to 24:00, which does not touch 09:00-11:00, so it is added.
    EXPECT_EQ(rules.addLines(QStringLiteral("Shift"), period({QStringLiteral("MONDAY")}, QTime(18, 0), QTime(0, 0)))->added, 1);

    const auto lines = rules.lines(QStringLiteral("Shift"));
    ASSERT_EQ(lines->size(), 3u);
    QStringList described;
    for (const RuleLine &line : *lines) {
        // Every line, including those added after the ini key was deleted, carries the number the
        // rule was created with.
        EXPECT_EQ(line.ruleNumber, number);
        described << line.day + QLatin1Char(' ') + minutesText(line.startMinutes) + QLatin1Char('-') + minutesText(line.endMinutes);
    }
    EXPECT_EQ(described,
              (QStringList{QStringLiteral("MONDAY 09:00-11:00"), QStringLiteral("TUESDAY 10:00-12:00"), QStringLiteral("MONDAY 18:00-24:00")}));
    // Adding lines writes the rule number back to Acctime.ini under the same key.
    EXPECT_EQ(site->settings().globalFile(QStringLiteral("Acctime.ini")).readInteger(QStringLiteral("Timerule"), QStringLiteral("Shift"), -1),
              number);

    // A line is deleted by rule number and key; here that is the Tuesday line, leaving two.
    ASSERT_TRUE(rules.deleteLine(number, lines->at(1).key));
    EXPECT_EQ(rules.lines(QStringLiteral("Shift"))->size(), 2u);
}

TEST_P(AccessConfigTest, OpeningTheRuleEditorKeysLinesWithoutAKey)
{
    // An old row inserted without an ikey value.
    site->execute(prod(), QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY) values ('Old', 5, 'ALL', 'TRUE')"));
    TimeRules rules(context());
    // Opening the editor lists rule names and gives the keyless line key 1.
    EXPECT_EQ(rules.open().value(), QStringList{QStringLiteral("Old")});
    EXPECT_EQ(rows(QStringLiteral("select ikey from AccRule")), QStringList{QStringLiteral("1")});
}

// --- unit groups -----------------------------------------------------------

TEST_P(AccessConfigTest, UnitGroupCandidatesTreatEveryControllerAsStandard)
{
    // For groups, a multi-access controller offers only readers 1 and 2, as sides A and B.
    addStandardAndMultiAccess();
    // Switching off Gate Out leaves controller 12 with side A and no Both entry. Controller 30
    // keeps A, B and Both, and its other readers are not offered.
    site->execute(prod(), QStringLiteral("update Installed_Clocks set Installed = 'false' where iClockid = 9002"));
    const auto candidates = readUnitCandidates(prod(), CandidateScope::UnitGroups);
    ASSERT_TRUE(candidates);
    QStringList described;
    for (const UnitCandidate &c : *candidates)
        described << c.unitId + QLatin1Char(' ') + c.side + QLatin1Char(' ') + c.type + QLatin1Char(' ') + c.displayName;
    EXPECT_EQ(described,
              (QStringList{QStringLiteral("12 A Unit Gate In"), QStringLiteral("30 A Unit Lab 1"), QStringLiteral("30 B Unit Lab 2"),
                           QStringLiteral("30 Both Clock Lab")}));
}

TEST_P(AccessConfigTest, AGroupIsSavedAsItsMembersAndReadBackInAnyCase)
{
    addStandardAndMultiAccess();
    const auto candidates = readUnitCandidates(prod(), CandidateScope::UnitGroups).value();
    UnitGroups groups(context());
    ASSERT_EQ(candidates.size(), 6u); // 12 A, B, Both; 30 A, B, Both
    // Members are 12 side A and the whole of 30. They are stored with iPortid 1 for a side and 0
    // for a whole controller.
    const std::vector<UnitCandidate> members{candidates[0], candidates[5]};
    ASSERT_TRUE(groups.save(kWeird, members));
    EXPECT_EQ(rows(QStringLiteral("select aGroupName, iClockID, iPortid from ClkGroup order by iClockID")),
              (QStringList{kWeird + QStringLiteral("|12|1"), kWeird + QStringLiteral("|30|0")}));
    EXPECT_EQ(groups.names().value(), QStringList{kWeird});
    // The group is read back by its name in lower case and maps onto the same candidates.
    EXPECT_EQ(groups.members(kWeird.toLower(), candidates).value(), members);
    // A side takes its whole controller and the other side out of the unused list.
    EXPECT_TRUE(unusedByGroup(candidates, {candidates[0]}).size() == 3u);
    // Saving again replaces the members.
    ASSERT_TRUE(groups.save(kWeird.toUpper(), {candidates[1]}));
    EXPECT_EQ(rows(QStringLiteral("select iClockID, iPortid from ClkGroup")), QStringList{QStringLiteral("12|2")});
}

TEST_P(AccessConfigTest, JoiningAGroupThatATemplateUsesBesideTheUnitIsRefused)
{
    addStandardAndMultiAccess();
    const auto candidates = readUnitCandidates(prod(), CandidateScope::UnitGroups).value();
    const UnitCandidate &sideA = candidates[0];
    const UnitCandidate &sideB = candidates[1];
    const UnitCandidate &whole = candidates[2];
    // Night uses group Perimeter together with the whole of controller 12. Day uses perimeter in
    // lower case together with unit 12 port 2.
    for (const auto &[templateName, type, typeName, port] : {std::tuple{"Night", "Group", "Perimeter", 0}, std::tuple{"Night", "Clock", "12", 0},
                                                             std::tuple{"Day", "Group", "perimeter", 0}, std::tuple{"Day", "Unit", "12", 2}}) {
        site->execute(prod(), QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum) values (?, ?, ?, ?)"),
                      {QLatin1String(templateName), QLatin1String(type), QLatin1String(typeName), port});
    }
    UnitGroups groups(context());
    // Side A conflicts only with Night, whose whole-clock entry covers it. Day's port 2 entry
    // covers side B, not side A.
    EXPECT_EQ(groups.conflictOnJoining(QStringLiteral("Perimeter"), sideA).value(),
              QStringLiteral("Cannot add this clock to this group as it conflicts with the following Access Rules \n\rGroup: Night\n\r"));
    // Side B is covered by both templates, so both are listed.
    const auto onB = groups.conflictOnJoining(QStringLiteral("Perimeter"), sideB).value();
    ASSERT_TRUE(onB);
    EXPECT_TRUE(onB->contains(QStringLiteral("Group: Night\n\r")));
    EXPECT_TRUE(onB->contains(QStringLiteral("Group: Day\n\r")));
    EXPECT_TRUE(groups.conflictOnJoining(QStringLiteral("Perimeter"), whole).value().has_value());
    // A group that no template uses gives no conflict, and so does a name that needs quoting.
    EXPECT_FALSE(groups.conflictOnJoining(QStringLiteral("Other"), sideA).value().has_value());
    EXPECT_FALSE(groups.conflictOnJoining(kWeird, sideA).value().has_value());
}

// --- access templates ---------------------------------------------------------

TEST_P(AccessConfigTest, TemplateCandidatesOfferReadersGroupsAndBiometricUnits)
{
    addStandardAndMultiAccess();
    // The group holds 12 side 1 and controller 14, which has no Installed_Clocks rows; both still
    // appear in its member list.
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 12, 1)"));
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 14, 0)"));
    // A biometric unit from each of the two tables, both listed with side 0.
    site->execute(prod(), QStringLiteral("insert into AnvizUnits (Clockid, AName, offline) values (5, 'Finger Door', 'FALSE')"));
    site->execute(prod(), QStringLiteral("insert into BIOUNITS (CLOCKID, ANAME) values (6, 'Face Gate')"));
    const auto candidates = readUnitCandidates(prod(), CandidateScope::Templates);
    ASSERT_TRUE(candidates);
    QStringList described;
    for (const UnitCandidate &c : *candidates)
        described << QStringList{c.unitId, c.side, c.type, c.displayName, c.members}.join(QLatin1Char('/'));
    // The standard controller gives A, B and Both. Each installed multi-access reader is listed as
    // MAU, with its reader number as the side; reader 32 is absent. The group's members read as a
    // space, the clock, S and the port for each member.
    EXPECT_EQ(
        described,
        (QStringList{QStringLiteral("12/A/Unit/Gate In/"), QStringLiteral("12/B/Unit/Gate Out/"), QStringLiteral("12/Both/Clock/Gate/"),
                     QStringLiteral("30/1/MAU/Lab 1/"), QStringLiteral("30/2/MAU/Lab 2/"), QStringLiteral("30/4/MAU/Lab 4/"),
                     QStringLiteral("30/8/MAU/Lab 8/"), QStringLiteral("30/16/MAU/Lab 16/"), QStringLiteral("Perimeter/0/Group/Perimeter/ 12S1 14S0"),
                     QStringLiteral("5/0/Biometric/Finger Door/"), QStringLiteral("6/0/Biometric/Face Gate/")}));
}

TEST(TemplateConflictTest, UnitsAndGroupsMayNotOverlap)
{
    // The fields run unit id, controller name, side, type, members and display name.
    const UnitCandidate gateA{QStringLiteral("12"), QStringLiteral("Gate"), QStringLiteral("A"), kUnitType, {}, QStringLiteral("Gate A")};
    const UnitCandidate gateB{QStringLiteral("12"), QStringLiteral("Gate"), QStringLiteral("B"), kUnitType, {}, QStringLiteral("Gate B")};
    const UnitCandidate gate{QStringLiteral("12"), QStringLiteral("Gate"), QStringLiteral("Both"), kClockType, {}, QStringLiteral("Gate")};
    const UnitCandidate door{QStringLiteral("2"), QStringLiteral("Door"), QStringLiteral("A"), kUnitType, {}, QStringLiteral("Door A")};
    const UnitCandidate perimeter{QStringLiteral("Perimeter"),  QStringLiteral("Perimeter"), QStringLiteral("0"), kGroupType,
                                  QStringLiteral(" 12S1 14S0"), QStringLiteral("Perimeter")};
    // Reader 4 of controller 12, typed as multi-access, so it is never checked even though group
    // Perimeter holds 12.
    const UnitCandidate reader{QStringLiteral("12"), QStringLiteral("Lab"), QStringLiteral("4"), kMultiAccessType, {}, QStringLiteral("Lab C")};
    const QString unitRefused = QStringLiteral("Unable to add this clock as it is already present in a group");
    const QString groupRefused = QStringLiteral("Unable to add this group as one or more of its clocks are already present.");
    // The rule and access type do not take part in the conflict check.
    const auto entry = [](const UnitCandidate &unit) { return TemplateEntry{unit, QStringLiteral("Rule"), QStringLiteral("Access Only")}; };
    const struct {
        const char *what;
        std::vector<TemplateEntry> selected;
        UnitCandidate candidate;
        std::optional<QString> refusal;
    } cases[] = {
        {"a member of a selected group", {entry(perimeter)}, gateA, unitRefused},
        {"a unit no group holds", {entry(perimeter)}, door, std::nullopt},
        {"the other side of a selected side", {entry(gateA)}, gateB, std::nullopt},
        {"the whole unit beside a side", {entry(gateA)}, gate, unitRefused},
        {"a group holding a selected unit", {entry(gate)}, perimeter, groupRefused},
        {"a group beside other units", {entry(door)}, perimeter, std::nullopt},
        {"a multi-access reader, never checked", {entry(perimeter)}, reader, std::nullopt},
        // " 1" must not match " 12": the member list is matched with its separators.
        {"unit 1 beside a group of unit 12",
         {entry(perimeter)},
         UnitCandidate{QStringLiteral("1"), {}, QStringLiteral("A"), kUnitType, {}, {}},
         std::nullopt},
    };
    // templateConflict returns the refusal text, or nullopt when the candidate may be added.
    for (const auto &c : cases)
        EXPECT_EQ(templateConflict(c.selected, c.candidate), c.refusal) << c.what;
}

TEST_P(AccessConfigTest, ATemplateIsStoredWithItsPortsRuleNumbersAndAccessTypes)
{
    addStandardAndMultiAccess();
    TimeRules rules(context());
    ASSERT_TRUE(rules.createRule(QStringLiteral("Office"), period({QStringLiteral("MONDAY")}, QTime(9, 0), QTime(17, 0))));
    const qint64 office = rules.lines(QStringLiteral("Office"))->front().ruleNumber;
    // The group's only member is controller 14.
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 14, 0)"));
    const auto candidates = readUnitCandidates(prod(), CandidateScope::Templates).value();
    const auto find = [&](const char *unitId, const char *side) {
        return *std::find_if(candidates.begin(), candidates.end(),
                             [&](const UnitCandidate &c) { return c.unitId == QLatin1String(unitId) && c.side == QLatin1String(side); });
    };
    // The rule name office in lower case resolves to Office's number. An empty rule stores a null
    // iRuleid. TIME & ACCESS in upper case gets the same type code, 2, as Time & Access.
    const std::vector<TemplateEntry> entries{{find("12", "B"), QStringLiteral("office"), QStringLiteral("Access Only")},
                                             {find("30", "4"), QStringLiteral("Office"), QStringLiteral("Time Only")},
                                             {find("30", "1"), QString(), QStringLiteral("Time & Access")},
                                             {find("Perimeter", "0"), QStringLiteral("Office"), QStringLiteral("TIME & ACCESS")}};
    AccessTemplates templates(context());
    ASSERT_TRUE(templates.save(kWeird, entries));
    // Side B is stored as port 2, a multi-access reader by its reader number, and a group as port
    // 0. The type codes are 0 for Access Only, 1 for Time Only and 2 for either spelling of time
    // and access, while aaccName keeps the text as given.
    EXPECT_EQ(rows(QStringLiteral(
                       "select aType, aTypename, iportnum, iRuleid, iacctype, aaccName from AccGroup where aGroupName = ? order by aType, iportnum"),
                   {kWeird}),
              (QStringList{QStringLiteral("Group|Perimeter|0|%1|2|TIME & ACCESS").arg(office), QStringLiteral("MAU|30|1|<null>|2|Time & Access"),
                           QStringLiteral("MAU|30|4|%1|1|Time Only").arg(office), QStringLiteral("Unit|12|2|%1|0|Access Only").arg(office)}));

    // Loaded by the name in lower case; the group's members are rebuilt from ClkGroup as " 14S0".
    const auto loaded = templates.load(kWeird.toLower(), candidates);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 4u);
    EXPECT_EQ(loaded->at(0).unit.type, kGroupType);
    EXPECT_EQ(loaded->at(0).unit.members, QStringLiteral(" 14S0"));
    EXPECT_EQ(loaded->back().unit.displayName, QStringLiteral("Gate Out"));
    // The access time is shown by the rule's own name, Office, even though the entry was saved
    // with office.
    EXPECT_EQ(loaded->back().accessTime, QStringLiteral("Office"));

    // Saving twice (two readers of one controller share the row key) keeps the rows.
    ASSERT_TRUE(templates.save(kWeird, *loaded));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AccGroup")), QStringList{QStringLiteral("4")});
}

TEST_P(AccessConfigTest, ATemplateWhoseRuleWasDeletedLoadsWithoutAccessTimeAndCompilesNothing)
{
    addStandardAndMultiAccess();
    // Rule 77 does not exist.
    site->execute(prod(),
                  QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, iportnum) "
                                 "values ('Night', 'Unit', '12', 77, 0, 'Access Only', 1)"));
    site->addCard(QStringLiteral("00000001"), QStringLiteral("S1"), QStringLiteral("Night"));
    AccessTemplates templates(context());
    const auto candidates = readUnitCandidates(prod(), CandidateScope::Templates).value();
    const auto loaded = templates.load(QStringLiteral("Night"), candidates);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    // A rule number that no rule holds loads as an empty access time. Saving it back then stores a
    // null, and a card on the template gets no windows.
    EXPECT_TRUE(loaded->front().accessTime.isEmpty());
    ASSERT_TRUE(templates.save(QStringLiteral("Night"), *loaded));
    EXPECT_EQ(rows(QStringLiteral("select iRuleid from AccGroup")), QStringList{QStringLiteral("<null>")});
    const auto explained = AccessExplainer(prod()).explainCard(QStringLiteral("00000001"));
    ASSERT_TRUE(explained);
    EXPECT_TRUE(explained->windows.empty());
}

TEST_P(AccessConfigTest, DeletingATemplateLeavesItsCardsWithNoAccess)
{
    // A second template, Other, on the same clock shows that removal is limited to the named
    // template.
    site->execute(prod(), QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum) values (?, 'Clock', '12', 0)"), {kWeird});
    site->execute(prod(), QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iportnum) values ('Other', 'Clock', '12', 0)"));
    site->addCard(QStringLiteral("00000001"), QStringLiteral("S1"), kWeird.toLower());
    site->addCard(QStringLiteral("00000002"), QStringLiteral("S2"), QStringLiteral("Other"));
    // The card's template was written in lower case and still moves to No Access, so the match
    // ignores case; Other's card keeps its template.
    ASSERT_TRUE(AccessTemplates(context()).remove(kWeird));
    EXPECT_EQ(rows(QStringLiteral("select aGroupName from AccGroup")), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, aAccGroup from CONTROLLER_EMP_INFO order by EMP_NUM")),
              (QStringList{QStringLiteral("00000001|No Access"), QStringLiteral("00000002|Other")}));
}

TEST_P(AccessConfigTest, TheBreakdownPaintsTheHoursOfEachDayInTheAccessTypeColour)
{
    addStandardAndMultiAccess();
    TimeRules rules(context());
    ASSERT_TRUE(rules.createRule(QStringLiteral("Office"), period({QStringLiteral("MONDAY")}, QTime(9, 30), QTime(17, 30))));
    ASSERT_TRUE(rules.createRule(QStringLiteral("Always"), allDayOn({QStringLiteral("ALL")})));
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 12, 1)"));
    // The lower-case perimeter row joins the same group, giving it two members: 12 side 1 and the
    // whole of 12.
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('perimeter', 12, 0)"));
    const UnitCandidate lab{QStringLiteral("30"), QStringLiteral("Lab"), QStringLiteral("4"), kMultiAccessType, {}, QStringLiteral("Lab 4")};
    const UnitCandidate perimeter{QStringLiteral("Perimeter"), QStringLiteral("Perimeter"), QStringLiteral("0"), kGroupType, {},
                                  QStringLiteral("Perimeter")};
    const auto breakdown = AccessTemplates(context()).breakdown(
        {{lab, QStringLiteral("Office"), QStringLiteral("Time Only")}, {perimeter, QStringLiteral("ALWAYS"), QStringLiteral("Access Only")}});
    ASSERT_TRUE(breakdown);
    // Twenty-one rows are seven days for each of three names: Lab 4 at rows 0 to 6, then the
    // group's two members at rows 7 to 13 and 14 to 20.
    ASSERT_EQ(breakdown->size(), 21u);
    const BreakdownRow &monday = breakdown->at(0);
    EXPECT_EQ(monday.name, QStringLiteral("Lab 4"));
    EXPECT_EQ(monday.day, QStringLiteral("Monday"));
    // entry is the position of the template entry in the list, counted from 1.
    EXPECT_EQ(monday.entry, 1);
    EXPECT_EQ(monday.accessType, AccessType::TimeOnly);
    // 09:30 to 17:30 paints hours 9 to 16. Hour 9 is painted though the line starts at 9:30, and
    // hour 17 is not though the line runs until 17:30.
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(monday.hours[size_t(hour)], hour >= 9 && hour <= 16) << hour;
    EXPECT_EQ(std::count(breakdown->at(1).hours.begin(), breakdown->at(1).hours.end(), true), 0); // Tuesday
    // The group's members: the side's name, else the controller's.
    EXPECT_EQ((QSet<QString>{breakdown->at(7).name, breakdown->at(14).name}), (QSet<QString>{QStringLiteral("Gate In"), QStringLiteral("Gate")}));
    EXPECT_EQ(breakdown->at(20).day, QStringLiteral("Sunday"));
    // The ALWAYS rule, given in upper case, resolves to Always, so the last Sunday row is entry 2
    // with all 24 hours painted.
    EXPECT_EQ(breakdown->at(20).entry, 2);
    EXPECT_EQ(breakdown->at(20).accessType, AccessType::AccessOnly);
    EXPECT_EQ(std::count(breakdown->at(20).hours.begin(), breakdown->at(20).hours.end(), true), 24);
}

// --- employee access ---------------------------------------------------------

TEST_P(AccessConfigTest, LeaversAreListedApartAndLoseTheirTemplates)
{
    // Leaving dates are relative to today: 1001 left yesterday and 1002 leaves tomorrow.
    const QDate today = QDate::currentDate();
    site->addCardHolder(QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Sales"), today.addDays(-1));
    site->addCardHolder(QStringLiteral("1002"), QStringLiteral("Bob"), QStringLiteral("Ray"), QStringLiteral("Sales"), today.addDays(1));
    site->addCardHolder(QStringLiteral("1003"), QStringLiteral("Cy"), QStringLiteral("Day"), QStringLiteral("Stores"));
    site->execute(site->cardHolders(), QStringLiteral("insert into master (StaffNo, Forenames, Surname) values ('1004', 'No', 'Link')"));
    site->addCard(QStringLiteral("00001001"), QStringLiteral("1001"), QStringLiteral("Staff"));
    site->addCard(QStringLiteral("00101001"), QStringLiteral("1001"), QStringLiteral("Staff"));
    site->addCard(QStringLiteral("00001002"), QStringLiteral("1002"), QStringLiteral("Staff"));
    site->addCard(QStringLiteral("00001003"), QStringLiteral("1003"), QStringLiteral("No Access"));
    site->addCard(QStringLiteral("00001004"), QStringLiteral("1004"), QStringLiteral("Staff")); // not in the HR link

    // The query passed in is the main window's list; administrators are not held to it, as the
    // first load shows.
    EmployeeAccess access(context(), SqlQuery(QStringLiteral("select * from master where Department = ?"), {QStringLiteral("Stores")}));
    SilentProgress progress;
    const auto list = access.load(progress);
    ASSERT_TRUE(list) << list.error().toStdString();
    QStringList current;
    for (const EmployeeCard &row : list->current)
        current << QStringList{row.staffNo, row.cardNumber, row.forenames, row.surname, row.pin, row.templateName}.join(QLatin1Char('|'));
    // An administrator sees 1002 from Sales as well as 1003 from Stores, while 1001 has gone to
    // the leavers.
    EXPECT_EQ(current, (QStringList{QStringLiteral("1002|00001002|Bob|Ray|1234|Staff"), QStringLiteral("1003|00001003|Cy|Day|1234|No Access")}));
    // 1001 holds two cards but appears as one leaver, and loading clears the template on both of
    // those cards to an empty value.
    ASSERT_EQ(list->leavers.size(), 1u);
    EXPECT_EQ(list->leavers[0].staffNo, QStringLiteral("1001"));
    EXPECT_EQ(list->leavers[0].surname, QStringLiteral("Lee"));
    EXPECT_EQ(list->leavers[0].reason, QStringLiteral("Date of leaving populated."));
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, aAccGroup from CONTROLLER_EMP_INFO where STAFFNO = '1001' order by EMP_NUM")),
              (QStringList{QStringLiteral("00001001|"), QStringLiteral("00101001|")}));

    // Someone who is no administrator sees the main window's list only.
    site->execute(site->central(), QStringLiteral("update users set lAdministrator = 'False'"));
    // After every user is made a non-administrator, only the query's Stores holder remains and no
    // leavers are listed.
    const auto restricted = access.load(progress);
    ASSERT_TRUE(restricted);
    ASSERT_EQ(restricted->current.size(), 1u);
    EXPECT_EQ(restricted->current[0].staffNo, QStringLiteral("1003"));
    EXPECT_TRUE(restricted->leavers.empty());
}

TEST_P(AccessConfigTest, CheckEmployeesGivesEveryCardHolderAFreeGeneratedNumber)
{
    // 51234 and A-51234 share their digits, so both generate 00051234.
    site->addCardHolder(QStringLiteral("51234"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    site->addCardHolder(QStringLiteral("A-51234"), QStringLiteral("Bob"), QStringLiteral("O'Ray"));
    site->addCardHolder(QStringLiteral("B-7"), QStringLiteral("Cy"), QStringLiteral("Day"));
    site->addCardHolder(QStringLiteral("X1"), QStringLiteral("Di"), QStringLiteral("Eve"));
    site->addCard(QStringLiteral("00000001"), QStringLiteral("x1")); // has a card already, in another case
    site->addCard(QStringLiteral("00000007"), QStringLiteral("OTHER"));
    // 00100007 .. 00100999 and on are taken: B-7 finds no number in 1000 tries.
    for (int number = 100007; number < 101007; ++number)
        site->addCard(QString::number(number).rightJustified(8, QLatin1Char('0')), QStringLiteral("FILL"));

    EmployeeAccess access(context(), SqlQuery(QStringLiteral("select * from master")));
    // Two cards are added. X1 already has a card under x1, so staff numbers match regardless of
    // case. B-7 gets nothing because every number it tries is taken, and the notifier reports it
    // once.
    const auto added = access.createMissingCards();
    ASSERT_TRUE(added) << added.error().toStdString();
    EXPECT_EQ(*added, 2);
    EXPECT_EQ(site->notifier().informed, QStringList{QStringLiteral("Unable to determine pincode for B-7")});
    const QStringList cards =
        rows(QStringLiteral("select STAFFNO, EMP_NUM, NAME, IN_OUT from CONTROLLER_EMP_INFO where STAFFNO in ('51234', 'A-51234', 'B-7') "
                            "order by EMP_NUM"));
    // Ann gets 00051234. Bob's generated number is then taken, so Bob gets 00151234. Each name is
    // forenames, a space and the surname, and IN_OUT is 0.
    EXPECT_EQ(cards, (QStringList{QStringLiteral("51234|00051234|Ann Lee|0"), QStringLiteral("A-51234|00151234|Bob O'Ray|0")}));
    // Each generated PIN has four characters and is at most 9998.
    for (const QString &pin : rows(QStringLiteral("select PIN_NUM from CONTROLLER_EMP_INFO where STAFFNO in ('51234', 'A-51234')"))) {
        EXPECT_EQ(pin.size(), 4);
        EXPECT_TRUE(pin.toInt() <= 9998);
    }
    EXPECT_EQ(generatedCardNumber(QStringLiteral("A-51234")), QStringLiteral("00051234"));
    // A second run finds every holder carded, apart from B-7 again, and adds nothing.
    EXPECT_EQ(*access.createMissingCards(), 0);
}

TEST_P(AccessConfigTest, TheCardDialogRefusesNumbersInUseAndWrongLengths)
{
    site->addCard(QStringLiteral("00001001"), QStringLiteral("1001"));
    site->addCard(QStringLiteral("00101001"), QStringLiteral("1001"));
    site->addCard(QStringLiteral("00001002"), QStringLiteral("1002"));
    // Only the card check and card writes are used, so no list query is needed.
    EmployeeAccess access(context(), {});
    // The fields are staff number, the number shown in the dialog (empty for a new card), the
    // number entered, and the PIN.
    const auto entry = [](const char *staffNo, const char *shown, const char *number, const char *pin) {
        return CardEntry{QString::fromLatin1(staffNo), QString::fromLatin1(shown), QString::fromLatin1(number), QString::fromLatin1(pin)};
    };
    const QString inUseBy1002 = QStringLiteral("ID number is already in use. Employee no:1002 has this ID Number");
    const QString inUseBy1001 = QStringLiteral("ID number is already in use. Employee no:1001 has this ID Number");
    const struct {
        const char *what;
        CardEntry entry;
        std::optional<QString> refusal;
    } cases[] = {
        {"unchanged", entry("1001", "00001001", "00001001", "4321"), std::nullopt},
        {"a free number", entry("1001", "00001001", "00001005", "0000"), std::nullopt},
        {"another holder's number", entry("1001", "00001001", "00001002", "4321"), inUseBy1002},
        {"the holder's other card", entry("1001", "00001001", "00101001", "4321"), inUseBy1001},
        {"a new card with a number in use", entry("1001", "", "00001001", "4321"), inUseBy1001},
        {"a PIN of 3", entry("1001", "00001001", "00001001", "123"), QStringLiteral("The Pin code you have entered is too short")},
        {"an ID of 7", entry("1001", "00001001", "0001001", "1234"), QStringLiteral("The ID Number you have entered is too short")},
        {"an ID with letters", entry("1001", "00001001", "0000100A", "1234"), QStringLiteral("The ID Number may contain digits only")},
        {"a PIN with letters", entry("1001", "00001001", "00001001", "12a4"), QStringLiteral("The Pin code may contain digits only")},
        {"a quote", entry("1001", "00001001", "0000'01", "1234"), QStringLiteral("The ID Number you have entered is too short")},
    };
    // The outer result says whether the check could run; the inner optional is nullopt when the
    // card is accepted. Keeping the shown number is accepted, but the holder's other card or a new
    // card reusing a number is refused and names its owner. Length is checked before the digits,
    // so the 7-character number with a quote reads as too short.
    for (const auto &c : cases) {
        const auto refusal = access.checkCard(c.entry);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(*refusal, c.refusal) << c.what;
    }
}

// The card's row is read, the controller service (or another workstation)
// changes its PIN, then the template is assigned from what was read: the PIN
// stays.
TEST_P(AccessConfigTest, AssigningATemplateKeepsAPinChangedMeanwhile)
{
    site->addCardHolder(QStringLiteral("501"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    site->addCard(QStringLiteral("00000501"), QStringLiteral("501"), QStringLiteral("Day"), QStringLiteral("1111"));
    QSqlRecord row;
    {
        // The query sits in its own scope, so it is finished before the second connection writes.
        auto read = prod().query(SqlQuery(QStringLiteral("select * from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {QStringLiteral("00000501")}));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        ASSERT_TRUE(read->next());
        row = read->record();
    }
    // A second connection to the same production database stands in for another workstation.
    Database other(QStringLiteral("other workstation"));
    ASSERT_TRUE(other.open(buildConnectionSpec(ConnectionId::GlobalProd, site->settings())).ok());
    ASSERT_TRUE(other
                    .execute(SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set PIN_NUM = ? where EMP_NUM = ?"),
                                      {QStringLiteral("2222"), QStringLiteral("00000501")}))
                    .ok());

    // Only AACCGROUP is changed on the row read earlier. The save writes that column alone, so the
    // PIN set by the other connection, 2222, survives.
    const Status saved =
        saveAccessChanges(context(), cardsQuery(), {modifyRow(cardsQuery(), row, {{QStringLiteral("AACCGROUP"), QStringLiteral("Night")}})});
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select PIN_NUM, AACCGROUP from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {QStringLiteral("00000501")}),
              QStringList{QStringLiteral("2222|Night")});
}

TEST_P(AccessConfigTest, CardsAreEditedAddedAndAssignedTemplates)
{
    site->addCard(QStringLiteral("00001001"), QStringLiteral("1001"), QStringLiteral("Staff"));
    EmployeeAccess access(context(), {});
    // The card's number changes to 00009999 with PIN 0042; its name, Card 00001001, and its
    // template stay.
    ASSERT_TRUE(access.updateCard(QStringLiteral("00001001"), QStringLiteral("00009999"), QStringLiteral("0042")));
    ASSERT_TRUE(access.addCard(QStringLiteral("1001"), QStringLiteral("Ann Lee"), QStringLiteral("00002001"), QStringLiteral("1111")));
    ASSERT_TRUE(access.saveTemplate(QStringLiteral("00002001"), kWeird));
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO, aAccGroup from CONTROLLER_EMP_INFO order by EMP_NUM")),
              (QStringList{QStringLiteral("00002001|Ann Lee|1111|0|1001|") + kWeird, QStringLiteral("00009999|Card 00001001|0042|0|1001|Staff")}));
    // Both cards move to No Access in one save.
    ASSERT_TRUE(access.assignTemplate({QStringLiteral("00002001"), QStringLiteral("00009999")}, QStringLiteral("No Access")));
    EXPECT_EQ(rows(QStringLiteral("select distinct aAccGroup from CONTROLLER_EMP_INFO")), QStringList{QStringLiteral("No Access")});
    // A card another workstation removed meanwhile fails the whole save.
    EXPECT_FALSE(access.assignTemplate({QStringLiteral("00002001"), QStringLiteral("00000404")}, QStringLiteral("Staff")));
    EXPECT_EQ(rows(QStringLiteral("select distinct aAccGroup from CONTROLLER_EMP_INFO")), QStringList{QStringLiteral("No Access")});
}

TEST_P(AccessConfigTest, EditGroupFiltersOnRealColumnsWithBoundValues)
{
    site->addCardHolder(QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), kWeird);
    site->addCardHolder(QStringLiteral("1002"), QStringLiteral("Bob"), QStringLiteral("Ray"), QStringLiteral("Sales"));
    EmployeeAccess access(context(), {});
    // The group fields are captions; columnOfField maps a caption, matched regardless of case, to
    // a column of master.
    const auto fields = access.groupFields();
    ASSERT_TRUE(fields);
    EXPECT_TRUE(fields->contains(QStringLiteral("Department")));
    const auto column = access.columnOfField(QStringLiteral("department"));
    ASSERT_TRUE(column) << column.error().toStdString();
    EXPECT_EQ(column->toUpper(), QStringLiteral("DEPARTMENT"));
    // The distinct values of the column, a name that needs quoting among them.
    EXPECT_EQ(access.filterValues(*column).value(), (QStringList{kWeird, QStringLiteral("Sales")}));
    // The value is matched regardless of case, and a value shaped like a condition matches no one.
    EXPECT_EQ(access.staffWithValue(*column, kWeird.toLower()).value(), QSet<QString>{QStringLiteral("1001")});
    EXPECT_TRUE(access.staffWithValue(*column, QStringLiteral("x' or '1'='1")).value().isEmpty());

    // A caption whose field name is no column of master never reaches a statement.
    site->execute(site->system(),
                  QStringLiteral("insert into label (AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE) values (9999, 'Bad', 'MASTER', ?, 'A')"),
                  {QStringLiteral("Department from master; drop table master; --")});
    // A caption whose field name is no column of master is refused, as is a column name that is no
    // column.
    EXPECT_FALSE(access.columnOfField(QStringLiteral("Bad")));
    EXPECT_FALSE(access.filterValues(QStringLiteral("1=1 or StaffNo")));
    site->execute(site->system(), QStringLiteral("delete from label where AFIELD = 9999"));
}

TEST(TemplateCountTest, NamesAreCountedWithoutRegardToCase)
{
    // Only the template name is set; the other fields stay empty.
    const auto row = [](const char *templateName) { return EmployeeCard{{}, {}, {}, {}, {}, QString::fromLatin1(templateName)}; };
    // Counts ignore case and keep the spelling first seen, in order of first appearance; an empty
    // name is counted on its own.
    EXPECT_EQ(countTemplates({row("Staff"), row("No Access"), row("STAFF"), row(""), row("staff")}),
              (std::vector<std::pair<QString, int>>{{QStringLiteral("Staff"), 3}, {QStringLiteral("No Access"), 1}, {QString(), 1}}));
}

// --- restricted users --------------------------------------------------------

TEST_P(AccessConfigTest, RestrictionsAreWrittenPerSideAndUser)
{
    addStandardAndMultiAccess();
    // Administrator flags come in mixed case; only BOSS is an administrator.
    for (const auto &[code, security, admin] : {std::tuple{"ANN", "S1", "False"}, std::tuple{"BOB", "S2", "false"}, std::tuple{"BOSS", "S3", "TRUE"}})
        site->execute(site->central(),
                      QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode) values ('QorID', ?, ?, ?)"),
                      {QLatin1String(code), QLatin1String(admin), QLatin1String(security)});
    // CY has no administrator flag at all and is listed as restricted.
    site->execute(site->central(), QStringLiteral("insert into users (Asystem, cUserCode, aSecurityCode) values ('QorID', 'CY', 'S4')"));
    const IniFile file = site->settings().globalFile(QStringLiteral("wsres.ini"));
    // Sections in wsres.ini are named by side id, R and reader number, with one key per security
    // code; Y or N allows or refuses. Here BOB (S2) is refused Gate In.
    ASSERT_TRUE(file.writeString(QStringLiteral("9001R1"), QStringLiteral("S2"), QStringLiteral("N")));

    RestrictedUsers restrictions(context());
    auto table = restrictions.read();
    ASSERT_TRUE(table) << table.error().toStdString();
    // ANN, BOB and CY remain; BOSS is left out.
    ASSERT_EQ(table->users.size(), 3u); // administrators are never restricted
    EXPECT_EQ(table->users[0].userCode, QStringLiteral("ANN"));
    EXPECT_EQ(table->users[2].userCode, QStringLiteral("CY"));
    // Seven installed sides: Gate In, Gate Out and Lab 1, 2, 4, 8 and 16. The allowed indexes
    // follow this order, so index 4 is Lab 4.
    ASSERT_EQ(table->sides.size(), 7u);
    EXPECT_EQ(table->sides[0].section, QStringLiteral("9001R1"));
    EXPECT_EQ(table->sides[0].name, QStringLiteral("Gate In"));
    EXPECT_FALSE(table->users[1].allowed[0]);
    EXPECT_TRUE(table->users[0].allowed[0]);

    table->users[0].allowed[4] = false; // ANN refused Lab 4
    table->users[1].allowed[0] = true;  // BOB allowed everything again
    // Saving writes Y or N for each side and user. It also writes a Res flag for each security
    // code, true only when that user has a refusal; the administrator's code gets no section.
    ASSERT_TRUE(restrictions.save(*table));
    EXPECT_EQ(file.readString(QStringLiteral("9104R4"), QStringLiteral("S1")), QStringLiteral("N"));
    EXPECT_EQ(file.readString(QStringLiteral("9001R1"), QStringLiteral("S2")), QStringLiteral("Y"));
    EXPECT_TRUE(file.readBool(QStringLiteral("S1"), QStringLiteral("Res"), false));
    EXPECT_FALSE(file.readBool(QStringLiteral("S2"), QStringLiteral("Res"), true));
    EXPECT_FALSE(file.readBool(QStringLiteral("S4"), QStringLiteral("Res"), true));
    EXPECT_FALSE(file.sectionExists(QStringLiteral("S3")));
}

// --- what a card opens -------------------------------------------------------

TEST_P(AccessConfigTest, TheExplanationIsWhatTheCompilationWritesForTheCard)
{
    addStandardAndMultiAccess();
    TimeRules rules(context());
    // Monday and Tuesday 9 to 5 for Office, and all day every day for Always.
    ASSERT_TRUE(rules.createRule(QStringLiteral("Office"), period({QStringLiteral("MONDAY"), QStringLiteral("TUESDAY")}, QTime(9, 0), QTime(17, 0))));
    ASSERT_TRUE(rules.createRule(QStringLiteral("Always"), allDayOn({QStringLiteral("ALL")})));
    // Perimeter holds controller 12 side 2 only.
    site->execute(prod(), QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Perimeter', 12, 2)"));
    const auto candidates = readUnitCandidates(prod(), CandidateScope::Templates).value();
    const auto find = [&](const char *unitId, const char *side) {
        return *std::find_if(candidates.begin(), candidates.end(),
                             [&](const UnitCandidate &c) { return c.unitId == QLatin1String(unitId) && c.side == QLatin1String(side); });
    };
    // Readers 1 and 4 of controller 30 share the Office rule, and the group gets the Always rule.
    ASSERT_TRUE(AccessTemplates(context()).save(kWeird,
                                                {{find("30", "1"), QStringLiteral("Office"), QStringLiteral("Access Only")},
                                                 {find("30", "4"), QStringLiteral("Office"), QStringLiteral("Access Only")},
                                                 {find("Perimeter", "0"), QStringLiteral("Always"), QStringLiteral("Time & Access")}}));
    // The template name is given in upper case, and the staff number of card 2 in lower case;
    // explainStaff on S1 finds both cards.
    site->addCard(QStringLiteral("00000001"), QStringLiteral("S1"), kWeird.toUpper());
    site->addCard(QStringLiteral("00000002"), QStringLiteral("s1"), QStringLiteral("No Access"));

    const AccessExplainer explainer(prod());
    auto before = explainer.explainStaff(QStringLiteral("S1"));
    ASSERT_TRUE(before) << before.error().toStdString();
    ASSERT_EQ(before->size(), 2u);
    // The card on a template has not been compiled yet; the No Access card has nothing to compile
    // and counts as compiled.
    EXPECT_FALSE(before->at(0).compiledInStep); // never compiled
    EXPECT_TRUE(before->at(1).compiledInStep);  // nothing to compile, nothing compiled

    AccessCompiler compiler(prod());
    SilentProgress progress;
    ASSERT_TRUE(compiler.compile(progress).done());
    const auto after = explainer.explainStaff(QStringLiteral("S1"));
    ASSERT_TRUE(after);
    const CardAccess &card = after->front();
    EXPECT_TRUE(card.compiledInStep);
    QStringList explained;
    for (const ExplainedWindow &w : card.windows)
        explained << QStringList{card.cardNumber, QString::number(w.unit), w.rights, w.day, w.start, w.end}.join(QLatin1Char('|'));
    QStringList compiled;
    for (const QString &line :
         rows(QStringLiteral("select EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, TSTART, TEND from ACCCTL order by IKEY"))) {
        QStringList cells = line.split(QLatin1Char('|'));
        // Cells 4 and 5 are TSTART and TEND. A date after 1899-12-30 means the end of the day and
        // is shown as 24:00; any other time is shown as HH:mm.
        for (int at : {4, 5}) {
            const QDateTime time = QDateTime::fromString(cells[at], Qt::ISODateWithMs);
            cells[at] = time.date() > QDate(1899, 12, 30) ? QStringLiteral("24:00") : time.toString(QStringLiteral("HH:mm"));
        }
        compiled << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(explained, compiled);
    // Readers 1 and 4 on controller 30 combine into rights 5 and share one window a day. The
    // group's side 2 on controller 12 gives rights 2 for the whole of every day.
    EXPECT_EQ(explained,
              (QStringList{QStringLiteral("00000001|12|2|ALL|00:00|24:00"), QStringLiteral("00000001|30|5|MONDAY|09:00|17:00"),
                           QStringLiteral("00000001|30|5|TUESDAY|09:00|17:00")}));
    // One set of rights for each of the two controllers.
    EXPECT_EQ(card.rights.size(), 2u);

    // A template change since the last compilation shows.
    site->execute(prod(), QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = 'No Access' where EMP_NUM = '00000001'"));
    EXPECT_FALSE(explainer.explainCard(QStringLiteral("00000001"))->compiledInStep);
}

// Each test in the fixture runs once for each back end that availableBackends returns, named after
// it by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, AccessConfigTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
