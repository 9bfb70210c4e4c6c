// The stored text flags: one reading rule per kind of column, and the three
// spellings the tables use.

#include "platform/textflag.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Each row gives a stored value and what each of the two reading functions must make of it.
struct FlagCase {
    QVariant stored;
    bool byFirstLetter;
    bool asWord;
};

TEST(TextFlag, ReadsEachStoredFormByItsRule)
{
    // readFlag accepts any text whose first letter after trimming is T in either case, while
    // readFlagWord needs the whole word True in any case, spaces trimmed; "T" and "Trueish" tell
    // the two apart, and empty or null values read false for both.
    const FlagCase cases[] = {
        {QStringLiteral("True"), true, true},
        {QStringLiteral("TRUE"), true, true},
        {QStringLiteral("true"), true, true},
        {QStringLiteral(" True "), true, true},
        {QStringLiteral("T"), true, false},
        {QStringLiteral("t"), true, false},
        {QStringLiteral("Trueish"), true, false},
        {QStringLiteral("False"), false, false},
        {QStringLiteral("F"), false, false},
        {QStringLiteral("Y"), false, false},
        {QStringLiteral("1"), false, false},
        {QString(), false, false},
        {QVariant(), false, false},
    };
    for (const FlagCase &c : cases) {
        EXPECT_EQ(readFlag(c.stored), c.byFirstLetter) << c.stored.toString().toStdString();
        EXPECT_EQ(readFlagWord(c.stored), c.asWord) << c.stored.toString().toStdString();
    }
}

TEST(TextFlag, WritesTheSpellingOfTheTable)
{
    // With no spelling given, the capitalised form is written; Upper and Letter are the other two.
    EXPECT_EQ(flagText(true), QStringLiteral("True"));
    EXPECT_EQ(flagText(false), QStringLiteral("False"));
    EXPECT_EQ(flagText(true, FlagSpelling::Upper), QStringLiteral("TRUE"));
    EXPECT_EQ(flagText(false, FlagSpelling::Upper), QStringLiteral("FALSE"));
    EXPECT_EQ(flagText(true, FlagSpelling::Letter), QStringLiteral("T"));
    EXPECT_EQ(flagText(false, FlagSpelling::Letter), QStringLiteral("F"));
    // Every spelling reads back as written.
    for (const FlagSpelling spelling : {FlagSpelling::Capitalised, FlagSpelling::Upper, FlagSpelling::Letter}) {
        EXPECT_TRUE(readFlag(flagText(true, spelling)));
        EXPECT_FALSE(readFlag(flagText(false, spelling)));
    }
}

} // namespace
