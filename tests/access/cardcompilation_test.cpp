// Compiling some cards alone, beside the whole compilation, on every back
// end: random sequences of card and configuration changes, each compiled
// for the cards it concerns, leave CLKEMP and ACCCTL holding the rows a
// whole compilation writes (IKEY aside); a failure half-way leaves the
// cards' old rows whole.

#include "compilationsupport.h"
#include "tcpproxy.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::compilation;

namespace {

// "ALL" is the day used by the all-day rule line in addConfiguration.
const QStringList kDays = {QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"), QStringLiteral("ALL"), QStringLiteral("SUNDAY")};
// Names as cards write them: several forms of a template, none, and names no
// template bears.
const QStringList kCardTemplates = {QStringLiteral("Sales"), QStringLiteral("sales"),     QStringLiteral("Night"), QStringLiteral("NIGHT"),
                                    QStringLiteral("Doors"), QStringLiteral("No Access"), QStringLiteral(""),      QStringLiteral("Later"),
                                    QStringLiteral("Porch"), QStringLiteral("porch"),     QStringLiteral("büro"),  QStringLiteral("BÜRO")};
// Names as templates are stored: two of them differ only in case, and one
// is upper-cased beyond ASCII, so that the lines of a card's template are
// found however the card and the template write its name.
const QStringList kTemplates = {QStringLiteral("Sales"), QStringLiteral("Night"), QStringLiteral("Doors"), QStringLiteral("Later"),
                                QStringLiteral("Porch"), QStringLiteral("SALES"), QStringLiteral("Büro")};
// Entry kinds. addRandomEntry gives "Group" a unit group name, and gives "MAU" a type name of 20
// or 21 with a single-bit port.
const QStringList kTypes = {QStringLiteral("Unit"), QStringLiteral("Clock"), QStringLiteral("Biometric"), QStringLiteral("Group"),
                            QStringLiteral("MAU")};
// A lower-case name and a numeric-looking name test how group names are matched.
const QStringList kGroups = {QStringLiteral("North"), QStringLiteral("south"), QStringLiteral("21")};

// Numbers are zero-padded to eight digits, so 7 becomes "00000007". This is one character short of
// the nine-character number the failure test uses to overflow varchar(8).
QString cardNumber(int n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

// Every row without its IKEY, sorted, and whether the IKEY values are unique
// across both tables.
struct RowsAndKeys {
    QStringList rows;
    bool ikeysUnique = true;
};

// runContent separates each row from its IKEY. Putting the IKEYs into a set removes duplicates, so
// for example {14, 15, 15} gives a set of 2 against a list of 3, and ikeysUnique is false.
RowsAndKeys rowsAndKeys(const CompiledTables &tables)
{
    const RunContent content = runContent(tables);
    const QSet<qint64> distinct(content.ikeys.cbegin(), content.ikeys.cend());
    return {content.rows, distinct.size() == content.ikeys.size()};
}

// A fresh compiler and a silent progress are used for each whole compilation, so one run carries
// nothing into the next.
CompileOutcome compileAll(const Database &prod)
{
    AccessCompiler compiler(prod);
    SilentProgress progress;
    return compiler.compile(progress);
}

// Takes the read's value directly. The snapshot is passed to compileChangedConfiguration as the
// state before a change.
AccessSnapshot snapshotOf(const Database &prod)
{
    SilentProgress progress;
    return readAccessSnapshot(prod, progress).value();
}

class CardCompilationTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // One AccessSite per back end is shared by every test of the suite. It is created on first use
    // in SetUp and destroyed in TearDownTestSuite.
    static std::map<TestBackend, std::unique_ptr<AccessSite>> &sites()
    {
        static std::map<TestBackend, std::unique_ptr<AccessSite>> shared;
        return shared;
    }
    static void TearDownTestSuite() { sites().clear(); }

    void SetUp() override
    {
        // operator[] inserts an empty pointer the first time a back end is seen, and this triggers
        // the construction below.
        auto &shared = sites()[GetParam()];
        if (!shared)
            shared = std::make_unique<AccessSite>(GetParam());
        site = shared.get();
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        // The shared site is reset and its notifications are cleared, so each test starts empty
        // even though the site outlives it.
        site->reset();
        site->notifier().informed.clear();
    }

    const Database &prod() const { return site->prod(); }

    // Rules 1-3, three unit groups, templates of every entry kind, and
    // cards spread over them.
    void addConfiguration(std::mt19937 &random) const
    {
        // Rule 1 covers Monday and Tuesday 9:00 to 17:00, rule 2 is all day on "ALL", and rule 3
        // is Sunday 22:00 to 23:59.
        site->addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
        site->addTimedRuleLine(1, kDays[1], QTime(9, 0), QTime(17, 0));
        site->addAllDayRuleLine(2, kDays[2]);
        site->addTimedRuleLine(3, kDays[3], QTime(22, 0), QTime(23, 59));
        site->addMember(kGroups[0], 11, 0);
        // "NORTH" is the upper-cased spelling of kGroups[0], so that group has members under two
        // spellings.
        site->addMember(QStringLiteral("NORTH"), 12, 1);
        site->addMember(kGroups[1], 13, 2);
        site->addMember(kGroups[2], 14, 1);
        for (int entry = 0; entry < 12; ++entry)
            addRandomEntry(random);
        // Thirty cards, numbered 0 to 29. Each staff number is shared by three cards: card 7 gets
        // "S2" (7 / 3 = 2).
        for (int card = 0; card < 30; ++card)
            site->addCard(cardNumber(card), QStringLiteral("S%1").arg(card / 3), pick(random, kCardTemplates));
    }

    void addRandomEntry(std::mt19937 &random) const
    {
        const QString type = pick(random, kTypes);
        // The rule is 1 to 3, the type name 1 to 6 and the port 0 to 2, unless the kind overrides
        // them below.
        const int rule = 1 + int(random() % 3);
        QString typeName = QString::number(1 + random() % 6);
        QVariant port = int(random() % 3);
        if (type == QLatin1String("Group"))
            typeName = pick(random, kGroups);
        if (type == QLatin1String("MAU")) {
            typeName = QString::number(20 + random() % 2);
            // The port is one bit, 1 << 0 to 1 << 5, which is one of 1, 2, 4, 8, 16 or 32.
            port = 1 << (random() % 6);
        }
        // The template comes from kTemplates, and the last two values are an access type of 0 to 2
        // and the port.
        site->addEntry(pick(random, kTemplates), type, typeName, rule, int(random() % 3), port);
    }

    // The index is the random value modulo the list size, so it is always within the list.
    static QString pick(std::mt19937 &random, const QStringList &from) { return from.at(qsizetype(random() % from.size())); }

    // One change to a card, compiled for the cards it concerns.
    void changeOneCard(std::mt19937 &random, int &nextCard) const
    {
        AccessCompiler compiler(prod());
        SilentProgress progress;
        // The number is any card issued so far. It may already have been deleted or renumbered, in
        // which case the update or delete below changes nothing but the number is still compiled.
        const QString number = cardNumber(int(random() % nextCard));
        QStringList concerned{number};
        switch (random() % 4) {
        // Moves the card to a random template name, including an empty name or one that no
        // template bears.
        case 0:
            site->execute(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = ? where EMP_NUM = ?"), {pick(random, kCardTemplates), number});
            break;
        case 1:
            // Only the new card is concerned. The randomly picked number is not touched.
            concerned = {cardNumber(nextCard)};
            site->addCard(cardNumber(nextCard++), QStringLiteral("S%1").arg(random() % 12), pick(random, kCardTemplates));
            break;
        case 2: site->execute(QStringLiteral("delete from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {number}); break;
        case 3:
            // Both the old and the new number are concerned, so the old number's rows are removed
            // and the new number's rows are written. cardNumber(nextCard) is read here before the
            // increment in the update, so both name the same card.
            concerned << cardNumber(nextCard);
            site->execute(QStringLiteral("update CONTROLLER_EMP_INFO set EMP_NUM = ? where EMP_NUM = ?"), {cardNumber(nextCard++), number});
            break;
        }
        // The compiler was built before the change. compileCards reads the cards' current state
        // itself.
        const CompileOutcome outcome = compiler.compileCards(concerned, progress);
        ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
        // A card change is always expected to compile as SomeCards.
        EXPECT_EQ(outcome.scope, CompileScope::SomeCards);
    }

    // One change to the templates, rules or unit groups, compiled for the
    // cards of the templates it changed.
    void changeConfiguration(std::mt19937 &random) const
    {
        // The snapshot has to be taken before the change, because compileChangedConfiguration
        // compares it with the tables afterwards.
        const AccessSnapshot before = snapshotOf(prod());
        const int rule = 1 + int(random() % 3);
        switch (random() % 7) {
        case 0: site->addTimedRuleLine(rule, pick(random, kDays), QTime(6, 0), QTime(8, 30)); break;
        case 1: site->execute(QStringLiteral("delete from AccRule where iRuleNum = ? and ADAYOFWEEK = ?"), {rule, pick(random, kDays)}); break;
        case 2: site->addMember(pick(random, kGroups), 15 + int(random() % 3), int(random() % 3)); break;
        // Clock ids 11 to 14 come from addConfiguration, and 15 to 17 can be added by case 2, so a
        // delete may hit no member.
        case 3: site->execute(QStringLiteral("delete from ClkGroup where iClockID = ?"), {11 + int(random() % 7)}); break;
        case 4: addRandomEntry(random); break;
        case 5:
            // Deletes only the lines of one rule, and matches the template name regardless of
            // case.
            site->execute(QStringLiteral("delete from AccGroup where upper(aGroupName) = upper(?) and iRuleid = ?"),
                          {pick(random, kTemplates), rule});
            break;
        case 6:
            site->execute(QStringLiteral("update AccGroup set iacctype = 1, aaccName = 'Time Only' where upper(aGroupName) = upper(?)"),
                          {pick(random, kTemplates)});
            break;
        }
        AccessCompiler compiler(prod());
        SilentProgress progress;
        // The scope is not checked here, because a random change may concern some cards or all of
        // them.
        const CompileOutcome outcome = compiler.compileChangedConfiguration(before, progress);
        ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    }

    AccessSite *site = nullptr;
};

TEST_P(CardCompilationTest, RandomChangesCompiledForTheirCardsLeaveWhatAWholeCompilationWrites)
{
    // Fixed seeds make each sequence of changes repeatable. The seed is shown in any failure
    // trace.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // The site is reset for each seed, so the sequences do not build on each other.
        site->reset();
        addConfiguration(random);
        ASSERT_TRUE(compileAll(prod()).done());
        // New card numbers continue after the 30 cards from addConfiguration.
        int nextCard = 30;
        for (int change = 0; change < 30; ++change) {
            SCOPED_TRACE("change " + std::to_string(change));
            // About one change in three is to the configuration, and the rest are to single cards.
            if (random() % 3 == 0)
                changeConfiguration(random);
            else
                changeOneCard(random, nextCard);
            // After every change, the incrementally compiled rows, ignoring IKEY, must equal what
            // a reference compilation writes. The IKEYs must stay unique across both tables.
            const RowsAndKeys incremental = rowsAndKeys(readCompiledTables(prod()));
            EXPECT_TRUE(incremental.ikeysUnique);
            ASSERT_EQ(incremental.rows, rowsAndKeys(referenceCompilation(prod())).rows);
        }
        const RowsAndKeys incremental = rowsAndKeys(readCompiledTables(prod()));
        // More than 20 rows must remain, so the comparison is not made between near-empty tables.
        ASSERT_GT(incremental.rows.size(), 20);
        ASSERT_TRUE(compileAll(prod()).done());
        const CompiledTables whole = readCompiledTables(prod());
        EXPECT_EQ(incremental.rows, rowsAndKeys(whole).rows);
        // After a whole compilation the IKEYs must be exactly those that ikeysOfOneRun gives for
        // the tables.
        EXPECT_EQ(runContent(whole).ikeys, ikeysOfOneRun(whole));
    }
}

// A card recompiled alone keeps the rows and their order; its IKEY values
// follow the highest of both tables.
TEST_P(CardCompilationTest, ACardRecompiledAloneTakesTheIkeysAboveTheHighestInTheWholeRunsOrder)
{
    site->addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
    site->addTimedRuleLine(1, kDays[1], QTime(9, 0), QTime(17, 0));
    site->addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    site->addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("8"), 1, 0, 1);
    site->addCard(cardNumber(1), QStringLiteral("S1"), QStringLiteral("Office"));
    site->addCard(cardNumber(2), QStringLiteral("S2"), QStringLiteral("Office"));
    ASSERT_TRUE(compileAll(prod()).done());
    const CompiledTables whole = readCompiledTables(prod());
    // Both cards together write 12 rows, six per card.
    ASSERT_EQ(whole.clkEmp.size() + whole.accCtl.size(), 12);

    AccessCompiler compiler(prod());
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compileCards({cardNumber(1)}, progress);
    ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
    // One card's share of those rows is 2 CLKEMP rows and 4 ACCCTL rows, 6 in all.
    EXPECT_EQ(outcome.counts.cards, 1);
    EXPECT_EQ(outcome.counts.clkEmpRows, 2);
    EXPECT_EQ(outcome.counts.accCtlRows, 4);

    // The card's rows, in the whole run's order, now numbered 14 to 19.
    const auto ofCard = [](const QStringList &rows, const QString &number) {
        QStringList mine;
        for (const QString &row : rows) {
            if (row.startsWith(number))
                mine << row;
        }
        return mine;
    };
    const CompiledTables after = readCompiledTables(prod());
    QStringList expected = ofCard(whole.clkEmp, cardNumber(1)) + ofCard(whole.accCtl, cardNumber(1));
    // The pre-increment makes the six rows 14 to 19.
    qint64 ikey = 13;
    for (QString &row : expected) {
        QStringList cells = row.split(QLatin1Char('|'));
        // Cell 2 of a row holds the IKEY, which is replaced with the expected number.
        cells[2] = QString::number(++ikey);
        row = cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(ofCard(after.clkEmp, cardNumber(1)) + ofCard(after.accCtl, cardNumber(1)), expected);
    // The other card's rows, IKEYs included, are left exactly as the whole run wrote them.
    EXPECT_EQ(ofCard(after.clkEmp, cardNumber(2)) + ofCard(after.accCtl, cardNumber(2)),
              ofCard(whole.clkEmp, cardNumber(2)) + ofCard(whole.accCtl, cardNumber(2)));
}

TEST_P(CardCompilationTest, AConfigurationChangeTouchesOnlyTheCardsOfItsTemplatesUnlessThatIsMoreWork)
{
    site->addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
    site->addTimedRuleLine(2, kDays[1], QTime(9, 0), QTime(17, 0));
    site->addEntry(QStringLiteral("Small"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    site->addEntry(QStringLiteral("Large"), QStringLiteral("Unit"), QStringLiteral("8"), 2, 0, 1);
    // The card writes "small" while the template is stored as "Small". It is the only card of that
    // template, and nine cards use "Large".
    site->addCard(cardNumber(0), QStringLiteral("S0"), QStringLiteral("small"));
    for (int card = 1; card < 10; ++card)
        site->addCard(cardNumber(card), QStringLiteral("S%1").arg(card), QStringLiteral("Large"));
    ASSERT_TRUE(compileAll(prod()).done());

    struct Case {
        const char *what;
        QString statement;
        CompileScope scope;
        qint64 cards;
    };
    // The cases run in order on the same tables, each one on top of the changes before it.
    const std::vector<Case> cases{
        {"a rule line added to the small template's rule",
         QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                        "select aRuleName, iRuleNUM, 'FRIDAY', LALLDAY, TSTART, TEND, LPINREQ, 999 from AccRule where iRuleNum = 1"),
         CompileScope::SomeCards, 1},
        {"the large template's unit changed", QStringLiteral("update AccGroup set aTypename = '9' where aGroupName = 'Large'"),
         CompileScope::AllCards, 10},
        {"a unit group no template uses", QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values ('Idle', 1, 0)"),
         CompileScope::SomeCards, 0},
    };
    for (const Case &change : cases) {
        SCOPED_TRACE(change.what);
        // The snapshot is taken anew before each case.
        const AccessSnapshot before = snapshotOf(prod());
        site->execute(change.statement);
        AccessCompiler compiler(prod());
        SilentProgress progress;
        const CompileOutcome outcome = compiler.compileChangedConfiguration(before, progress);
        ASSERT_TRUE(outcome.done()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.scope, change.scope);
        EXPECT_EQ(outcome.counts.cards, change.cards);
        EXPECT_EQ(rowsAndKeys(readCompiledTables(prod())).rows, rowsAndKeys(referenceCompilation(prod())).rows);
    }
}

TEST_P(CardCompilationTest, AFailureHalfWayLeavesTheCardsOldRowsWhole)
{
    site->addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
    // Rule 9's Tuesday line has a null date-time for its start and 9:00 for its end.
    site->addRuleLine(9, kDays[1], QVariant(QMetaType::fromType<QDateTime>()), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    site->addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    // "Broken" uses rule 9, so every card moved to it meets the line without a start.
    site->addEntry(QStringLiteral("Broken"), QStringLiteral("Unit"), QStringLiteral("8"), 9, 0, 1);
    for (int card = 0; card < 3; ++card)
        site->addCard(cardNumber(card), QStringLiteral("S%1").arg(card), QStringLiteral("Office"));
    ASSERT_TRUE(compileAll(prod()).done());
    const CompiledTables before = readCompiledTables(prod());

    // The last card's template has a line without a start: its rows cannot
    // be written, after the first two cards' rows were deleted and rewritten.
    site->execute(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = 'Broken' where EMP_NUM = ?"), {cardNumber(2)});
    AccessCompiler compiler(prod());
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compileCards({cardNumber(0), cardNumber(1), cardNumber(2)}, progress);
    // The failure comes from writing, and the error names the invalid date and time.
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("is not a valid date and time"))) << outcome.error.toStdString();
    // All three cards' rows are back as they were, including those of the cards rewritten before
    // the failure.
    EXPECT_EQ(readCompiledTables(prod()), before);

    // The compiler writes again after the failure.
    site->execute(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = '' where EMP_NUM = ?"), {cardNumber(2)});
    // The same compiler, and card 2 compiled alone, succeed after the failed run.
    ASSERT_TRUE(compiler.compileCards({cardNumber(2)}, progress).done());
    EXPECT_EQ(rowsAndKeys(readCompiledTables(prod())).rows, rowsAndKeys(referenceCompilation(prod())).rows);
}

INSTANTIATE_TEST_SUITE_P(Backends, CardCompilationTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

// --- failures that need a site of their own --------------------------------

class CardCompilationFailureTest : public ::testing::TestWithParam<TestBackend> {};

// The database refuses a row: the card's new number is too long for the
// controller service's column. The card's rows under its old number stay.
TEST_P(CardCompilationFailureTest, AStatementFailingAfterTheDeleteRollsTheCardBack)
{
    // A site of its own, because CLKEMP is dropped and recreated here, which the shared site must
    // not see.
    AccessSite site(GetParam());
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    site.execute(QStringLiteral("drop table CLKEMP"));
    // EMP_NUM is limited to eight characters.
    site.execute(QStringLiteral("create table CLKEMP (EMP_NUM varchar(8), STAFFNO varchar(20), IKEY integer, "
                                "CONTROLLER_NUM integer, READER_SIDE_RIGHTS varchar(100), IACCESSLEVEL integer, "
                                "AACCESSLEVEL varchar(50))"));
    site.addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
    site.addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    site.addCard(cardNumber(1), QStringLiteral("S1"), QStringLiteral("Office"));
    site.addCard(cardNumber(2), QStringLiteral("S2"), QStringLiteral("Office"));
    ASSERT_TRUE(compileAll(site.prod()).done());
    const CompiledTables before = readCompiledTables(site.prod());

    // The nine-character number does not fit in CLKEMP.EMP_NUM.
    site.execute(QStringLiteral("update CONTROLLER_EMP_INFO set EMP_NUM = '000000001' where EMP_NUM = ?"), {cardNumber(1)});
    AccessCompiler compiler(site.prod());
    SilentProgress progress;
    // The old number's rows are deleted first, and then writing under the new number fails.
    const CompileOutcome outcome = compiler.compileCards({cardNumber(1), QStringLiteral("000000001")}, progress);
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("truncation"))) << outcome.error.toStdString();
    // The rollback leaves card 1's rows under its old number.
    EXPECT_EQ(readCompiledTables(site.prod()), before);
}

// The link to the database breaks while the cards' rows are written (the
// network to the server fails, or the embedded engine's administrator ends
// the attachment): nothing of the run stays.
TEST_P(CardCompilationFailureTest, AConnectionCutHalfWayLeavesTheCardsOldRowsWhole)
{
    if (GetParam() == TestBackend::Sqlite)
        GTEST_SKIP() << "an SQLite file stays readable to the connection that has it open";
    AccessSite site(GetParam());
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    site.addTimedRuleLine(1, kDays[0], QTime(9, 0), QTime(17, 0));
    site.addEntry(QStringLiteral("Office"), QStringLiteral("Unit"), QStringLiteral("7"), 1, 0, 2);
    site.addEntry(QStringLiteral("Night"), QStringLiteral("Unit"), QStringLiteral("8"), 1, 0, 1);
    QStringList cards;
    // All 40 cards are compiled to "Office" and then moved to "Night", but only the first 30 are
    // recompiled below.
    for (int card = 0; card < 40; ++card) {
        cards << cardNumber(card);
        site.addCard(cardNumber(card), QStringLiteral("S%1").arg(card), QStringLiteral("Office"));
    }
    ASSERT_TRUE(compileAll(site.prod()).done());
    const CompiledTables before = readCompiledTables(site.prod());
    site.execute(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = 'Night'"));

    std::unique_ptr<TcpProxy> network;
    std::unique_ptr<Database> compiling;
    std::unique_ptr<Database> monitor;
    std::function<void()> breakLink;
    if (GetParam() == TestBackend::FirebirdServer) {
        // "Server Name" holds host/port, and the port defaults to 3050 when it is missing.
        const QStringList server = site.prod().spec().parameter(QStringLiteral("Server Name")).split(QLatin1Char('/'));
        network = std::make_unique<TcpProxy>(server.value(0), quint16(server.value(1, QStringLiteral("3050")).toUInt()));
        ConnectionSpec spec = site.prod().spec();
        // The compiling connection is pointed at the proxy, so cutting the proxy breaks only that
        // link.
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
        // The monitor ends, through mon$attachments, the user attachments whose id is above its
        // own.
        breakLink = [&] {
            const Status ended = monitor->execute(SqlQuery(QStringLiteral("delete from mon$attachments where mon$attachment_id > current_connection "
                                                                          "and mon$system_flag = 0")));
            ASSERT_TRUE(ended.ok()) << ended.error().toStdString();
        };
    }
    // The link is broken at the 20th writing step, part of the way through the 30 cards.
    int steps = 0;
    WritingPhaseProgress progress([&] {
        if (++steps == 20)
            breakLink();
    });
    AccessCompiler compiler(*compiling);
    const CompileOutcome outcome = compiler.compileCards(cards.mid(0, 30), progress);
    EXPECT_EQ(outcome.status, CompileStatus::WriteFailed);
    EXPECT_FALSE(outcome.error.isEmpty());
    // The tables are checked through a new connection and read in one go, because the compiling
    // connection is broken.
    EXPECT_EQ(readCompiledTablesAtOnce(*openSecondConnection(site.prod(), QStringLiteral("checking"))), before);
}

// One instance of the failure tests runs for each available back end.
INSTANTIATE_TEST_SUITE_P(Backends, CardCompilationFailureTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
