/*
 * Checks how CardHolderQuery builds the SQL for the card-holder list from a filter. The filter
 * holds, in order, excluded staff numbers, a group name, a field and value pair, and a
 * classification. composed() starts from the previous query's text, replaces any where clause,
 * keeps the order clause, and appends the conditions in that fixed order. It adds one binding per
 * placeholder in the same order. initial() gives the plain select, a default-constructed query
 * refuses to compose, and withOrder swaps only the order clause.
 */
#include "cardholders/cardholderquery.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

TEST(CardHolderQuery, PlainUserGetsTheBaseAndTheClassificationOnly)
{
    // Only the classification is set, so only its condition is added, and upper() on both sides
    // makes the match ignore case.
    const auto query = CardHolderQuery::initial().composed({{}, {}, {}, QStringLiteral("Current")});
    ASSERT_TRUE(query.ok());
    EXPECT_EQ(query->text(), QStringLiteral("select * from master where upper(aBSClass) = upper(?)"));
    EXPECT_EQ(query->bindings(), QVariantList{QStringLiteral("Current")});
}

TEST(CardHolderQuery, RecomposingReplacesTheWhereClauseAndKeepsTheOrder)
{
    const CardHolderQuery previous(QStringLiteral("select * from master where upper(aBSClass) = upper(?) order by Surname"),
                                   {QStringLiteral("Current")});
    // The old where clause and its "Current" binding are dropped, not merged. The group binding
    // comes before the classification because its condition is written first. The doubled space
    // before "where" is part of the expected text.
    const auto query = previous.composed({{}, QStringLiteral("Night shift"), {}, QStringLiteral("Leaver")});
    ASSERT_TRUE(query.ok());
    EXPECT_EQ(query->text(),
              QStringLiteral("select * from master  where staffno in (select staffno from groups where groups.GroupName = ?) "
                             "and upper(aBSClass) = upper(?) order by Surname"));
    EXPECT_EQ(query->bindings(), (QVariantList{QStringLiteral("Night shift"), QStringLiteral("Leaver")}));
}

TEST(CardHolderQuery, RestrictedUserGetsAllFourConditionsInOrder)
{
    // Two excluded numbers give "?,?" and two bindings. The quote in "A\"2" stays in a binding and
    // never reaches the SQL text. Only the field name "Department" is written into the text; its
    // value "Sales" is bound.
    const CardHolderFilter filter{{QStringLiteral("1001"), QStringLiteral("A\"2")},
                                  QStringLiteral("Visitors"),
                                  {QStringLiteral("Department"), QStringLiteral("Sales")},
                                  QStringLiteral("Current")};
    const auto query = CardHolderQuery(QStringLiteral("select * from master order by Forenames")).composed(filter);
    ASSERT_TRUE(query.ok());
    EXPECT_EQ(query->text(),
              QStringLiteral("select * from master  where StaffNo not in ( ?,?)  and staffno in (select staffno from groups "
                             "where groups.GroupName = ?) and Upper(Department) = Upper(?) and upper(aBSClass) = upper(?) "
                             "order by Forenames"));
    EXPECT_EQ(query->bindings(),
              (QVariantList{QStringLiteral("1001"), QStringLiteral("A\"2"), QStringLiteral("Visitors"), QStringLiteral("Sales"),
                            QStringLiteral("Current")}));
}

TEST(CardHolderQuery, NoClassificationListsTheCardHoldersWithoutOne)
{
    // kNoClassification is recognised in either letter case. It selects NULL or blank
    // classifications by binding an empty string against trim(aBSClass).
    for (const QString &chosen : {kNoClassification, kNoClassification.toUpper()}) {
        const auto query = CardHolderQuery::initial().composed({{}, {}, {}, chosen});
        ASSERT_TRUE(query.ok());
        EXPECT_EQ(query->text(), QStringLiteral("select * from master where (aBSClass is null or trim(aBSClass) = ?)"));
        EXPECT_EQ(query->bindings(), QVariantList{QStringLiteral("")});
    }
}

TEST(CardHolderQuery, EmptyTextIsRefusedAndOrderCanBeChanged)
{
    // A default-constructed query has no text to build on, so composing fails instead of producing
    // a bare where clause.
    EXPECT_FALSE(CardHolderQuery().composed({{}, {}, {}, QStringLiteral("Current")}).ok());
    const CardHolderQuery query(QStringLiteral("select * from master where upper(aBSClass) = upper(?) order by Surname"), {QStringLiteral("C")});
    // Only the order clause is replaced; the where clause and bindings carry over unchanged, and
    // orderClause() reports the new clause.
    const CardHolderQuery reordered = query.withOrder(QStringLiteral("order by Forenames"));
    EXPECT_EQ(reordered.text(), QStringLiteral("select * from master where upper(aBSClass) = upper(?) order by Forenames"));
    EXPECT_EQ(reordered.orderClause(), QStringLiteral("order by Forenames"));
    EXPECT_EQ(reordered.bindings(), query.bindings());
}

} // namespace
