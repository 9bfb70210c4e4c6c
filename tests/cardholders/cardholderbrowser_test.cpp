// Browsing the card-holder list of a demonstration site.

#include "cardholders/cardholderbrowser.h"

#include "frame/usermaintenance.h"
#include "frame/userrights.h"
#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class BrowserTest : public ::testing::Test, protected LoggedInSite {
protected:
    BrowserTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // The data module is made before the browser because the browser is given a reference to
        // it; browser is declared after data, so it is destroyed first and never outlives the
        // module it reads.
        data = std::make_unique<CardHolderData>(*context);
        browser = std::make_unique<CardHolderBrowser>(*context, *data);
        // Every test starts on the full, unfiltered list, with the first row current.
        ASSERT_TRUE(browser->showAll().ok());
    }
    std::unique_ptr<CardHolderData> data;
    std::unique_ptr<CardHolderBrowser> browser;
};

// Moving is clamped at both ends. After last(), a further next() still succeeds and leaves
// position at count minus one. After first(), prior() stays on row 0, so the staff number read at
// the start is read again.
TEST_F(BrowserTest, MovesThroughTheListAndReadsTheCurrentRow)
{
    // count() returns a result object, which is compared here with a plain int. The demonstration
    // site holds at least 18 card-holders.
    ASSERT_GE(browser->count(), 18);
    EXPECT_EQ(browser->position(), 0);
    const QString first = browser->currentStaffNumber();
    // The convenience accessor must agree with the StaffNo column of the current record.
    EXPECT_EQ(browser->currentRecord().value(QStringLiteral("StaffNo")).toString(), first);
    ASSERT_TRUE(browser->next().ok());
    EXPECT_EQ(browser->position(), 1);
    ASSERT_TRUE(browser->last().ok());
    ASSERT_TRUE(browser->next().ok());
    EXPECT_EQ(browser->position(), browser->count().value() - 1);
    ASSERT_TRUE(browser->first().ok());
    ASSERT_TRUE(browser->prior().ok());
    EXPECT_EQ(browser->currentStaffNumber(), first);
}

// A role the site made for its door guards, without the right to view
// card-holders: every list the browser would open is refused and none is
// left open.
TEST_F(BrowserTest, ARoleThatMayNotViewCardHoldersIsShownNone)
{
    const Database &central = connection(ConnectionId::CentralGlobalID);
    // The role is written to the central database with only the door-control right, so it lacks
    // the right to view card-holders.
    ASSERT_TRUE(addRole(central, QStringLiteral("Door guard"), parseRights(QStringLiteral("control-doors")).value()).ok());
    UserRecord guard;
    guard.code = QStringLiteral("GUARD");
    guard.role = QStringLiteral("Door guard");
    ASSERT_TRUE(UserMaintenance(central, context->user()).addUser(guard, QStringLiteral("pw")).ok());
    RecordingNotifier guardNotifier;
    // The guard logs in with its own notifier, so its messages stay apart from the fixture's
    // administrator session.
    const auto guardContext = logIn(site, guardNotifier, guard.code, QStringLiteral("pw"));
    ASSERT_TRUE(guardContext.ok()) << guardContext.error().toStdString();

    // The module and browser are built on the guard's context, so the rights check uses the
    // guard's role rather than the administrator's.
    CardHolderData guardData(**guardContext);
    CardHolderBrowser guardBrowser(**guardContext, guardData);
    const QString refusal = QStringLiteral("Your role (Door guard) does not allow viewing card-holders.");
    EXPECT_EQ(guardBrowser.showAll().error(), refusal);
    EXPECT_EQ(guardBrowser.selectGroup(QStringLiteral("Fire Wardens")).error(), refusal);
    // After the refusals no query is open, and the current staff number reads as empty rather than
    // failing.
    EXPECT_FALSE(guardBrowser.isOpen());
    EXPECT_TRUE(guardBrowser.currentStaffNumber().isEmpty());
}

TEST_F(BrowserTest, SortingTwiceLeavesOneOrderClauseAndIsRemembered)
{
    // The same column is sorted on twice to show that the second call replaces the order clause
    // instead of adding another.
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    ASSERT_TRUE(browser->sortBy(SortColumn::Surname).ok());
    const QString text = data->cardHolderQuery().text();
    EXPECT_EQ(text.count(QStringLiteral("order by")), 1);
    EXPECT_TRUE(text.endsWith(QStringLiteral("order by Surname")));
    // The chosen column is saved under General/Sort in the site's ini file.
    EXPECT_EQ(site.settings().qoridIni().readString(QStringLiteral("General"), QStringLiteral("Sort")), QStringLiteral("Surname"));
    // previous starts empty, which compares less than or equal to any surname, so the first row
    // always passes.
    QString previous;
    for (int i = 0; i < browser->count().value(); ++i) {
        ASSERT_TRUE(browser->moveTo(i).ok());
        const QString surname = browser->currentRecord().value(QStringLiteral("Surname")).toString();
        EXPECT_LE(previous, surname);
        previous = surname;
    }
    // Setting names match regardless of case. A name that is not a sort column falls back to
    // StaffNo.
    EXPECT_EQ(sortColumnFromSetting(QStringLiteral("sURNAME")), SortColumn::Surname);
    EXPECT_EQ(sortColumnFromSetting(QStringLiteral("Department")), SortColumn::StaffNo);
}

TEST_F(BrowserTest, SearchAndSearchNext)
{
    SearchRequest request;
    request.field = QStringLiteral("Surname");
    // The search text is the first letter of the first row's surname in lower case, so at least
    // one row matches. The check below shows the match ignores case and compares prefixes.
    request.value = browser->currentRecord().value(QStringLiteral("Surname")).toString().left(1).toLower();
    // The search starts from the last row with the second argument false. The known match on an
    // earlier row must still be found.
    ASSERT_TRUE(browser->last().ok());
    ASSERT_TRUE(browser->search(request, false).value());
    const int firstMatch = browser->position();
    EXPECT_TRUE(browser->currentRecord().value(QStringLiteral("Surname")).toString().startsWith(request.value, Qt::CaseInsensitive));
    // The second argument true continues past the current match. Demonstration data may hold only
    // one such surname, so a later position is checked only when another match is reported.
    const bool another = browser->search(request, true).value();
    if (another) {
        EXPECT_GT(browser->position(), firstMatch);
    }
    // '%' is taken as literal text, not a wildcard. The search succeeds but finds nothing.
    request.value = QStringLiteral("%");
    EXPECT_FALSE(browser->search(request, false).value());
    // A field that is not a plain column name makes the search fail outright instead of reaching
    // the SQL.
    request.field = QStringLiteral("Surname) or (1=1");
    EXPECT_FALSE(browser->search(request, false).ok());
}

TEST_F(BrowserTest, GroupsAndClassifications)
{
    const int all = browser->count().value();
    // An unknown group is not an error. It gives an empty list, where position -1 means no current
    // row.
    ASSERT_TRUE(browser->selectGroup(QStringLiteral("no such group")).ok());
    EXPECT_EQ(browser->count(), 0);
    EXPECT_EQ(browser->position(), -1);
    ASSERT_TRUE(browser->showAll().ok());
    // showAll drops the group join from the query text, bringing back every row counted before.
    EXPECT_FALSE(data->cardHolderQuery().text().contains(QStringLiteral("groups")));
    EXPECT_EQ(browser->count(), all);

    const QStringList classes = browser->classifications().value();
    EXPECT_TRUE(classes.contains(QStringLiteral("Current")));
    EXPECT_TRUE(classes.contains(QStringLiteral("Leaver")));
    // The classification is matched without regard to case, and the setting keeps it exactly as
    // given.
    ASSERT_TRUE(browser->selectClassification(QStringLiteral("leaver")).ok());
    EXPECT_EQ(browser->count(), 2);
    EXPECT_EQ(site.settings().currentClassification(), QStringLiteral("leaver"));
}

} // namespace
