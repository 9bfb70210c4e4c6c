// A failed result must never hand out a value: reading one stops the program
// with the error text rather than reading an empty optional.

#include "platform/result.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

Result<int> failedLookup() { return makeError(QStringLiteral("There is no user CLERK")); }

TEST(Result, CarriesTheValueOrTheError)
{
    const Result<int> found = 42;
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), 42);

    const Result<int> missing = failedLookup();
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), QStringLiteral("There is no user CLERK"));
    EXPECT_EQ(missing.valueOr(7), 7);
}

TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsWithItsError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Result<int> missing = failedLookup();
    EXPECT_DEATH((void)missing.value(), "failed result: There is no user CLERK");
    EXPECT_DEATH((void)*missing, "There is no user CLERK");
}

} // namespace
