// Conversions of the size dialog between inches, millimetres and pixels.

#include "design/sizeunits.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

TEST(SizeUnits, DefaultCardAtNinetySixPixelsPerInchThroughEveryUnit)
{
    // Pixels to inches: unrounded, 15 significant digits.
    EXPECT_EQ(convertedSizeText(321, SizeUnit::Pixels, SizeUnit::Inches, 96), "3.34375");
    // 202/96 = 2.104166… is written to 15 significant digits, so the text ends in ...667.
    EXPECT_EQ(convertedSizeText(202, SizeUnit::Pixels, SizeUnit::Inches, 96), "2.10416666666667");
    // Inches (as the box holds them) to millimetres: whole numbers.
    EXPECT_EQ(convertedSizeText(3.34375, SizeUnit::Inches, SizeUnit::Millimetres, 96), "85");
    EXPECT_EQ(convertedSizeText(2.10416666666667, SizeUnit::Inches, SizeUnit::Millimetres, 96), "53");
    // Millimetres back to pixels: 200, not 202: the millimetres were rounded.
    EXPECT_EQ(convertedSizeText(85, SizeUnit::Millimetres, SizeUnit::Pixels, 96), "321");
    // 85 / 25.4 × 96 = 321.26 rounds to 321, but 53 / 25.4 × 96 = 200.31 rounds to 200.
    EXPECT_EQ(convertedSizeText(53, SizeUnit::Millimetres, SizeUnit::Pixels, 96), "200");
}

TEST(SizeUnits, HalvesRoundToTheEvenNeighbour)
{
    const struct {
        double value;
        double rounded;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {481.5, 482}, {2.4999, 2}, {2.5001, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfToEven(c.value), c.rounded) << c.value;
    // Conversions that land exactly on a half.
    EXPECT_EQ(convertedSizeText(0.5, SizeUnit::Inches, SizeUnit::Pixels, 5), "2");
    EXPECT_EQ(convertedSizeText(1.5, SizeUnit::Inches, SizeUnit::Pixels, 5), "8");
    EXPECT_EQ(convertedSizeText(1.25, SizeUnit::Inches, SizeUnit::Pixels, 2), "2");
}

TEST(SizeUnits, FactorsFollowTheUnitTable)
{
    // An inch is 25.4 millimetres and the last argument gives pixels per inch; every other factor
    // follows from these two, and pixels to pixels is 1.
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Inches, SizeUnit::Millimetres, 120), 25.4);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Inches, SizeUnit::Pixels, 120), 120);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Millimetres, SizeUnit::Inches, 120), 1 / 25.4);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Millimetres, SizeUnit::Pixels, 120), 120 / 25.4);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Pixels, SizeUnit::Inches, 120), 1.0 / 120);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Pixels, SizeUnit::Millimetres, 120), 25.4 / 120);
    EXPECT_DOUBLE_EQ(sizeUnitFactor(SizeUnit::Pixels, SizeUnit::Pixels, 120), 1);
}

TEST(SizeUnits, UnitNamesAndNumbers)
{
    // Unit names are matched without regard to case, and a name the table lacks, such as cm, gives
    // no unit.
    EXPECT_EQ(sizeUnitFromText(QStringLiteral("MM")), SizeUnit::Millimetres);
    EXPECT_EQ(sizeUnitFromText(QStringLiteral("pixels")), SizeUnit::Pixels);
    EXPECT_EQ(sizeUnitFromText(QStringLiteral("cm")), std::nullopt);
    // Numbers are read with surrounding spaces trimmed; text, an empty string and infinity all
    // give no number.
    EXPECT_EQ(parseSizeNumber(QStringLiteral(" 3.25 ")), 3.25);
    EXPECT_EQ(parseSizeNumber(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(parseSizeNumber(QString()), std::nullopt);
    EXPECT_EQ(parseSizeNumber(QStringLiteral("inf")), std::nullopt);
}

} // namespace
