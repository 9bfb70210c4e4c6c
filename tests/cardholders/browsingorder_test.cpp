// The card-holder list at any size: after every navigator command, sort,
// search, filter and database switch the browser shows the card-holder that
// reading the whole list in order shows (the list's own query, staff number
// breaking ties), with NULLs and repeated values in the sort columns, and
// whether it holds the list as staff numbers or browses it by keys.

#include "cardholders/cardholderbrowser.h"

#include "support/loggedinsite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

enum class ListKind {
    Short, // held as staff numbers
    Long,  // browsed by keys
};

using Param = std::tuple<TestBackend, ListKind>;

class BrowsingOrderTest : public ::testing::TestWithParam<Param>, protected LoggedInSite {
protected:
    BrowsingOrderTest() : LoggedInSite(std::get<0>(GetParam())) {}

    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        addCardHolders();
        data = std::make_unique<CardHolderData>(*context);
        const int shortList = std::get<1>(GetParam()) == ListKind::Short ? CardHolderBrowser::kShortList : 0;
        browser = std::make_unique<CardHolderBrowser>(*context, *data, shortList);
        ASSERT_TRUE(browser->showAll().ok());
    }

    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }

    void execute(const SqlQuery &statement) const
    {
        const Status done = cardHolders().execute(statement);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }

    // Seventy card-holders in scrambled staff-number order; surnames and
    // forenames repeat, some are NULL, some hold "%", "_" and what those
    // would match as wildcards.
    void addCardHolders() const
    {
        const char *surnames[] = {"Baker", "Adams", "Baker", "smith", "O_Neil", "O'Neil", "100% Pure", "1000 Oaks", "Smith", "Clarke"};
        const char *forenames[] = {"Ann", "Bob", "ann", "Cy"};
        execute(
            SqlQuery(QStringLiteral("insert into GrpNames (ATYPE, GROUPNAME) values (?, ?)"), {QStringLiteral("AType"), QStringLiteral("Night")}));
        for (int i = 0; i < 70; ++i) {
            const QString staff = QString::number(5000 + (i * 37) % 70);
            const QVariant surname = i % 7 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(surnames[i % 10]));
            const QVariant forename = i % 5 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(forenames[i % 4]));
            const QString classification = i % 9 == 0 ? QStringLiteral("Leaver") : QStringLiteral("Current");
            execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, Forenames, absClass) values (?, ?, ?, ?)"),
                             {staff, surname, forename, classification}));
            if (i % 3 == 0)
                execute(SqlQuery(QStringLiteral("insert into Groups (GroupName, StaffNo) values (?, ?)"), {QStringLiteral("Night"), staff}));
        }
    }

    // The whole list as the list query reads it, staff number breaking ties.
    QStringList referenceList() const
    {
        SqlQuery query = data->cardHolderQuery().sql();
        if (browser->sortColumn() != SortColumn::StaffNo)
            query.text += QStringLiteral(", StaffNo");
        auto rows = cardHolders().query(query);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList staff;
        while (rows && rows->next())
            staff << rows->value(QStringLiteral("StaffNo")).toString();
        return staff;
    }

    QString current() const { return browser->currentStaffNumber(); }
    bool isLong() const { return std::get<1>(GetParam()) == ListKind::Long; }
    // The number of card-holders listed: known at once on a short list,
    // counted here on a long one (whose count() waits for the background).
    int listSize() const
    {
        if (const std::optional<int> known = browser->count())
            return *known;
        const auto counted = browser->countNow();
        EXPECT_TRUE(counted.ok()) << counted.error().toStdString();
        return counted.valueOr(0);
    }

    // Every card-holder from the first on with "next", until it stays.
    QStringList walkForward()
    {
        QStringList seen;
        EXPECT_TRUE(browser->first().ok());
        for (int step = 0; step <= listSize() + 1 && !current().isEmpty(); ++step) {
            if (!seen.isEmpty() && seen.last() == current())
                break;
            seen << current();
            EXPECT_TRUE(browser->next().ok());
        }
        return seen;
    }

    // Every card-holder from the last back with "prior", in list order.
    QStringList walkBackward()
    {
        QStringList seen;
        EXPECT_TRUE(browser->last().ok());
        for (int step = 0; step <= listSize() + 1 && !current().isEmpty(); ++step) {
            if (!seen.isEmpty() && seen.first() == current())
                break;
            seen.prepend(current());
            EXPECT_TRUE(browser->prior().ok());
        }
        return seen;
    }

    void expectListAsReference(const char *what)
    {
        SCOPED_TRACE(what);
        const QStringList reference = referenceList();
        // Nobody counts a long list in the background here: its number stays
        // unknown, and counting it on request gives the list's size.
        if (isLong() && !reference.isEmpty())
            EXPECT_EQ(browser->count(), std::nullopt);
        else
            EXPECT_EQ(browser->count(), reference.size());
        EXPECT_EQ(listSize(), reference.size());
        EXPECT_EQ(walkForward(), reference);
        EXPECT_EQ(walkBackward(), reference);
        if (reference.isEmpty()) {
            EXPECT_EQ(browser->position(), -1);
            return;
        }
        const int middle = int(reference.size()) / 2;
        ASSERT_TRUE(browser->moveTo(middle).ok());
        EXPECT_EQ(current(), reference.at(middle));
        EXPECT_EQ(browser->position(), middle);
        EXPECT_EQ(browser->currentRecord().value(QStringLiteral("StaffNo")).toString(), reference.at(middle));
    }

    // The staff numbers the search condition of before matched, in list order.
    QStringList referenceMatches(const SearchRequest &request) const
    {
        QString pattern = request.value;
        pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        if (request.partial)
            pattern += QLatin1Char('%');
        const QString condition = request.ignoreCase ? QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(request.field)
                                                     : QStringLiteral("%1 like ? escape '\\'").arg(request.field);
        auto rows = cardHolders().query(SqlQuery(QStringLiteral("select StaffNo from master where ") + condition, {pattern}));
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QSet<QString> matching;
        while (rows && rows->next())
            matching.insert(rows->value(0).toString());
        QStringList ordered;
        for (const QString &staff : referenceList()) {
            if (matching.contains(staff))
                ordered << staff;
        }
        return ordered;
    }

    std::unique_ptr<CardHolderData> data;
    std::unique_ptr<CardHolderBrowser> browser;
};

TEST_P(BrowsingOrderTest, EveryOrderIsTotalWithNullsFirstAndStaffNumbersBreakingTies)
{
    for (const SortColumn column : {SortColumn::StaffNo, SortColumn::Surname, SortColumn::Forenames}) {
        ASSERT_TRUE(browser->sortBy(column).ok());
        expectListAsReference(qPrintable(sortColumnName(column)));
    }
    // The NULL surnames come first, in staff-number order.
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    ASSERT_TRUE(browser->first().ok());
    EXPECT_TRUE(browser->currentRecord().value(QStringLiteral("Surname")).isNull());
    EXPECT_EQ(current(), QStringLiteral("5007")); // 5000 has no surname either, but has left
}

TEST_P(BrowsingOrderTest, SortingKeepsTheCurrentCardHolder)
{
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    ASSERT_TRUE(browser->moveTo(20).ok());
    const QString kept = current();
    ASSERT_TRUE(browser->sortBy(SortColumn::Forenames).ok());
    EXPECT_EQ(current(), kept);
    EXPECT_EQ(browser->position(), referenceList().indexOf(kept));
}

TEST_P(BrowsingOrderTest, SearchAndSearchNextFollowTheListOrderAndTakeWildcardsLiterally)
{
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    const auto request = [](const char *field, const char *value, bool partial, bool ignoreCase) {
        SearchRequest r;
        r.field = QString::fromLatin1(field);
        r.value = QString::fromLatin1(value);
        r.partial = partial;
        r.ignoreCase = ignoreCase;
        return r;
    };
    const SearchRequest requests[] = {
        request("Surname", "smi", true, true),     request("Surname", "100%", true, true),   request("Surname", "O_", true, true),
        request("StaffNo", "5012", false, true),   request("Staffno", "50", true, true),     request("Forenames", "ann", true, false),
        request("Surname", "Baker", false, false), request("Surname", "nobody", true, true),
    };
    for (const SearchRequest &searched : requests) {
        SCOPED_TRACE(searched.field.toStdString() + " " + searched.value.toStdString());
        const QStringList expected = referenceMatches(searched);
        ASSERT_TRUE(browser->last().ok());
        const QString before = current();
        QStringList found;
        auto result = browser->search(searched, false);
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        while (*result && found.size() <= expected.size()) {
            found << current();
            result = browser->search(searched, true);
            ASSERT_TRUE(result.ok()) << result.error().toStdString();
        }
        EXPECT_EQ(found, expected);
        if (expected.isEmpty()) {
            EXPECT_EQ(current(), before); // nothing found: the card-holder stays
        }
    }
    EXPECT_FALSE(referenceMatches(requests[1]).isEmpty());
}

TEST_P(BrowsingOrderTest, GroupAndClassificationFiltersListWhatTheQueryLists)
{
    ASSERT_TRUE(browser->sortBy(SortColumn::Forenames).ok());
    ASSERT_TRUE(browser->selectGroup(QStringLiteral("Night")).ok());
    expectListAsReference("group");
    ASSERT_TRUE(browser->selectClassification(QStringLiteral("leaver")).ok());
    expectListAsReference("group and classification");
    ASSERT_TRUE(browser->showAll().ok());
    expectListAsReference("leavers");
    ASSERT_TRUE(browser->selectGroup(QStringLiteral("nobody's group")).ok());
    expectListAsReference("empty group");
    EXPECT_EQ(listSize(), 0);
    EXPECT_TRUE(current().isEmpty());
    EXPECT_TRUE(browser->next().ok());
    EXPECT_TRUE(browser->currentRecord().isEmpty());
    ASSERT_TRUE(browser->selectClassification(QStringLiteral("Current")).ok());
    ASSERT_TRUE(browser->showAll().ok());
    expectListAsReference("current again");
}

TEST_P(BrowsingOrderTest, HiddenCardHoldersAndTheViewRestrictionAreLeftOutOfEveryMove)
{
    const Database &central = connection(ConnectionId::CentralGlobalID);
    const QString code = context->user().securityCode;
    ASSERT_FALSE(code.isEmpty());
    for (const char *hidden : {"5001", "5012", "5033"}) {
        const Status added =
            central.execute(SqlQuery(QStringLiteral("insert into TSecRec (AUserCode, StaffNo) values (?, ?)"), {code, QString::fromLatin1(hidden)}));
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
    }
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    ASSERT_TRUE(browser->showAll().ok());
    expectListAsReference("hidden card-holders");
    for (const char *hidden : {"5001", "5012", "5033"})
        EXPECT_FALSE(referenceList().contains(QString::fromLatin1(hidden)));

    const Status restricted = central.execute(
        SqlQuery(QStringLiteral("update users set ARestrictViewField = ?, ARestrictViewValue = ? where upper(aSecurityCode) = upper(?)"),
                 {QStringLiteral("Forenames"), QStringLiteral("ANN"), code}));
    ASSERT_TRUE(restricted.ok()) << restricted.error().toStdString();
    ASSERT_TRUE(browser->showAll().ok());
    expectListAsReference("view restriction");
    EXPECT_GT(listSize(), 0);
    const SearchRequest bob{QStringLiteral("Forenames"), QStringLiteral("Bob"), true, true};
    const auto found = browser->search(bob, false);
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    EXPECT_FALSE(*found); // Bob is outside the user's view
    ASSERT_TRUE(browser->sortBy(SortColumn::Forenames).ok());
    expectListAsReference("view restriction by forenames");
}

TEST_P(BrowsingOrderTest, CardHoldersDeletedElsewhereArePassedOverAndTheCountFollowsAtTheNextOpening)
{
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    const QStringList listed = referenceList();
    const std::optional<int> countAtOpening = browser->count();
    const int count = listSize();
    const auto remove = [&](const QString &staff) { execute(SqlQuery(QStringLiteral("delete from master where StaffNo = ?"), {staff})); };

    ASSERT_TRUE(browser->moveToStaffNumber(listed.at(10)).ok());
    remove(listed.at(11));
    ASSERT_TRUE(browser->next().ok());
    EXPECT_EQ(current(), listed.at(12));
    remove(listed.at(12)); // the current one
    ASSERT_TRUE(browser->next().ok());
    EXPECT_EQ(current(), listed.at(13));
    remove(listed.at(13));
    ASSERT_TRUE(browser->prior().ok());
    EXPECT_EQ(current(), listed.at(10));

    ASSERT_TRUE(browser->last().ok());
    remove(listed.last());
    ASSERT_TRUE(browser->next().ok());
    EXPECT_EQ(current(), listed.at(listed.size() - 2));
    EXPECT_FALSE(browser->currentRecord().isEmpty());
    EXPECT_EQ(browser->count(), countAtOpening);

    execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, absClass) values (?, ?, ?)"),
                     {QStringLiteral("4999"), QStringLiteral("Aardvark"), QStringLiteral("Current")}));
    ASSERT_TRUE(browser->reopen().ok());
    EXPECT_EQ(listSize(), count - 4 + 1);
    EXPECT_EQ(current(), listed.at(listed.size() - 2));
    expectListAsReference("after the changes");
}

TEST_P(BrowsingOrderTest, AfterReconnectingTheDatabaseTheListStartsAtItsFirstCardHolder)
{
    ASSERT_TRUE(browser->sortBy(SortColumn::Forenames).ok());
    ASSERT_TRUE(browser->moveTo(30).ok());
    browser->close();
    ASSERT_TRUE(context->global().connectCurrentCardHolderDatabase());
    ASSERT_TRUE(browser->showAll().ok());
    EXPECT_EQ(current(), referenceList().first());
    expectListAsReference("reconnected");
}

std::vector<Param> params()
{
    std::vector<Param> all;
    for (const TestBackend backend : availableBackends()) {
        for (const ListKind kind : {ListKind::Short, ListKind::Long})
            all.emplace_back(backend, kind);
    }
    return all;
}

// A long list shows its first card before its count, which arrives from a
// connection of its own; a count asked for a list since replaced is never
// shown for the new one.
TEST_P(BrowsingOrderTest, ALongListsCountArrivesFromTheBackgroundAndOnlyForTheLatestList)
{
    int deliveries = 0;
    Status lastDelivery;
    browser->countInBackground([&](const Status &counted) {
        ++deliveries;
        lastDelivery = counted;
    });
    const auto waitForCount = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!browser->count() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    ASSERT_TRUE(browser->showAll().ok());
    const QStringList all = referenceList();
    EXPECT_FALSE(current().isEmpty()) << "the card is there at once";
    if (std::get<1>(GetParam()) == ListKind::Short) {
        EXPECT_EQ(browser->count(), std::optional<int>(int(all.size())));
        return;
    }
    waitForCount();
    ASSERT_TRUE(lastDelivery.ok()) << lastDelivery.error().toStdString();
    EXPECT_EQ(browser->count(), std::optional<int>(int(all.size())));

    ASSERT_TRUE(browser->selectGroup(QStringLiteral("Night")).ok());
    ASSERT_LT(referenceList().size(), all.size());
    ASSERT_TRUE(browser->showAll().ok()); // before the group's count came
    deliveries = 0;
    waitForCount();
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(browser->count(), std::optional<int>(int(all.size())));
    EXPECT_EQ(deliveries, 1);

    // Sorting keeps the count; it is not asked for again.
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    EXPECT_EQ(browser->count(), std::optional<int>(int(all.size())));
}

// When the background count fails, the failure is reported and the number
// stays unknown: it is not counted on the list's own connection instead.
TEST_P(BrowsingOrderTest, AFailedBackgroundCountIsReportedAndTheNumberStaysUnknown)
{
    if (!isLong())
        GTEST_SKIP() << "a short list is counted as it is read";
    // The counting connection is opened afresh; with the database file
    // renamed away it cannot be, while the list's own connection, already
    // open, reads on. (A Firebird engine still reaches a database it has
    // open under its old name, so only SQLite shows the failure this way.)
    if (std::get<0>(GetParam()) != TestBackend::Sqlite)
        GTEST_SKIP() << "only a SQLite file cannot be opened once renamed";
    const QString file = cardHolders().handle().databaseName();
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    std::vector<Status> deliveries;
    browser->countInBackground([&](const Status &counted) { deliveries.push_back(counted); });
    ASSERT_TRUE(browser->reopen().ok());
    EXPECT_FALSE(current().isEmpty());
    EXPECT_EQ(browser->count(), std::nullopt);

    QElapsedTimer waited;
    waited.start();
    while (deliveries.empty() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries.front().ok());
    EXPECT_TRUE(deliveries.front().error().contains(QStringLiteral("could not be counted"))) << deliveries.front().error().toStdString();
    EXPECT_EQ(browser->count(), std::nullopt);
    ASSERT_TRUE(browser->next().ok()); // browsing goes on
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
}

INSTANTIATE_TEST_SUITE_P(Backends, BrowsingOrderTest, ::testing::ValuesIn(params()), [](const auto &info) {
    return backendName(std::get<0>(info.param)) + (std::get<1>(info.param) == ListKind::Short ? "_Short" : "_Long");
});

} // namespace
