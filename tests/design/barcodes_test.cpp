// The barcode adapter over zint: every symbology of the card designer's
// list, check digits, values a symbology cannot take, and QR codes.

#include "design/barcodes.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

TEST(LinearSymbologies, TheListCoversEveryIndexOfTheDesigner)
{
    // The table has 23 entries, and each entry's index equals its position, 0 to 22.
    const auto &table = linearSymbologies();
    ASSERT_EQ(table.size(), 23u);
    for (int index = 0; index < 23; ++index) {
        ASSERT_NE(linearSymbology(index), nullptr) << index;
        EXPECT_EQ(linearSymbology(index)->index, index);
        EXPECT_FALSE(linearSymbology(index)->name.isEmpty());
    }
    // An index outside 0 to 22 gives nullptr rather than being clamped.
    EXPECT_EQ(linearSymbology(23), nullptr);
    EXPECT_EQ(linearSymbology(-1), nullptr);
    EXPECT_EQ(linearSymbology(3)->name, "Code 39");
}

struct Sample {
    int index;
    const char *value;
    // A null text means the test does not compare the text for that sample.
    const char *text; // the human-readable text zint gives, check digits included
};

class EverySymbology : public ::testing::TestWithParam<Sample> {};

TEST_P(EverySymbology, EncodesATypicalValue)
{
    const Sample sample = GetParam();
    const auto symbol = encodeLinearBarcode(sample.index, QString::fromLatin1(sample.value), false);
    ASSERT_TRUE(symbol.ok()) << sample.index << ": " << symbol.error().toStdString();
    EXPECT_FALSE(symbol->bars.empty());
    EXPECT_GT(symbol->size.width(), 10);
    EXPECT_GT(symbol->size.height(), 0);
    for (const QRectF &bar : symbol->bars) {
        EXPECT_GE(bar.left(), 0);
        // Each bar lies within 0 to the symbol width. The 1e-6 allows for floating-point rounding
        // at the right edge.
        EXPECT_LE(bar.right(), symbol->size.width() + 1e-6);
    }
    if (sample.text) {
        EXPECT_EQ(symbol->text, QString::fromLatin1(sample.text));
    }
}

// The texts show check digits being appended. For 400638133393 the digits weighted 1,3,1,3… sum to
// 89, and (10 − 9) gives the final 1. 1234567 weighted 3,1… sums to 60, giving 0. Code 39 at index
// 3 wraps its text in asterisks.
INSTANTIATE_TEST_SUITE_P(Designer, EverySymbology,
                         ::testing::Values(Sample{0, "1234", "1234"}, Sample{1, "1234", "1234"}, Sample{2, "1234", "1234"},
                                           Sample{3, "AB-12", "*AB-12*"}, Sample{4, "ab-12", nullptr}, Sample{5, "AB12", "AB12"},
                                           Sample{6, "ab12", "ab12"}, Sample{7, "123456", "123456"}, Sample{8, "AB12", nullptr},
                                           Sample{9, "ab12", nullptr}, Sample{10, "1234", "1234"}, Sample{11, "12345", "12345"},
                                           Sample{12, "1234", nullptr}, Sample{13, "1234567", "12345670"},
                                           Sample{14, "400638133393", "4006381333931"}, Sample{15, "03600029145", "036000291452"},
                                           Sample{16, "123456", nullptr}, Sample{17, "123456", nullptr}, Sample{18, "12", "12"},
                                           Sample{19, "12345", "12345"}, Sample{20, "1001", "1001"}, Sample{21, "staff-1001", nullptr},
                                           Sample{22, "[01]09501101530003", nullptr}));

TEST(LinearBarcodes, TheCheckDigitFlagCountsOnlyWhereItIsOptional)
{
    const auto plain = encodeLinearBarcode(3, QStringLiteral("AB12"), false);
    const auto checked = encodeLinearBarcode(3, QStringLiteral("AB12"), true);
    ASSERT_TRUE(plain.ok() && checked.ok());
    // Code 39's check character is optional, so asking for it adds a character and widens the
    // symbol.
    EXPECT_GT(checked->size.width(), plain->size.width());
    EXPECT_EQ(linearSymbology(3)->checkDigit, CheckDigitRule::Optional);

    const auto code128 = encodeLinearBarcode(6, QStringLiteral("AB12"), false);
    const auto code128Checked = encodeLinearBarcode(6, QStringLiteral("AB12"), true);
    ASSERT_TRUE(code128.ok() && code128Checked.ok());
    // Code 128 always carries its check, so the flag changes nothing and the size stays the same.
    EXPECT_EQ(code128->size, code128Checked->size);
    EXPECT_EQ(linearSymbology(6)->checkDigit, CheckDigitRule::Always);
}

TEST(LinearBarcodes, ValuesASymbologyCannotTakeGiveAnError)
{
    const struct {
        int index;
        const char *value;
        const char *error;
    } cases[] = {
        {14, "ABC", "Invalid character"},           // letters in EAN-13: zint's words
        {13, "123456789", "EAN-8 takes at most 8"}, // would become an EAN-13
        {18, "123", "at most 2"},
        {19, "123456", "at most 5"},
        {0, "12AB", "Invalid character"},
        {3, "", "nothing to encode"},
    };
    // Some expected texts are zint's own words, and others, such as the length limits and "nothing
    // to encode", come from the adapter. Each case is matched by a substring only.
    for (const auto &c : cases) {
        const auto symbol = encodeLinearBarcode(c.index, QString::fromLatin1(c.value), false);
        ASSERT_FALSE(symbol.ok()) << c.index << " " << c.value;
        EXPECT_TRUE(symbol.error().contains(QString::fromLatin1(c.error))) << symbol.error().toStdString();
    }
    // An index beyond the table fails instead of picking a symbology.
    EXPECT_FALSE(encodeLinearBarcode(40, QStringLiteral("1"), false).ok());
}

// Indices 16 and 17 encode the same six digits, and the first digit of the text shows the number
// system each one uses, 0 or 1.
TEST(LinearBarcodes, UpcEKeepsItsNumberSystem)
{
    const auto e0 = encodeLinearBarcode(16, QStringLiteral("123456"), false);
    const auto e1 = encodeLinearBarcode(17, QStringLiteral("123456"), false);
    ASSERT_TRUE(e0.ok() && e1.ok());
    EXPECT_TRUE(e0->text.startsWith('0')) << e0->text.toStdString();
    EXPECT_TRUE(e1->text.startsWith('1')) << e1->text.toStdString();
}

TEST(QrCodes, AreSquareModulesOnlyAndDifferByValue)
{
    const auto first = encodeQrCode(QStringLiteral("1001"));
    const auto second = encodeQrCode(QStringLiteral("1002"));
    ASSERT_TRUE(first.ok() && second.ok());
    // Version 1: 21 modules, no quiet zone (the box they fill is theirs).
    EXPECT_EQ(first->size, QSizeF(21, 21));
    QRectF reach;
    for (const QRectF &cell : first->bars)
        reach |= cell;
    // The union of all dark cells fills the whole 21 by 21 square, so dark modules touch every
    // edge and no margin is added.
    EXPECT_EQ(reach, QRectF(0, 0, 21, 21));
    EXPECT_NE(first->bars, second->bars);
    // Twenty characters take version 2 (25 modules) at level M.
    const auto twenty = encodeQrCode(QStringLiteral("Annabel Archer-Wilks"));
    ASSERT_TRUE(twenty.ok());
    EXPECT_EQ(twenty->size, QSizeF(25, 25));
    // 3000 characters are more than a QR code can hold, so the encoder returns an error.
    EXPECT_FALSE(encodeQrCode(QString(3000, QLatin1Char('x'))).ok());
}

} // namespace
