// The access compilation into CLKEMP and ACCCTL on every back end: the rows
// and IKEY values it writes, the bad input it refuses without touching the
// previous content, and what readers and a second workstation see meanwhile.

#include "compilationsupport.h"
#include "tcpproxy.h"

#include "access/compiledtables.h"
#include "access/syntheticsite.h"
#include "frame/controllerindexes.h"

#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::compilation;

namespace {

// Day names as the rule lines store them; the compiled ACCCTL rows carry them into ADAYOFWEEK
// unchanged.
const QString kMonday = QStringLiteral("MONDAY");
const QString kTuesday = QStringLiteral("TUESDAY");

// Runs one whole compilation against the given database with a SilentProgress sink and hands back
// the outcome, so a test can check its status, error text and row counts.
CompileOutcome compile(const Database &database, CompileOptions options = {})
{
    AccessCompiler compiler(database, options);
    SilentProgress progress;
    return compiler.compile(progress);
}

// Joins the cells with '|', the same separator readCompiledTables uses for each row, so an
// expected row can be written cell by cell; for example {"1", "S1"} becomes "1|S1".
QString row(std::initializer_list<const char *> cells)
{
    QStringList texts;
    for (const char *cell : cells)
        texts << QString::fromUtf8(cell);
    return texts.join(QLatin1Char('|'));
}

class CompilationTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // One site per back end for the whole suite; every test starts from an
    // empty access configuration.
    static std::map<TestBackend, std::unique_ptr<AccessSite>> &sites()
    {
        // Holds one site per back end for the whole suite; building a site happens only on the
        // first test of that back end, and reset() in SetUp clears it between tests.
        static std::map<TestBackend, std::unique_ptr<AccessSite>> shared;
        return shared;
    }
    // Drops every shared site once the suite ends, so no connection outlives the suite.
    static void TearDownTestSuite() { sites().clear(); }

    void SetUp() override
    {
        // operator[] adds an empty pointer the first time a back end is asked for, which the next
        // line fills.
        auto &shared = sites()[GetParam()];
        if (!shared)
            shared = std::make_unique<AccessSite>(GetParam());
        site = shared.get();
        // A site that failed to open stops the test here, before any test body runs against it.
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        // Clearing the access configuration and both notifier lists keeps one test's cards, rules
        // and reports from showing up in the next test on the same shared site.
        site->reset();
        site->notifier().informed.clear();
        site->notifier().errors.clear();
    }

    // The production database of the current back end, the one every compilation in this fixture
    // reads from and writes to.
    const Database &prod() const { return site->prod(); }

    // A template "Office" with unit 7 side B under Monday and Tuesday
    // 09:00-17:00, access only, and one card on it.
    void addOfficeExample() const
    {
        // Rule 1 gets two timed lines, one per day, so every card on this template yields two
        // ACCCTL rows.
        site->addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
        site->addTimedRuleLine(1, kTuesday, QTime(9, 0), QTime(17, 0));
        // The last two arguments show up in the compiled row as IACCESSLEVEL 0 and
        // READER_SIDE_RIGHTS 2, as the expected rows of the first test show.
        site->addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
        site->addCard(QStringLiteral("00000001"), QStringLiteral("S1"), QStringLiteral("Office"));
    }

    AccessSite *site = nullptr;
};

// One card, one unit and two rule lines share a single IKEY counter that starts at 2: the CLKEMP
// row takes 2 and the two ACCCTL rows, one per rule line, take 3 and 4.
TEST_P(CompilationTest, OneUnitUnderTwoRuleLinesGivesIkeysTwoThreeFour)
{
    addOfficeExample();
    const CompileOutcome outcome = compile(prod());
    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.cards, 1);
    EXPECT_EQ(outcome.counts.clkEmpRows, 1);
    // One CLKEMP row for the unit right and one ACCCTL row for each of rule 1's two lines.
    EXPECT_EQ(outcome.counts.accCtlRows, 2);

    const CompiledTables tables = readCompiledTables(prod());
    // The column order is EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS,
    // IACCESSLEVEL, AACCESSLEVEL, matching the table created in CompiledTableShapeTest.
    EXPECT_EQ(tables.clkEmp, QStringList{row({"00000001", "S1", "2", "7", "2", "0", "Access Only"})});
    // Times are written on the 12/30/1899 base date; the remaining cells are the day name, the
    // all-day flag and the PIN flag, in ACCCTL's column order.
    EXPECT_EQ(tables.accCtl,
              (QStringList{row({"00000001", "S1", "3", "7", "2", "MONDAY", "FALSE", "12/30/1899 09:00:00", "12/30/1899 17:00:00", "FALSE"}),
                           row({"00000001", "S1", "4", "7", "2", "TUESDAY", "FALSE", "12/30/1899 09:00:00", "12/30/1899 17:00:00", "FALSE"})}));
    // A successful run sends nothing to the notifier.
    EXPECT_EQ(site->notifier().total(), 0);
}

// Checks two things: an all-day line is written from 00:00 of the base date to 00:00 of the next
// day, and a timed line keeps only hours and minutes.
TEST_P(CompilationTest, AllDayLineRunsToMidnightAndTimesAreWrittenToTheMinute)
{
    site->addAllDayRuleLine(1, QStringLiteral("ALL"));
    // 08:15:42 and 12:30:59.500 are expected back as 08:15:00 and 12:30:00, so seconds and
    // milliseconds are dropped rather than rounded.
    site->addRuleLine(2, kMonday, QDateTime(QDate(1899, 12, 30), QTime(8, 15, 42)), QDateTime(QDate(1899, 12, 30), QTime(12, 30, 59, 500)), false,
                      true);
    site->addEntry(QStringLiteral("Always"), QStringLiteral("Clock"), QStringLiteral("3"), 1, 2, 0);
    site->addEntry(QStringLiteral("Always"), QStringLiteral("Biometric"), QStringLiteral("40"), 2, 1, 0);
    site->addCard(QStringLiteral("00000002"), QStringLiteral("S2"), QStringLiteral("Always"));
    ASSERT_TRUE(compile(prod()).done());

    const CompiledTables tables = readCompiledTables(prod());
    // Clock and Biometric entries are placed in CLKEMP by entry order, after the card's first
    // IKEY: the Clock right takes 2 and the Biometric right takes 3. Access levels 2 and 1 are
    // written with the texts "Time & Access" and "Time Only".
    EXPECT_EQ(tables.clkEmp,
              (QStringList{row({"00000002", "S2", "2", "3", "0", "2", "Time & Access"}), row({"00000002", "S2", "3", "40", "0", "1", "Time Only"})}));
    // The ACCCTL rows continue the same counter at 4 and 5, after both of the card's CLKEMP rows.
    EXPECT_EQ(tables.accCtl,
              (QStringList{row({"00000002", "S2", "4", "3", "0", "ALL", "TRUE", "12/30/1899 00:00:00", "12/31/1899 00:00:00", "FALSE"}),
                           row({"00000002", "S2", "5", "40", "0", "MONDAY", "FALSE", "12/30/1899 08:15:00", "12/30/1899 12:30:00", "TRUE"})}));
}

// Two MAU entries name the same unit and rule with sides 1 and 4. They are expected to merge into
// one right whose READER_SIDE_RIGHTS is 5.
TEST_P(CompilationTest, MultiAccessReadersOfOneRuleAddUpToOneRight)
{
    site->addTimedRuleLine(1, kMonday, QTime(7, 0), QTime(19, 0));
    site->addTimedRuleLine(1, kTuesday, QTime(7, 0), QTime(19, 0));
    site->addEntry(QStringLiteral("Lab"), QStringLiteral("MAU"), QStringLiteral("9"), 1, 0, 1);
    site->addEntry(QStringLiteral("Lab"), QStringLiteral("MAU"), QStringLiteral("9"), 1, 0, 4);
    site->addCard(QStringLiteral("00000003"), QStringLiteral("S3"), QStringLiteral("Lab"));
    ASSERT_TRUE(compile(prod()).done());

    const CompiledTables tables = readCompiledTables(prod());
    // One CLKEMP row with sides 1 and 4 combined into 5, not one row per entry.
    EXPECT_EQ(tables.clkEmp, QStringList{row({"00000003", "S3", "2", "9", "5", "0", "Access Only"})});
    ASSERT_EQ(tables.accCtl.size(), 2);
    // section(…, 3, 4) picks the CONTROLLER_NUM and READER_SIDE_RIGHTS cells, so each ACCCTL row
    // must carry the merged side as well.
    for (const QString &line : tables.accCtl)
        EXPECT_EQ(line.section(QLatin1Char('|'), 3, 4), QStringLiteral("9|5")) << line.toStdString();
}

// A Group entry expands into one right per member of the group named in the entry, and each right
// takes that member's unit and side, not the entry's.
TEST_P(CompilationTest, UnitGroupGivesOneRowPerMemberWithItsOwnUnitAndSide)
{
    site->addMember(QStringLiteral("Doors"), 1, 0);
    site->addMember(QStringLiteral("Doors"), 2, 1);
    site->addMember(QStringLiteral("Doors"), 3, 2);
    site->addMember(QStringLiteral("Gates"), 4, 0);
    site->addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
    // The entry names "doors" in lower case while the members were added as "Doors", so group
    // names match without regard to case; the "Gates" member must not appear.
    site->addEntry(QStringLiteral("Staff"), QStringLiteral("Group"), QStringLiteral("doors"), 1, 2, 0);
    site->addCard(QStringLiteral("00000004"), QStringLiteral("S4"), QStringLiteral("Staff"));
    ASSERT_TRUE(compile(prod()).done());

    const CompiledTables tables = readCompiledTables(prod());
    // Members (1,0), (2,1) and (3,2) each get the entry's access level 2 and IKEYs 2 to 4; their
    // three ACCCTL rows then take 5 to 7.
    EXPECT_EQ(tables.clkEmp,
              (QStringList{row({"00000004", "S4", "2", "1", "0", "2", "Time & Access"}), row({"00000004", "S4", "3", "2", "1", "2", "Time & Access"}),
                           row({"00000004", "S4", "4", "3", "2", "2", "Time & Access"})}));
    ASSERT_EQ(tables.accCtl.size(), 3);
    // Only the first and last ACCCTL rows are checked, for their IKEY, unit, side and day.
    EXPECT_TRUE(tables.accCtl[0].startsWith(QStringLiteral("00000004|S4|5|1|0|MONDAY")));
    EXPECT_TRUE(tables.accCtl[2].startsWith(QStringLiteral("00000004|S4|7|3|2|MONDAY")));
}

// Within one template, equal unit, side and access level collapse to one CLKEMP row, yet ACCCTL
// still gets rows for every rule line of every entry.
TEST_P(CompilationTest, DuplicateUnitRightsCollapsePerTemplateButEveryRuleLineCounts)
{
    site->addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
    site->addTimedRuleLine(1, kTuesday, QTime(9, 0), QTime(17, 0));
    site->addTimedRuleLine(2, QStringLiteral("SATURDAY"), QTime(10, 0), QTime(12, 0));
    // The same unit and side twice in one template, under two rules.
    site->addEntry(QStringLiteral("Day"), QStringLiteral("Unit"), QStringLiteral("5"), 1, 0, 1);
    // Same unit 5, side 1 and level 0 as the entry before, under rule 2: it adds no CLKEMP row but
    // does add rule 2's Saturday row.
    site->addEntry(QStringLiteral("Day"), QStringLiteral("Unit"), QStringLiteral("5"), 2, 0, 1);
    // Another access type is a right of its own.
    site->addEntry(QStringLiteral("Day"), QStringLiteral("Unit"), QStringLiteral("5"), 2, 1, 1);
    // Another template with the same unit.
    site->addEntry(QStringLiteral("Other"), QStringLiteral("Unit"), QStringLiteral("5"), 2, 0, 1);
    site->addCard(QStringLiteral("00000005"), QStringLiteral("S5"), QStringLiteral("Day"));
    site->addCard(QStringLiteral("00000006"), QStringLiteral("S6"), QStringLiteral("Other"));
    ASSERT_TRUE(compile(prod()).done());

    const CompiledTables tables = readCompiledTables(prod());
    // Card 5 gets IKEY 2 for level 0 and 3 for level 1, then four ACCCTL rows take 4 to 7, so card
    // 6's first row takes 8.
    EXPECT_EQ(tables.clkEmp,
              (QStringList{row({"00000005", "S5", "2", "5", "1", "0", "Access Only"}), row({"00000005", "S5", "3", "5", "1", "1", "Time Only"}),
                           row({"00000006", "S6", "8", "5", "1", "0", "Access Only"})}));
    // Day: Monday and Tuesday of rule 1, Saturday of rule 2 once per entry.
    EXPECT_EQ(tables.accCtl.size(), 5);
    // Card 5's four rows: Monday and Tuesday from the first entry, then Saturday from each of the
    // two rule-2 entries.
    EXPECT_EQ(tables.accCtl.filter(QStringLiteral("00000005|")).size(), 4);
    EXPECT_EQ(tables.accCtl.filter(QStringLiteral("00000006|S6|9|5|1|SATURDAY")).size(), 1);
    // The same configuration must also match referenceCompilation row for row.
    EXPECT_EQ(tables, referenceCompilation(prod()));
}

// Template names on cards match without regard to case, and each card gets its own rows with fresh
// IKEYs, even when it shares a staff number with another card.
TEST_P(CompilationTest, CardsMatchTheirTemplateWithoutRegardToCaseAndEachCardGetsItsOwnRows)
{
    addOfficeExample();
    // This card reuses staff number S1; the rows stay apart because they are keyed by card number.
    site->addCard(QStringLiteral("00000011"), QStringLiteral("S1"), QStringLiteral("OFFICE"));
    site->addCard(QStringLiteral("00000012"), QStringLiteral("S2"), QStringLiteral("office"));
    const CompileOutcome outcome = compile(prod());
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.counts.clkEmpRows, 3);
    EXPECT_EQ(outcome.counts.accCtlRows, 6);

    const CompiledTables tables = readCompiledTables(prod());
    // Each card uses three IKEYs (one CLKEMP, two ACCCTL), so the cards start at 2, 5 and 8.
    EXPECT_EQ(tables.clkEmp,
              (QStringList{row({"00000001", "S1", "2", "7", "2", "0", "Access Only"}), row({"00000011", "S1", "5", "7", "2", "0", "Access Only"}),
                           row({"00000012", "S2", "8", "7", "2", "0", "Access Only"})}));
    EXPECT_EQ(tables, referenceCompilation(prod()));
}

// Each case still counts the card as read, but none may write a row to either table.
TEST_P(CompilationTest, CardsWithoutAUsableTemplateGetNoRows)
{
    // Each case pairs a trace label with the template value stored on the card; a null QVariant of
    // QString type stands for a card with no template value at all.
    const QList<std::pair<const char *, QVariant>> cases{
        {"empty template (a leaver)", QStringLiteral("")},
        {"no template at all", QVariant(QMetaType::fromType<QString>())},
        {"No Access", QStringLiteral("No Access")},
        {"a name no template bears", QStringLiteral("Nobody")},
        {"a template of a unit group that does not exist", QStringLiteral("Ghosts")},
        {"a template whose entries lack the reader side", QStringLiteral("Sideless")},
    };
    for (const auto &[what, templateName] : cases) {
        SCOPED_TRACE(what);
        // Each case rebuilds the site, so rows from an earlier case cannot hide an empty result.
        site->reset();
        site->addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
        site->addEntry(QStringLiteral("Ghosts"), QStringLiteral("Group"), QStringLiteral("No such group"), 1, 0, 0);
        // A null int for the last argument gives the Sideless entry no reader side.
        site->addEntry(QStringLiteral("Sideless"), QStringLiteral("Unit"), QStringLiteral("3"), 1, 0, QVariant(QMetaType::fromType<int>()));
        site->addCard(QStringLiteral("00000020"), QStringLiteral("S20"), templateName);
        const CompileOutcome outcome = compile(prod());
        ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.counts.cards, 1);
        // A default CompiledTables has both tables empty.
        EXPECT_EQ(readCompiledTables(prod()), CompiledTables{});
    }
}

// Checks that a run with no cards clears rows an earlier run wrote, rather than leaving them in
// place.
TEST_P(CompilationTest, NoCardsLeaveBothTablesEmpty)
{
    addOfficeExample();
    ASSERT_TRUE(compile(prod()).done());
    ASSERT_FALSE(readCompiledTables(prod()).clkEmp.isEmpty());
    // Removes every card after a first run has filled both tables.
    site->execute(QStringLiteral("delete from CONTROLLER_EMP_INFO"));
    const CompileOutcome outcome = compile(prod());
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.counts.cards, 0);
    EXPECT_EQ(readCompiledTables(prod()), CompiledTables{});
}

// Each case makes the run fail part way through. The outcome must be WriteFailed with a telling
// error, the tables must keep the previous run's rows, and report() must pass the error text on to
// the notifier.
TEST_P(CompilationTest, BadValuesRollBackAndLeaveThePreviousContentWhole)
{
    struct BadInput {
        const char *what;
        std::function<void(const AccessSite &)> add;
        const char *message;
    };
    const QDateTime nine(QDate(1899, 12, 30), QTime(9, 0));
    // A null QDateTime stands for an unset start or end time of a rule line.
    const QVariant none(QMetaType::fromType<QDateTime>());
    const std::vector<BadInput> cases{
        {"a rule line without a start", [&](const AccessSite &s) { s.addRuleLine(9, kMonday, none, nine); }, "is not a valid date and time"},
        {"a rule line without an end", [&](const AccessSite &s) { s.addRuleLine(9, kMonday, nine, none); }, "is not a valid date and time"},
        {"a unit that is not a number",
         [&](const AccessSite &s) {
             s.addTimedRuleLine(9, kMonday, QTime(9, 0), QTime(10, 0));
             // Turns the rule-9 entry's unit name into text that is not a number, so the failure
             // comes from reading the unit rather than the times.
             s.execute(QStringLiteral("update AccGroup set aTypename = 'East door' where iRuleid = 9"));
         },
         "East door"},
    };
    // informed is cleared inside the loop so each case checks only its own report.
    for (const BadInput &bad : cases) {
        SCOPED_TRACE(bad.what);
        site->reset();
        site->notifier().informed.clear();
        addOfficeExample();
        ASSERT_TRUE(compile(prod()).done());
        // The content of a successful run, which the failing run below must leave exactly as it
        // was.
        const CompiledTables before = readCompiledTables(prod());

        // A second template using the bad line, on a card after the good one,
        // so that rows were already written when the failure comes.
        site->addEntry(QStringLiteral("Broken"), QStringLiteral("Unit"), QStringLiteral("8"), 9, 0, 1);
        // The bad rule line is added after the Broken entry that refers to rule 9.
        bad.add(*site);
        site->addCard(QStringLiteral("00000099"), QStringLiteral("S99"), QStringLiteral("Broken"));
        const CompileOutcome outcome = compile(prod());
        EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
        EXPECT_TRUE(outcome.error.contains(QLatin1String(bad.message))) << outcome.error.toStdString();
        // Rows for card 00000001 were already written in the failed run, so equality here shows
        // the whole run was rolled back.
        EXPECT_EQ(readCompiledTables(prod()), before);

        // report() is expected to put exactly the outcome's error text into the informed list.
        AccessCompiler::report(outcome, site->notifier());
        EXPECT_EQ(site->notifier().informed, QStringList{outcome.error});
    }
}

// The console's door override, issued from another window while the
// progress window lets events through, must not ride on the compilation's
// transaction: it is committed on its own, or, where the database has one
// writer at a time, refused until the run has ended.
TEST_P(CompilationTest, AStatementOnTheControllerConnectionDuringARunStaysOutOfTheCompilation)
{
    // The good card's rows are written first, then a bad rule line fails the
    // run and rolls it back.
    addOfficeExample();
    // Rule 9's line has no start time, so the run fails once it reaches card 00000099's template,
    // after the good card's rows are written.
    site->addRuleLine(9, kMonday, QVariant(QMetaType::fromType<QDateTime>()), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    site->addEntry(QStringLiteral("Broken"), QStringLiteral("Unit"), QStringLiteral("8"), 9, 0, 1);
    site->addCard(QStringLiteral("00000099"), QStringLiteral("S99"), QStringLiteral("Broken"));
    // The statement the progress callback issues on the same production connection while the
    // compilation is writing.
    const SqlQuery doorOverride(QStringLiteral("insert into DOOR_EMER (IEMER) values (?)"), {1});
    // Counts the committed override rows as the production connection sees them.
    const auto overrides = [this] { return prod().scalar(SqlQuery(QStringLiteral("select count(*) from DOOR_EMER"))).value().toInt(); };

    // An SQLite file takes one writer at a time: the override waits for the
    // run's lock, here briefly.
    const bool oneWriter = GetParam() == TestBackend::Sqlite;
    // Shortens SQLite's busy wait so the refused override fails after 300 ms instead of blocking
    // the test.
    if (oneWriter)
        site->execute(QStringLiteral("pragma busy_timeout = 300"));
    // Sets the wait back to 15000 ms when the test ends, however it ends, because the site is
    // shared with later tests.
    const auto restoreWait = qScopeGuard([&] {
        if (oneWriter)
            site->execute(QStringLiteral("pragma busy_timeout = 15000"));
    });

    // Both writer kinds must keep the override out of the run's transaction.
    for (const WriterKind writer : {WriterKind::Native, WriterKind::Portable}) {
        SCOPED_TRACE(writer == WriterKind::Native ? "native" : "portable");
        site->execute(QStringLiteral("delete from DOOR_EMER"));
        // Empty until the callback first runs; it holds the override's status so the check can
        // happen after the run.
        std::optional<Status> overridden;
        // The callback issues the override only once, on its first call during the writing phase.
        WritingPhaseProgress progress([&] {
            if (!overridden)
                overridden = prod().execute(doorOverride);
        });
        CompileOptions options;
        options.writer = writer;
        AccessCompiler compiler(prod(), options);
        const CompileOutcome outcome = compiler.compile(progress);
        EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
        EXPECT_EQ(readCompiledTables(prod()), CompiledTables{});
        // Without a value the callback never ran, and the run proves nothing about the override.
        ASSERT_TRUE(overridden.has_value());
        // On SQLite the override is refused while the run holds the write lock, so no row exists
        // until it is issued again after the run.
        if (oneWriter) {
            EXPECT_FALSE(overridden->ok());
            EXPECT_EQ(overrides(), 0);
            // Once the run has ended the override goes through.
            EXPECT_TRUE(prod().execute(doorOverride).ok());
        } else {
            // On the other back ends the override succeeds on its own; because the run is rolled
            // back afterwards, the row surviving below shows it was not part of the run's
            // transaction.
            EXPECT_TRUE(overridden->ok()) << overridden->error().toStdString();
        }
        // Exactly one override row either way: a rolled-back override would give 0, and a
        // duplicate would give 2.
        EXPECT_EQ(overrides(), 1);
    }
}

// A template with a bad rule line fails nothing while no card uses it; the Office card's two
// ACCCTL rows are still written.
TEST_P(CompilationTest, BadLineOfATemplateNoCardUsesIsHarmless)
{
    addOfficeExample();
    site->addRuleLine(9, kMonday, QVariant(QMetaType::fromType<QDateTime>()), QVariant(QMetaType::fromType<QDateTime>()));
    site->addEntry(QStringLiteral("Unused"), QStringLiteral("Unit"), QStringLiteral("8"), 9, 0, 1);
    const CompileOutcome outcome = compile(prod());
    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.accCtlRows, 2);
}

// A configuration with every kind of entry, names in several cases,
// duplicates and entries the compilation skips.
void addMixedConfiguration(const AccessSite &s)
{
    // Rule 1 has two timed lines, rule 2 has one all-day line, and rule 3 has two late-evening
    // lines, so entries differ in how many ACCCTL rows they give.
    s.addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
    s.addTimedRuleLine(1, kTuesday, QTime(9, 0), QTime(17, 0));
    s.addAllDayRuleLine(2, QStringLiteral("ALL"));
    s.addTimedRuleLine(3, QStringLiteral("SUNDAY"), QTime(22, 0), QTime(23, 59));
    s.addTimedRuleLine(3, QStringLiteral("SATURDAY"), QTime(22, 0), QTime(23, 59));
    s.addMember(QStringLiteral("North"), 11, 0);
    s.addMember(QStringLiteral("North"), 12, 1);
    s.addMember(QStringLiteral("NORTH"), 13, 2);
    s.addMember(QStringLiteral("south"), 14, 0);
    // Group "20" shares its name with the MAU entries' unit 20, so a compilation that confused the
    // two entry types would give different rows.
    s.addMember(QStringLiteral("20"), 15, 1); // a group named like a multi-access unit
    const QString sales = QStringLiteral("Sales");
    s.addEntry(sales, QStringLiteral("Unit"), QStringLiteral("1"), 1, 0, 1);
    s.addEntry(sales, QStringLiteral("Clock"), QStringLiteral("2"), 1, 2, 0);
    s.addEntry(sales, QStringLiteral("Group"), QStringLiteral("north"), 2, 2, 0);
    s.addEntry(sales, QStringLiteral("MAU"), QStringLiteral("20"), 1, 0, 1);
    s.addEntry(sales, QStringLiteral("MAU"), QStringLiteral("20"), 1, 0, 8);
    s.addEntry(sales, QStringLiteral("MAU"), QStringLiteral("20"), 3, 1, 2);
    s.addEntry(sales, QStringLiteral("Unit"), QStringLiteral("1"), 3, 0, 1);
    // "SALES" differs from "Sales" only in case and adds a Unit entry that duplicates one of
    // Sales' and a Biometric entry.
    s.addEntry(QStringLiteral("SALES"), QStringLiteral("Unit"), QStringLiteral("1"), 1, 0, 1);
    s.addEntry(QStringLiteral("SALES"), QStringLiteral("Biometric"), QStringLiteral("30"), 2, 1, 0);
    s.addEntry(QStringLiteral("Night"), QStringLiteral("group"), QStringLiteral("SOUTH"), 3, 2, 0);
    // A null reader side on a Night entry, one of the entries the compilation skips.
    s.addEntry(QStringLiteral("Night"), QStringLiteral("clock"), QStringLiteral("3"), 3, 2, QVariant(QMetaType::fromType<int>()));
    s.addEntry(QStringLiteral("Night"), QStringLiteral("MAU"), QStringLiteral("21"), 3, 0, 2);
    s.addEntry(QStringLiteral("Night"), QStringLiteral("MAU"), QStringLiteral("21"), 3, 2, 16);
    // Nine template values in all: case variants of Sales and Night, an empty name, "No Access",
    // an unknown name and a null value.
    const QVariant cardTemplates[] = {QStringLiteral("Sales"), QStringLiteral("sales"),   QStringLiteral("Night"),
                                      QStringLiteral("SALES"), QStringLiteral(""),        QStringLiteral("No Access"),
                                      QStringLiteral("night"), QStringLiteral("Unknown"), QVariant(QMetaType::fromType<QString>())};
    // 36 cards cycle through the nine values, four cards each. The card numbers run from 00000100
    // to 00000135, zero-padded to eight digits; c / 2 gives each staff number to two cards, so S0
    // holds cards 100 and 101.
    for (int c = 0; c < 36; ++c) {
        s.addCard(QStringLiteral("%1").arg(c + 100, 8, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(c / 2),
                  cardTemplates[c % std::size(cardTemplates)]);
    }
}

// Every writer kind, batch size and way of supplying rows must produce exactly what
// referenceCompilation produces, including the IKEYs.
TEST_P(CompilationTest, IndexedCompilationWritesWhatTheNestedLoopWrites)
{
    addMixedConfiguration(*site);
    // Names the server compares as equal to "Sales" but the nested loop does
    // not: a trailing space, and the same name in another case with one.
    site->addCard(QStringLiteral("00000900"), QStringLiteral("S90"), QStringLiteral("Sales "));
    // Two extra cards bring the count to 38. Because the expected tables come from
    // referenceCompilation, the compilation must not match these names to Sales even though the
    // server would.
    site->addCard(QStringLiteral("00000901"), QStringLiteral("S91"), QStringLiteral("sales  "));
    // Guards that the configuration is large enough to span several batches of every size tried
    // below.
    const CompiledTables expected = referenceCompilation(prod());
    ASSERT_GT(expected.clkEmp.size(), 50);
    ASSERT_GT(expected.accCtl.size(), 100);

    for (const WriterKind writer : {WriterKind::Native, WriterKind::Portable}) {
        // A batch of 1 row, 7 rows that do not divide the row counts evenly, and 32 rows.
        for (const int batchRows : {1, 7, 32}) {
            // The writer either takes the rows from data held in the database or receives every
            // row sent to it.
            for (const bool rowsInDatabase : {true, false}) {
                SCOPED_TRACE(testing::Message() << (writer == WriterKind::Native ? "native" : "portable") << " batch " << batchRows
                                                << (rowsInDatabase ? " rows in the database" : " every row sent"));
                CompileOptions options;
                options.writer = writer;
                options.writerOptions.batchRows = batchRows;
                options.writerOptions.rowsInDatabase = rowsInDatabase;
                const CompileOutcome outcome = compile(prod(), options);
                ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
                // 36 cards from the mixed configuration plus the two trailing-space cards.
                EXPECT_EQ(outcome.counts.cards, 38);
                EXPECT_EQ(outcome.counts.clkEmpRows, expected.clkEmp.size());
                EXPECT_EQ(outcome.counts.accCtlRows, expected.accCtl.size());
                EXPECT_EQ(readCompiledTables(prod()), expected);
            }
        }
    }
}

// The compiled cells keep exactly the stored text, with no trimming of text cells, no case folding
// and no change to non-ASCII letters.
TEST_P(CompilationTest, StoredValuesAreThoseOfTheQuotedStatementText)
{
    // Texts keep their spaces, non-ASCII letters and case; an empty staff
    // number is stored as empty text, not NULL.
    site->addTimedRuleLine(1, QStringLiteral("monday"), QTime(9, 0), QTime(17, 0));
    // Sets the all-day and PIN flags of every rule to texts other than TRUE/FALSE, which must be
    // copied to ACCCTL as they are.
    site->execute(QStringLiteral("update AccRule set LALLDAY = 'False', LPINREQ = 'T'"));
    // The unit name " 42" has a leading space yet is still written as CONTROLLER_NUM 42.
    site->addEntry(QStringLiteral("Büro Süd"), QStringLiteral("Unit"), QStringLiteral(" 42"), 1, 0, 1);
    site->execute(QStringLiteral("update AccGroup set aaccName = 'Zutritt für Gäste'"));
    // The card's template "BÜRO SÜD" must match "Büro Süd" without regard to case, non-ASCII
    // letters included; the empty staff number must stay empty.
    site->addCard(QStringLiteral("0000 77"), QStringLiteral(""), QStringLiteral("BÜRO SÜD"));
    ASSERT_TRUE(compile(prod()).done());

    const CompiledTables tables = readCompiledTables(prod());
    // The two '|' in a row show the empty STAFFNO; the access level text comes from the updated
    // aaccName.
    EXPECT_EQ(tables.clkEmp, QStringList{QStringLiteral("0000 77||2|42|1|0|Zutritt für Gäste")});
    EXPECT_EQ(tables.accCtl, QStringList{QStringLiteral("0000 77||3|42|1|monday|False|12/30/1899 09:00:00|12/30/1899 17:00:00|T")});
    // Confirms on the database itself that the empty staff number was not stored as NULL.
    EXPECT_EQ(prod().scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP where STAFFNO is null"))).value().toInt(), 0);
}

// Records every progress call as text so a test can compare the whole sequence, with runs of
// step() calls folded into one entry.
class RecordingProgress final : public ProgressSink {
public:
    void setCaption(const QString &caption) override { log << QStringLiteral("caption ") + caption; }
    void setLabel(const QString &label) override { log << QStringLiteral("label ") + label; }
    void restart(qint64 maximum) override { log << QStringLiteral("restart %1").arg(maximum); }
    // Adds to the last entry while it is a "steps" entry: "steps 2" becomes "steps 3"; any other
    // call in between starts a new "steps 1".
    void step() override
    {
        // mid(6) skips the six characters of "steps " to read the count.
        if (!log.isEmpty() && log.back().startsWith(QLatin1String("steps ")))
            log.back() = QStringLiteral("steps %1").arg(log.back().mid(6).toInt() + 1);
        else
            log << QStringLiteral("steps 1");
    }

    QStringList log;
};

TEST_P(CompilationTest, ProgressIsSteppedForEveryTemplateLineAndEveryCard)
{
    // The MAU entry below adds a multi-access line, and the card with template "None" counts as a
    // second card even though it matches nothing.
    addOfficeExample(); // two template lines, no multi-access line
    site->addTimedRuleLine(2, kMonday, QTime(6, 0), QTime(7, 0));
    site->addEntry(QStringLiteral("Office"), QStringLiteral("MAU"), QStringLiteral("9"), 2, 0, 1);
    site->addCard(QStringLiteral("00000002"), QStringLiteral("S2"), QStringLiteral("None"));
    RecordingProgress progress;
    AccessCompiler compiler(prod());
    ASSERT_TRUE(compiler.compile(progress).done());

    // Three phases in a fixed order, each announced by a label and each restarted with its own
    // maximum before its steps. The time-unit phase restarts at 2 and steps twice, once for each
    // of the two cards.
    EXPECT_EQ(progress.log,
              (QStringList{QStringLiteral("label Updating Access Units"), QStringLiteral("caption Updating Access Control"),
                           QStringLiteral("restart 3"), QStringLiteral("steps 3"), QStringLiteral("label Updating Multi-Access Units"),
                           QStringLiteral("caption Updating Multi-Access Control"), QStringLiteral("restart 1"), QStringLiteral("steps 1"),
                           QStringLiteral("label Updating Time Units"), QStringLiteral("restart 2"), QStringLiteral("steps 2")}));
}

// Readers on other connections must see either the whole old content or the whole new content,
// never a mix, and the new content only after the commit.
TEST_P(CompilationTest, ReadersSeeTheOldContentUntilTheCommitAndThenTheNew)
{
    addMixedConfiguration(*site);
    ASSERT_TRUE(compile(prod()).done());
    const CompiledTables before = readCompiledTables(prod());
    // Change the configuration so that the new content differs.
    site->addTimedRuleLine(1, QStringLiteral("WEDNESDAY"), QTime(9, 0), QTime(17, 0));
    const CompiledTables after = referenceCompilation(prod());
    ASSERT_NE(before, after);

    // A reader on its own thread and connection, reading both tables in one
    // transaction over and over.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> mixed{0};
    // The thread keeps reading until stop is set; mixed counts every snapshot that equals neither
    // the old nor the new tables.
    std::thread reader([&] {
        {
            // The inner block closes the connection on the reader thread itself, before the thread
            // ends.
            const auto connection = openSecondConnection(prod(), QStringLiteral("reader thread"));
            while (!stop) {
                const CompiledTables seen = readCompiledTablesAtOnce(*connection);
                if (seen != before && seen != after)
                    ++mixed;
                ++reads;
            }
        }
    });

    // And a reader on this thread, looking between the rows the compilation
    // writes.
    const auto connection = openSecondConnection(prod(), QStringLiteral("reader"));
    int checks = 0;
    // Each callback reads from this thread on a second connection while the run is writing, and
    // must still see the old content.
    WritingPhaseProgress progress([&] {
        ++checks;
        EXPECT_EQ(readCompiledTablesAtOnce(*connection), before);
        // The short pause gives the reader thread time to read while the run is in the middle of
        // its writes.
        QThread::msleep(2);
    });
    AccessCompiler compiler(prod());
    const CompileOutcome outcome = compiler.compile(progress);
    // Lets the reader thread take some reads after the commit before it is stopped.
    QThread::msleep(50);
    stop = true;
    reader.join();

    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    // 36 is the number of cards the mixed configuration adds.
    EXPECT_EQ(checks, 36);
    EXPECT_EQ(readCompiledTablesAtOnce(*connection), after);
    EXPECT_GT(reads.load(), 0);
    // No snapshot of the two tables may mix the old content with the new.
    EXPECT_EQ(mixed.load(), 0);
}

// While a run is in progress, a second compile() on the same compiler returns Ignored, and a
// compiler on another connection gives up after its 200 ms lock wait with the busy message.
TEST_P(CompilationTest, ASecondCompilationIsRefusedWhileOneRunsAndARepeatedRequestIsIgnored)
{
    addMixedConfiguration(*site);
    const CompiledTables expected = referenceCompilation(prod());
    const auto otherWorkstation = openSecondConnection(prod(), QStringLiteral("other workstation"));
    CompileOptions impatient;
    // A short lock wait makes the other workstation give up quickly instead of waiting for the run
    // to end.
    impatient.writerOptions.lockWait = std::chrono::milliseconds(200);
    AccessCompiler other(*otherWorkstation, impatient);

    AccessCompiler compiler(prod());
    std::optional<CompileOutcome> repeated;
    std::optional<CompileOutcome> second;
    // Both requests are made from inside the first run's writing phase, once only; second being
    // set stops later calls.
    WritingPhaseProgress progress([&] {
        if (second)
            return;
        SilentProgress silent;
        repeated = compiler.compile(silent);
        second = other.compile(silent);
    });
    const CompileOutcome outcome = compiler.compile(progress);

    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    ASSERT_TRUE(repeated && second);
    EXPECT_EQ(repeated->status, CompileStatus::Ignored);
    EXPECT_EQ(second->status, CompileStatus::WriteFailed);
    // The refusal must carry compilationBusyMessage() as its error text.
    EXPECT_EQ(second->error, compilationBusyMessage());
    EXPECT_EQ(readCompiledTables(prod()), expected);

    // Once the first has finished, the other workstation compiles as usual
    // (its reading statements may return the rows in another order).
    SilentProgress silent;
    EXPECT_TRUE(other.compile(silent).done());
    const CompiledTables afterOther = readCompiledTables(prod());
    // The rows are compared through runContent, because the other connection may read cards in
    // another order.
    EXPECT_EQ(runContent(afterOther), runContent(expected));
    // The IKEYs must still be numbered as one run, the same set of numbers ikeysOfOneRun derives
    // from the expected tables.
    EXPECT_EQ(runContent(afterOther).ikeys, ikeysOfOneRun(expected));
}

TEST_P(CompilationTest, ASecondCompilationWaitsAndTheTablesHoldOneWholeRun)
{
    // Both tables start empty: deleting nothing locks nothing, so only the
    // lock taken at the start keeps the runs apart.
    addMixedConfiguration(*site);
    // The second run's content must equal this one.
    const CompiledTables expected = referenceCompilation(prod());

    std::optional<CompileOutcome> second;
    std::thread otherWorkstation;
    bool started = false;
    // On the first callback a second workstation starts a compilation on its own thread and
    // connection; later callbacks do nothing.
    WritingPhaseProgress progress([&] {
        if (started)
            return;
        started = true;
        // The thread captures by reference, so second is written on it and read only after join().
        otherWorkstation = std::thread([&] {
            const auto connection = openSecondConnection(prod(), QStringLiteral("waiting workstation"));
            AccessCompiler other(*connection);
            SilentProgress silent;
            second = other.compile(silent);
        });
        // Gives the other run time to reach the lock before this run goes on writing.
        QThread::msleep(300); // let it reach the lock
    });
    AccessCompiler compiler(prod());
    const CompileOutcome outcome = compiler.compile(progress);
    // The second run can finish only after the first one has released its lock.
    otherWorkstation.join();

    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->done()) << second->error.toStdString();
    // The second run's rows, each once, numbered as one run.
    const CompiledTables tables = readCompiledTables(prod());
    // Only one run's rows may remain; rows from both runs in the tables would fail this check.
    EXPECT_EQ(runContent(tables), runContent(expected));
    EXPECT_EQ(runContent(tables).ikeys, ikeysOfOneRun(expected));
}

TEST_P(CompilationTest, SyntheticSiteCompilesToItsExpectedRowCounts)
{
    // A site of 70 cards, 4 templates of 6 entries each and 3 rule lines, whose row counts the
    // generator works out in advance.
    SyntheticSiteShape shape;
    shape.cards = 70;
    shape.templates = 4;
    shape.entriesPerTemplate = 6;
    shape.ruleLines = 3;
    const auto generated = generateSyntheticSite(prod(), shape);
    ASSERT_TRUE(generated.ok()) << generated.error().toStdString();
    const CompileOutcome outcome = compile(prod());
    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.clkEmpRows, generated->expectedClkEmpRows);
    EXPECT_EQ(outcome.counts.accCtlRows, generated->expectedAccCtlRows);
    // Besides the counts, the rows themselves must match referenceCompilation.
    EXPECT_EQ(readCompiledTables(prod()), referenceCompilation(prod()));
}

// The indexes that find a card's compiled rows: a whole run may set them
// aside while it writes, but they stand again after it, whether it committed
// or was rolled back, and a card is then recompiled alone through them.
TEST_P(CompilationTest, TheCardIndexesStandAfterAWholeRunThatCommittedAndAfterOneThatFailed)
{
    // Each index that controllerIndexStatements lists for this back end must exist; a failed
    // lookup stops the check.
    const auto expectIndexes = [&] {
        for (const IndexStatement &index : controllerIndexStatements(prod().kind())) {
            const auto exists = prod().indexExists(index.name);
            ASSERT_TRUE(exists.ok()) << exists.error().toStdString();
            EXPECT_TRUE(*exists) << index.name.toStdString();
        }
    };
    addOfficeExample();
    ASSERT_TRUE(compile(prod()).done());
    expectIndexes();
    const CompiledTables committed = readCompiledTables(prod());

    // An entry whose unit is text and not a number makes the next run fail once it reaches card
    // 00000099.
    site->addEntry(QStringLiteral("Broken"), QStringLiteral("Unit"), QStringLiteral("East door"), 1, 0, 1);
    site->addCard(QStringLiteral("00000099"), QStringLiteral("S99"), QStringLiteral("Broken"));
    // A failed run must also leave the indexes in place and the committed rows untouched.
    ASSERT_EQ(compile(prod()).status, CompileStatus::WriteFailed);
    expectIndexes();
    EXPECT_EQ(readCompiledTables(prod()), committed);

    // Removes the bad card and adds a Wednesday line to rule 1, so recompiling card 00000001
    // changes its rows.
    site->execute(QStringLiteral("delete from CONTROLLER_EMP_INFO where EMP_NUM = '00000099'"));
    site->addTimedRuleLine(1, QStringLiteral("WEDNESDAY"), QTime(9, 0), QTime(17, 0));
    AccessCompiler compiler(prod());
    SilentProgress progress;
    // compileCards recompiles only the listed card, using the indexes checked above.
    ASSERT_TRUE(compiler.compileCards({QStringLiteral("00000001")}, progress).done());
    // Only .rows is compared, so the IKEYs a single-card compilation gives are not checked here.
    EXPECT_EQ(runContent(readCompiledTables(prod())).rows, runContent(referenceCompilation(prod())).rows);
}

// Every test of the suite runs once per back end that availableBackends() reports, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, CompilationTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

// --- compiled tables the controller service declared otherwise ------------

class CompiledTableShapeTest : public ::testing::TestWithParam<TestBackend> {};

// Recreates CLKEMP and ACCCTL with every text column widened to 100 and then to 2000 characters,
// and checks that each batch size still writes the expected rows.
TEST_P(CompiledTableShapeTest, WiderTextColumnsReceiveTheSameRows)
{
    AccessSite site(GetParam());
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    addMixedConfiguration(site);
    const CompiledTables expected = referenceCompilation(site.prod());
    ASSERT_GT(expected.accCtl.size(), 100); // several batches of rows

    // Every text column as wide as the service may declare it. On Firebird a
    // batch of such rows can be larger than one statement's parameters may
    // be, and a batch of many rows has more inserts than one block may hold:
    // the batches are made to fit, whatever number of rows is asked for.
    for (const int width : {100, 2000}) {
        SCOPED_TRACE(width);
        const QString text = QStringLiteral("varchar(%1)").arg(width);
        // Each width starts from freshly created, empty tables.
        site.execute(QStringLiteral("drop table CLKEMP"));
        site.execute(QStringLiteral("drop table ACCCTL"));
        site.execute(QStringLiteral("create table CLKEMP (EMP_NUM %1, STAFFNO %1, IKEY integer, CONTROLLER_NUM integer, "
                                    "READER_SIDE_RIGHTS %1, IACCESSLEVEL integer, AACCESSLEVEL %1)")
                         .arg(text));
        site.execute(QStringLiteral("create table ACCCTL (EMP_NUM %1, STAFFNO %1, IKEY integer, CONTROLLER_NUM integer, "
                                    "READER_SIDE_RIGHTS %1, ADAYOFWEEK %1, LALLDAY %1, TSTART timestamp, TEND timestamp, LPINREQ %1)")
                         .arg(text));
        // 32 rows and 400 rows per batch; the larger one exceeds the ACCCTL row count of more than
        // 100 checked above.
        for (const int batchRows : {32, 400}) {
            SCOPED_TRACE(testing::Message() << "batch " << batchRows);
            CompileOptions options;
            options.writerOptions.batchRows = batchRows;
            const CompileOutcome outcome = compile(site.prod(), options);
            ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
            EXPECT_EQ(readCompiledTables(site.prod()), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CompiledTableShapeTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

// --- failures that need a site of their own --------------------------------

class CompilationFailureTest : public ::testing::TestWithParam<TestBackend> {};

// One value that does not fit its column rolls back the whole run, including rows for cards that
// were valid.
TEST_P(CompilationFailureTest, AValueTooLongForItsColumnRollsBackTheWholeRun)
{
    AccessSite site(GetParam());
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    // The controller service may declare its tables narrower than ours.
    site.execute(QStringLiteral("drop table CLKEMP"));
    // EMP_NUM is limited to eight characters here, so a nine-character card number cannot be
    // stored.
    site.execute(QStringLiteral("create table CLKEMP (EMP_NUM varchar(8), STAFFNO varchar(20), IKEY integer, "
                                "CONTROLLER_NUM integer, READER_SIDE_RIGHTS varchar(100), IACCESSLEVEL integer, "
                                "AACCESSLEVEL varchar(50))"));
    site.addTimedRuleLine(1, kMonday, QTime(9, 0), QTime(17, 0));
    site.addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    site.addCard(QStringLiteral("00000001"), QStringLiteral("S1"), QStringLiteral("Office"));
    ASSERT_TRUE(compile(site.prod()).done());
    const CompiledTables before = readCompiledTables(site.prod());
    ASSERT_EQ(before.clkEmp.size(), 1);

    // "000000002" has nine characters, which overflows EMP_NUM(8); the valid card 00000003 follows
    // it.
    site.addCard(QStringLiteral("000000002"), QStringLiteral("S2"), QStringLiteral("Office"));
    site.addCard(QStringLiteral("00000003"), QStringLiteral("S3"), QStringLiteral("Office"));
    const CompileOutcome outcome = compile(site.prod());
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    // The error must name the truncation, and the tables must keep the earlier run's single row.
    EXPECT_TRUE(outcome.error.contains(QLatin1String("truncation"))) << outcome.error.toStdString();
    EXPECT_EQ(readCompiledTables(site.prod()), before);
}

// The compilation's connection is cut after its tenth writing step. Afterwards a fresh connection
// must find the old content and every controller index in place, and the error must have been
// reported.
TEST_P(CompilationFailureTest, ADatabaseThatGoesAwayMidRunLeavesNothingPartial)
{
    // This case is skipped on SQLite, since there is no separate link there that can be broken.
    if (GetParam() == TestBackend::Sqlite)
        GTEST_SKIP() << "an SQLite file stays readable to the connection that has it open";
    AccessSite site(GetParam());
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    addMixedConfiguration(site);
    ASSERT_TRUE(compile(site.prod()).done());
    const CompiledTables before = readCompiledTables(site.prod());
    site.addTimedRuleLine(1, QStringLiteral("WEDNESDAY"), QTime(9, 0), QTime(17, 0));

    // The compilation runs on a connection of its own whose link to the
    // database breaks half-way: the network to the server fails, or the
    // embedded engine's administrator ends the attachment.
    std::unique_ptr<TcpProxy> network;
    std::unique_ptr<Database> compiling;
    std::unique_ptr<Database> monitor;
    std::function<void()> breakLink;
    if (GetParam() == TestBackend::FirebirdServer) {
        // The server parameter has the form host/port; when no port is given, 3050 is used.
        const QStringList server = site.prod().spec().parameter(QStringLiteral("Server Name")).split(QLatin1Char('/'));
        // The compilation talks to the server through this proxy, so cutting the proxy breaks only
        // that link.
        network = std::make_unique<TcpProxy>(server.value(0), quint16(server.value(1, QStringLiteral("3050")).toUInt()));
        ConnectionSpec spec = site.prod().spec();
        // Only the Server Name line is redirected to the proxy's local port; all other connection
        // parameters stay the same.
        for (QString &line : spec.parameters) {
            if (line.startsWith(QLatin1String("Server Name="), Qt::CaseInsensitive))
                line = QStringLiteral("Server Name=127.0.0.1/%1").arg(network->port());
        }
        compiling = std::make_unique<Database>(QStringLiteral("compiling"));
        ASSERT_TRUE(compiling->open(spec).ok());
        breakLink = [&] { network->cut(); };
    } else {
        compiling = openSecondConnection(site.prod(), QStringLiteral("compiling"));
        monitor = openSecondConnection(site.prod(), QStringLiteral("monitor"));
        // The compilation writes on an attachment it opens itself, after the
        // monitor's.
        breakLink = [&] {
            // Deletes every non-system attachment opened after the monitor's own, which ends the
            // compilation's attachment mid-run.
            const Status ended = monitor->execute(SqlQuery(QStringLiteral("delete from mon$attachments where mon$attachment_id > current_connection "
                                                                          "and mon$system_flag = 0")));
            ASSERT_TRUE(ended.ok()) << ended.error().toStdString();
        };
    }
    int steps = 0;
    // The link is broken on the tenth writing step, once rows have been written.
    WritingPhaseProgress progress([&] {
        if (++steps == 10)
            breakLink();
    });
    AccessCompiler compiler(*compiling);
    const CompileOutcome outcome = compiler.compile(progress);
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    EXPECT_FALSE(outcome.error.isEmpty());

    AccessCompiler::report(outcome, site.notifier());
    // report() must pass exactly the run's error text to the notifier.
    EXPECT_EQ(site.notifier().informed, QStringList{outcome.error});
    const auto checking = openSecondConnection(site.prod(), QStringLiteral("checking"));
    EXPECT_EQ(readCompiledTablesAtOnce(*checking), before);
    // The indexes that a whole run may set aside must exist again even though the run never
    // finished.
    for (const IndexStatement &index : controllerIndexStatements(checking->kind())) {
        const auto exists = checking->indexExists(index.name);
        EXPECT_TRUE(exists.ok() && *exists) << index.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CompilationFailureTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
