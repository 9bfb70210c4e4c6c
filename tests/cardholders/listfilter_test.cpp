// The card-holder list filtered as the operator types: every word the start
// of a staff number, surname or forenames in any case, wildcards taken
// literally, within the navigator's list (classification, group, hidden
// card-holders, view restriction), read a page at a time in every order and
// by every plan, on every back end.

#include "cardholders/cardholderbrowser.h"
#include "cardholders/cardholderlistfilter.h"
#include "cardholders/cardholderlistloader.h"

#include "support/loggedinsite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each back end's site gets 260 extra card-holders. The browser then lists them all in
// staff-number order, and every test changes that list through the browser.
class ListFilterTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    ListFilterTest() : LoggedInSite(GetParam()) {}

    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        addCardHolders();
        // The browser keeps a reference to the data, so the data is created first and both live as
        // long as the fixture.
        data = std::make_unique<CardHolderData>(*context);
        browser = std::make_unique<CardHolderBrowser>(*context, *data);
        ASSERT_TRUE(browser->showAll().ok());
        ASSERT_TRUE(browser->sortBy(SortColumn::StaffNo).ok());
    }

    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }

    // Fails the current test on any statement error.
    void execute(const SqlQuery &statement) const
    {
        const Status done = cardHolders().execute(statement);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }

    // 260 card-holders: more than two pages, names that share beginnings,
    // NULLs, texts holding "%", "_" and "\", a few leavers.
    void addCardHolders() const
    {
        const char *surnames[] = {"Hughes", "hughson", "Martin", "O_Neil", "ONeil", "100% Pure", "1000 Oaks", "Back\\slash", "Baxter", "MARSH"};
        const char *forenames[] = {"Margaret", "Mark", "hugh", "Ann", "mary", "A_n", "Zoe"};
        // 37 shares no factor with 260, so (i * 37) % 260 gives each staff number 7000–7259 once
        // in a scrambled order. i = 0, 1, 2 give 7000, 7037, 7074.
        for (int i = 0; i < 260; ++i) {
            const QString staff = QString::number(7000 + (i * 37) % 260);
            // Every 11th surname and every 13th forename are NULL, bound through a null QVariant
            // of string type. Every 17th card-holder is a Leaver, and departments run Dept 0, 1,
            // 2. i = 0 has both names NULL and is a Leaver.
            const QVariant surname = i % 11 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(surnames[i % 10]));
            const QVariant forename = i % 13 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(forenames[i % 7]));
            const QString classification = i % 17 == 0 ? QStringLiteral("Leaver") : QStringLiteral("Current");
            execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, Forenames, Department, absClass) values (?, ?, ?, ?, ?)"),
                             {staff, surname, forename, QStringLiteral("Dept %1").arg(i % 3), classification}));
        }
    }

    // Combines the data's card-holder query with the current sort column and the back end's kind,
    // as the filter takes it.
    CardHolderListSql listSql() const
    {
        return CardHolderListSql(data->cardHolderQuery(), sortColumnName(browser->sortColumn()), cardHolders().kind());
    }

    // The list as its own query reads it, narrowed here word by word.
    QStringList reference(const QString &typed) const
    {
        // Runs the list's own query, so hidden card-holders, view restriction, group and
        // classification are applied exactly as the browser applies them.
        SqlQuery query = data->cardHolderQuery().sql();
        // When sorting on a name, the staff number is appended to the query text to break ties,
        // matching the order the pages give.
        if (browser->sortColumn() != SortColumn::StaffNo)
            query.text += QStringLiteral(", StaffNo");
        auto rows = cardHolders().query(query);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList staff;
        const QStringList words = filterWords(typed);
        while (rows && rows->next()) {
            const QStringList values = {rows->value(QStringLiteral("StaffNo")).toString(), rows->value(QStringLiteral("Surname")).toString(),
                                        rows->value(QStringLiteral("Forenames")).toString()};
            // startsWith compares literally, so "%", "_" and "\" match only themselves. A NULL
            // name reads as an empty string and no word starts it.
            const bool all = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
                return std::any_of(values.begin(), values.end(), [&](const QString &v) { return v.startsWith(word, Qt::CaseInsensitive); });
            });
            if (all)
                staff << values.front();
        }
        return staff;
    }

    // Every page of `filter` read by `plan`, staff numbers in order.
    QStringList readAll(const CardHolderListFilter &filter, const CardHolderListFilter::Plan &plan, int pageRows = 100) const
    {
        QStringList staff;
        std::optional<ListKey> after;
        // The cap of 100 pages stops a page that never reports complete from looping forever.
        for (int pages = 0; pages < 100; ++pages) {
            const auto page = filter.page(cardHolders(), plan, after, pageRows);
            EXPECT_TRUE(page.ok()) << page.error().toStdString();
            if (!page)
                break;
            for (const QSqlRecord &row : page->rows)
                staff << row.value(QStringLiteral("StaffNo")).toString();
            if (page->complete)
                break;
            // Every page before the last must be full.
            EXPECT_EQ(int(page->rows.size()), pageRows);
            after = listKeyOf(page->rows.back(), filter.list());
        }
        return staff;
    }

    // Every plan the filter could take gives the reference list, and the
    // plan it chooses and the count agree with it.
    void expectFiltered(const QString &typed)
    {
        const CardHolderListFilter filter(listSql(), typed, cardHolders().kind());
        const QStringList expected = reference(typed);
        using Kind = CardHolderListFilter::Plan::Kind;
        std::vector<CardHolderListFilter::Plan> plans{{Kind::WalkOrder, -1}, {Kind::ListPicks, -1}};
        for (int word = 0; word < filter.words().size(); ++word) {
            if (!filter.indexed(word).text.isEmpty())
                plans.push_back({Kind::WordPicks, word});
        }
        for (const auto &plan : plans) {
            EXPECT_EQ(readAll(filter, plan).join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString())
                << data->cardHolderQuery().text().toStdString() << "filter \"" << typed.toStdString() << "\", plan " << int(plan.kind) << " word "
                << plan.word << ", order " << sortColumnName(browser->sortColumn()).toStdString();
            EXPECT_EQ(readAll(filter, plan, 7), expected) << "pages of 7, plan " << int(plan.kind);
        }
        // The plan the filter chooses from the database, and its count query, must agree with the
        // same reference.
        const auto chosen = filter.plan(cardHolders());
        ASSERT_TRUE(chosen.ok()) << chosen.error().toStdString();
        EXPECT_EQ(readAll(filter, *chosen), expected);
        const auto counted = cardHolders().scalar(filter.count());
        ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
        EXPECT_EQ(counted->toInt(), expected.size()) << typed.toStdString();
    }

    std::unique_ptr<CardHolderData> data;
    std::unique_ptr<CardHolderBrowser> browser;
};

TEST_P(ListFilterTest, EveryWordStartsAStaffNumberSurnameOrForenamesInAnyCaseInEveryOrder)
{
    // Each filter is checked under staff-number, surname and forenames order.
    const char *filters[] = {
        "",          // the whole list
        "hug",       // surnames Hughes, hughson and forenames hugh
        "hug mar",   // Margaret Hughes, Mark Hughson, Hugh Martin, Hugh MARSH...
        "MAR  hug ", // the same, words in another order and spaced
        "70",        // staff numbers
        "7001",      "hughes margaret",
        "zzz",   // nothing
        "ughes", // a word inside a name is no start
    };
    for (const SortColumn column : {SortColumn::StaffNo, SortColumn::Surname, SortColumn::Forenames}) {
        ASSERT_TRUE(browser->sortBy(column).ok());
        for (const char *typed : filters)
            expectFiltered(QString::fromUtf8(typed));
    }
    // "hug mar" finds Margaret Hughes.
    const QStringList found = reference(QStringLiteral("hug mar"));
    EXPECT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), reference(QStringLiteral("hug")).size());
}

TEST_P(ListFilterTest, WildcardsAndTheEscapeCharacterTypedMatchOnlyThemselves)
{
    // Quotes and backslashes are tried as well as the wildcards, and none may change how the SQL
    // is read.
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    for (const char *typed : {"O_", "100%", "%", "_", "A_n", "Back\\", "\\", "o_neil a_", "'", "\"x"}) {
        expectFiltered(QString::fromUtf8(typed));
    }
    // No value starts with "%". "O_" keeps O_Neil but drops ONeil, which a "_" wildcard would have
    // matched.
    EXPECT_TRUE(reference(QStringLiteral("%")).isEmpty());
    EXPECT_FALSE(reference(QStringLiteral("O_")).isEmpty());
    EXPECT_LT(reference(QStringLiteral("O_")).size(), reference(QStringLiteral("O")).size());
}

// Each restriction is added on top of the last, so the final checks run under hidden rows, a view
// restriction, a group and a classification together.
TEST_P(ListFilterTest, HiddenCardHoldersTheViewRestrictionGroupAndClassificationAreKept)
{
    const Database &central = connection(ConnectionId::CentralGlobalID);
    // TSecRec rows hide staff numbers from this user's security code. 7000, 7037 and 7074 all
    // start with "70", so that filter would otherwise find them.
    const QString code = context->user().securityCode;
    for (const char *hidden : {"7000", "7037", "7074"})
        ASSERT_TRUE(
            central.execute(SqlQuery(QStringLiteral("insert into TSecRec (AUserCode, StaffNo) values (?, ?)"), {code, QString::fromLatin1(hidden)}))
                .ok());
    // showAll is called again after each change so the browser rebuilds its query with the new
    // restriction.
    ASSERT_TRUE(browser->showAll().ok());
    expectFiltered(QStringLiteral("70"));
    expectFiltered(QStringLiteral("hug"));
    // The default plan is used here, and none of the hidden numbers may appear in it.
    for (const char *hidden : {"7000", "7037", "7074"})
        EXPECT_FALSE(readAll(CardHolderListFilter(listSql(), QStringLiteral("70"), cardHolders().kind()), {}).contains(QString::fromLatin1(hidden)));

    // The restriction value is written "dept 1" while the rows hold "Dept 1", and every
    // card-holder found must still be in Dept 1.
    ASSERT_TRUE(
        central
            .execute(SqlQuery(QStringLiteral("update users set ARestrictViewField = ?, ARestrictViewValue = ? where upper(aSecurityCode) = upper(?)"),
                              {QStringLiteral("Department"), QStringLiteral("dept 1"), code}))
            .ok());
    ASSERT_TRUE(browser->showAll().ok());
    expectFiltered(QStringLiteral("hug mar"));
    for (const QString &staff : reference(QStringLiteral("hug"))) {
        auto row = cardHolders().scalar(SqlQuery(QStringLiteral("select Department from master where StaffNo = ?"), {staff}));
        EXPECT_EQ(row.valueOr(QVariant()).toString(), QStringLiteral("Dept 1"));
    }

    // The group is registered in GrpNames with four members in Groups. Selecting it narrows the
    // list to them within the view restriction still set.
    execute(SqlQuery(QStringLiteral("insert into GrpNames (ATYPE, GROUPNAME) values (?, ?)"), {QStringLiteral("AType"), QStringLiteral("Night")}));
    for (const char *member : {"7001", "7004", "7010", "7013"})
        execute(SqlQuery(QStringLiteral("insert into Groups (GroupName, StaffNo) values (?, ?)"),
                         {QStringLiteral("Night"), QString::fromLatin1(member)}));
    ASSERT_TRUE(browser->selectGroup(QStringLiteral("Night")).ok());
    expectFiltered(QString());
    expectFiltered(QStringLiteral("7"));
    // The Leaver classification narrows the group's list further before filtering by "m".
    ASSERT_TRUE(browser->selectClassification(QStringLiteral("Leaver")).ok());
    expectFiltered(QStringLiteral("m"));
}

// A newer filter's answers are the only ones taken: the pages of one
// replaced meanwhile never arrive.
TEST_P(ListFilterTest, TheLoaderAnswersOnlyTheLatestFilter)
{
    std::vector<std::pair<quint64, int>> pages;
    std::vector<std::pair<quint64, int>> counts;
    // The three callbacks record each answer with its generation; a failed page or count is
    // recorded as -1. Photographs are ignored.
    CardHolderListLoader loader(
        [&](quint64 generation, const Result<ListPage> &page) { pages.emplace_back(generation, page ? int(page->rows.size()) : -1); },
        [&](quint64 generation, const Result<int> &count) { counts.emplace_back(generation, count.valueOr(-1)); },
        [](const QHash<QString, QImage> &) {});
    // Six filters are opened in quick succession, each one replacing the one before.
    for (const char *typed : {"h", "hu", "hug", "hug m", "hug ma", "hug mar"})
        loader.open(cardHolders().spec(), CardHolderListFilter(listSql(), QString::fromUtf8(typed), cardHolders().kind()), 100);
    QElapsedTimer waited;
    waited.start();
    // Waits up to 30 s for both a page and a count. A final event pass then lets any late answer
    // from an older filter arrive before the counts are checked.
    while ((pages.empty() || counts.empty()) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    const int expected = int(reference(QStringLiteral("hug mar")).size());
    // Exactly one page and one count must come back, both from the latest generation. The page's
    // row count equals the whole reference list for "hug mar", which fits in one page of 100.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front(), std::make_pair(loader.generation(), expected));
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.front(), std::make_pair(loader.generation(), expected));
}

INSTANTIATE_TEST_SUITE_P(Backends, ListFilterTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace

namespace {

// SQLite's plan for a page picked by a word: the upper-cased indexes of the
// three columns, the rows sorted; for a walk, the order's index.
class ListFilterPlanTest : public ::testing::Test, protected LoggedInSite {
protected:
    // Prefixes the statement with SQLite's "explain query plan" and binds the same values. Column
    // 3 of each result row is the plan's detail text, joined one step per line.
    QString planOf(const SqlQuery &statement) const
    {
        const Database &db = connection(ConnectionId::EmployeeID);
        auto rows = db.query(SqlQuery(QStringLiteral("explain query plan ") + statement.text, statement.bindings));
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList details;
        while (rows && rows->next())
            details << rows->value(3).toString();
        return details.join(QLatin1Char('\n'));
    }
};

TEST_F(ListFilterPlanTest, AWordPicksThroughTheUpperCasedIndexesAndAWalkFollowsTheOrdersIndex)
{
    // This fixture is not parameterised, so the site is the default back end's, with no extra
    // card-holders.
    ASSERT_TRUE(ok()) << error().toStdString();
    CardHolderData data(*context);
    CardHolderBrowser browser(*context, data);
    ASSERT_TRUE(browser.showAll().ok());
    using Kind = CardHolderListFilter::Plan::Kind;
    for (const SortColumn column : {SortColumn::StaffNo, SortColumn::Surname}) {
        ASSERT_TRUE(browser.sortBy(column).ok());
        const CardHolderListFilter filter(CardHolderListSql(data.cardHolderQuery(), sortColumnName(column), BackendKind::Standard),
                                          QStringLiteral("hug mar"), BackendKind::Standard);
        // The key holds the sort value and then the staff number, and each plan is checked both
        // from the start and from after a key.
        const std::optional<ListKey> after = ListKey{QStringLiteral("Hughes"), QStringLiteral("1001")};
        for (const std::optional<ListKey> &from : {std::optional<ListKey>(), after}) {
            // Word 0 is "hug". Picking by it must use all three upper-cased column indexes and
            // then sort the picked rows in a temporary B-tree.
            const QString picked = planOf(filter.pageStatements({Kind::WordPicks, 0}, from, 100).front());
            for (const char *index : {"QORID_MASTER_USTAFFNO", "QORID_MASTER_USURNAME", "QORID_MASTER_UFORENAMES"})
                EXPECT_TRUE(picked.contains(QLatin1String(index))) << picked.toStdString();
            EXPECT_TRUE(picked.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"))) << picked.toStdString();
            // A walk in the list's order needs no sorting step, so its plan names no ORDER BY at
            // all.
            const QString walked = planOf(filter.pageStatements({Kind::WalkOrder, -1}, from, 100).front());
            EXPECT_FALSE(walked.contains(QLatin1String("ORDER BY"))) << walked.toStdString();
        }
    }
}

} // namespace
