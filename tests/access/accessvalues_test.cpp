// The value forms of the access-control tables, in memory and stored on
// every back end.

#include "access/accessvalues.h"
#include "access/standingqueries.h"

#include "frame/connections.h"
#include "platform/db/database.h"
#include "support/testsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// The cases show that readFlag ignores case and a leading space, and takes "T" as well as "TRUE"
// for true. Empty text, "F" and any other word such as "yes" read as false. flagText writes either
// the upper-case or the capitalised spelling, whichever the caller asks for.
TEST(AccessValues, FlagsAreReadUpperCasedAndWrittenInTheirSpelling)
{
    for (const char *yes : {"TRUE", "True", "true", "T", " t"})
        EXPECT_TRUE(readFlag(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"FALSE", "False", "", "F", "yes"})
        EXPECT_FALSE(readFlag(QString::fromUtf8(no))) << no;
    EXPECT_EQ(flagText(true, FlagSpelling::Upper), QStringLiteral("TRUE"));
    EXPECT_EQ(flagText(false, FlagSpelling::Capitalised), QStringLiteral("False"));
}

// A time of day is a date-time on 1899-12-30. An end of 0:00 becomes endOfDay, which is midnight
// at the start of the next day (1899-12-31). Any other end, such as 17:30, stays on the zero date.
// Empty or unreadable text gives no value rather than a default time.
TEST(AccessValues, TimesOfDayLiveOnTheZeroDate)
{
    EXPECT_EQ(timeOfDay(QTime(9, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    EXPECT_EQ(endOfDay(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(endTimeOfDay(QTime(0, 0)), endOfDay());
    EXPECT_EQ(endTimeOfDay(QTime(17, 30)), timeOfDay(QTime(17, 30)));
    EXPECT_FALSE(readTimeOfDay(QString()).has_value());
    EXPECT_FALSE(readTimeOfDay(QStringLiteral("9 o'clock")).has_value());
}

// 1 gives "A" and 32 gives "F". 3 gives an empty string. Access type names are matched regardless
// of case ("time only"), and "No Access" is not an access type.
TEST(AccessValues, ReaderSidesAndAccessTypes)
{
    EXPECT_EQ(readerSideLetter(1), QStringLiteral("A"));
    EXPECT_EQ(readerSideLetter(32), QStringLiteral("F"));
    EXPECT_EQ(readerSideLetter(3), QString());
    EXPECT_EQ(accessTypeName(AccessType::TimeAndAccess), QStringLiteral("Time & Access"));
    EXPECT_EQ(accessTypeFromName(QStringLiteral("time only")), AccessType::TimeOnly);
    EXPECT_FALSE(accessTypeFromName(QStringLiteral("No Access")).has_value());
    EXPECT_TRUE(sameName(QStringLiteral("sales"), QStringLiteral("Sales")));
}

// Each test gets a fresh site for one back end, named by the parameter. An ASSERT failure in SetUp
// stops the test before its body runs.
class StoredAccessValues : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_TRUE(controller.open(buildConnectionSpec(ConnectionId::GlobalProd, site.settings())).ok());
    }
    // site is declared before controller, so it is built first and its settings are ready when
    // SetUp opens the connection.
    TestSite site{GetParam()};
    Database controller{QStringLiteral("Global-Prod")};
};

TEST_P(StoredAccessValues, TimesOfDayRoundTrip)
{
    const struct {
        QDateTime start, end;
    } lines[] = {{timeOfDay(QTime(9, 0)), timeOfDay(QTime(17, 0))}, {timeOfDay(QTime(0, 0)), endTimeOfDay(QTime(0, 0))}};
    // key is both the IKEY and the selector for LALLDAY: key 1 writes "FALSE" and key 2 writes
    // "TRUE".
    int key = 1;
    for (const auto &line : lines) {
        ASSERT_TRUE(
            controller
                .execute(SqlQuery(QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, IKEY) "
                                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {QStringLiteral("Office"), 7, QStringLiteral("MONDAY"), flagText(key == 2, FlagSpelling::Upper), line.start,
                                   line.end, flagText(false, FlagSpelling::Upper), key}))
                .ok());
        ++key;
    }
    // Both sides are upper-cased, so "OFFICE" finds the rows stored as "Office". Ordering by IKEY
    // returns them in insert order.
    auto rows = controller.query(SqlQuery(QStringLiteral("select TSTART, TEND, LALLDAY from AccRule where upper(aRuleName) = upper(?) order by IKEY"),
                                          {QStringLiteral("OFFICE")}));
    ASSERT_TRUE(rows.ok());
    ASSERT_TRUE(rows->next());
    // The back end returns the start on the zero date unchanged.
    EXPECT_EQ(rows->value(0).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    EXPECT_EQ(readTimeOfDay(rows->value(1))->time, QTime(17, 0));
    // 17:00 on the zero date reads as a plain time, not as the end of the day.
    EXPECT_FALSE(readTimeOfDay(rows->value(1))->endOfDay);
    ASSERT_TRUE(rows->next());
    EXPECT_TRUE(readFlag(rows->value(2)));
    EXPECT_EQ(rows->value(0).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // The end is stored as midnight on 1899-12-31, and readTimeOfDay marks it as endOfDay.
    EXPECT_EQ(rows->value(1).toDateTime(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_TRUE(readTimeOfDay(rows->value(1))->endOfDay);
}

TEST_P(StoredAccessValues, StandingQueriesRunAndNamesMatchWithoutCase)
{
    // Each standing query's select has to run on every back end. The query's name is streamed only
    // when it fails.
    for (const StandingQuery *query : {&controllersQuery(), &cardsQuery(), &timeRulesQuery(), &unitGroupsQuery(), &accessTemplatesQuery(),
                                       &installedSidesQuery(), &doorModesQuery()})
        EXPECT_TRUE(controller.query(query->select).ok()) << query->name;
    ASSERT_TRUE(controller
                    .execute(SqlQuery(
                        QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, iportnum) "
                                       "values (?, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("Sales"), QStringLiteral("Unit"), QStringLiteral("3"), 7, 0, accessTypeName(AccessType::AccessOnly), 2}))
                    .ok());
    // nameKey gives the key that the stored name is compared with after upper(). The value is
    // bound as a parameter, so a quote in the typed name is matched literally.
    const auto matching = [&](const QString &typed) {
        return controller.scalar(SqlQuery(QStringLiteral("select count(*) from AccGroup where upper(aGroupName) = ?"), {nameKey(typed)}))
            .value()
            .toInt();
    };
    EXPECT_EQ(matching(QStringLiteral("sales")), 1);
    EXPECT_EQ(matching(QStringLiteral("SALES")), 1);
    // The trailing quote makes the name differ, so nothing matches.
    EXPECT_EQ(matching(QStringLiteral("Sales'")), 0);
}

// One instance runs for each available back end, and each instance is named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, StoredAccessValues, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
