// How templates store flags, colours, font styles, placements and element
// names as text.

#include "design/templateencoding.h"
#include "frame/site/referencedata.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

TEST(Flags, TrueOnlyForTAndYFirstLetters)
{
    // Each case pairs a stored value with how it must read: "True", "true", "T", "yes" and "Y"
    // read as true, while a leading space, "1", "no", an empty string and a null QVariant all read
    // as false.
    const struct {
        QVariant stored;
        bool expected;
    } cases[] = {
        {QStringLiteral("True"), true},   {QStringLiteral("true"), true}, {QStringLiteral("T"), true},
        {QStringLiteral("yes"), true},    {QStringLiteral("Y"), true},    {QStringLiteral("False"), false},
        {QStringLiteral("F"), false},     {QStringLiteral(""), false},    {QVariant(), false},
        {QStringLiteral(" True"), false}, {QStringLiteral("1"), false},   {QStringLiteral("no"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readTemplateFlag(c.stored), c.expected) << c.stored.toString().toStdString();
    // Two spellings are written: templates store the whole word and barcode flags a single letter,
    // and both spellings read back through readTemplateFlag as the table above shows.
    EXPECT_EQ(templateFlagText(true), "True");
    EXPECT_EQ(templateFlagText(false), "False");
    EXPECT_EQ(barcodeFlagText(true), "T");
    EXPECT_EQ(barcodeFlagText(false), "F");
}

TEST(Colours, ReadsNamesHexAndDecimalAndWritesNamesFirst)
{
    // Each case gives a stored text, the 32-bit value it must parse to and the text written back.
    // Names match in any case, and writing prefers a name whenever the value has one, so
    // "$000000FF" and "255" both come back as "clRed". Hex digits are written in upper case.
    const struct {
        const char *text;
        quint32 value;
        const char *written;
    } cases[] = {
        {"clWindow", 0xFF000005, "clWindow"},
        {"CLWINDOWTEXT", 0xFF000008, "clWindowText"},
        {"clwhite", 0xFFFFFF, "clWhite"},
        {"clBtnFace", 0xFF00000F, "clBtnFace"},
        {"clRed", 0x0000FF, "clRed"},
        {"$000000FF", 0x0000FF, "clRed"},
        {"$00123456", 0x123456, "$00123456"},
        {"$00abcdef", 0xABCDEF, "$00ABCDEF"},
        {"255", 0xFF, "clRed"},
        {"-16777211", 0xFF000005, "clWindow"},
        {"clLtGray", 0xC0C0C0, "clSilver"},
        {"clNone", 0x1FFFFFFF, "clNone"},
    };
    for (const auto &c : cases) {
        const auto colour = TemplateColour::fromText(QString::fromLatin1(c.text));
        // ASSERT leaves the test on the first failed parse, so the value is never dereferenced on
        // an error.
        ASSERT_TRUE(colour.ok()) << c.text;
        EXPECT_EQ(colour->value(), c.value) << c.text;
        EXPECT_EQ(colour->text(), QString::fromLatin1(c.written)) << c.text;
    }
}

TEST(Colours, UnreadableTextsAreErrors)
{
    // A name must match whole and carry its "cl" prefix. "$1FFFFFFFF" has nine hex digits, more
    // than 32 bits hold, and text that mixes digits with letters does not parse.
    for (const char *text : {"", "Red", "clReddish", "$xyz", "$1FFFFFFFF", "12abc"})
        EXPECT_FALSE(TemplateColour::fromText(QString::fromLatin1(text)).ok()) << text;
}

TEST(Colours, EveryColourTheDefaultTemplateNamesIsKnown)
{
    QStringList stored;
    const SeedRows &row = defaultTemplateRow();
    // Columns are found by name with indexOf, and the two colour columns are read from the first
    // default template row.
    for (const char *column : {"TRANCOLOUR", "ALOGOTRANCOLOUR"})
        stored << row.rows.front().at(row.columns.indexOf(QString::fromLatin1(column))).toString();
    const SeedRows &elements = defaultTemplateElementRows();
    // The font colour of every seeded element row is also collected, so any seed text the parser
    // cannot read fails here.
    for (const QVariantList &element : elements.rows)
        stored << element.at(elements.columns.indexOf(QStringLiteral("AFONTCOLOUR"))).toString();
    for (const QString &text : stored)
        EXPECT_TRUE(TemplateColour::fromText(text).ok()) << text.toStdString();
}

TEST(Colours, DialogColoursAreStoredInBlueGreenRedOrder)
{
    // The stored value keeps blue in the high byte. RGB 0x12,0x34,0x56 is written "$00563412",
    // pure red becomes 0x0000FF ("clRed"), and toColor reverses the order.
    EXPECT_EQ(TemplateColour::fromRgb(QColor(255, 0, 0)).text(), "clRed");
    EXPECT_EQ(TemplateColour::fromRgb(QColor(0x12, 0x34, 0x56)).text(), "$00563412");
    EXPECT_EQ(TemplateColour::fromText(QStringLiteral("$00563412"))->toColor(), QColor(0x12, 0x34, 0x56));
    // System colours, which have high byte 0xFF, still convert: clWindow to white and clWindowText
    // to black.
    EXPECT_EQ(colours::clWindow.toColor(), QColor(Qt::white));
    EXPECT_EQ(colours::clWindowText.toColor(), QColor(Qt::black));
}

TEST(FontStyles, TokensAreSubstringsInAnyCaseOrderOrRepetition)
{
    const struct {
        const char *stored;
        FontStyles expected;
    } cases[] = {
        {"fsbold", FontStyle::Bold},
        {"FSBOLDFSBOLD", FontStyle::Bold},
        {"Bold", {}},
        {"", {}},
        {"FSBOLDFSITALIC", FontStyle::Bold | FontStyle::Italic},
        {"fsItalicfsBold", FontStyle::Bold | FontStyle::Italic},
        {"FSUNDERLINEFSSTRIKEOUT", FontStyle::Underline | FontStyle::StrikeOut},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readFontStyles(QString::fromLatin1(c.stored)), c.expected) << c.stored;
}

TEST(FontStyles, TemplatesAndFoldersWriteTheirOwnSpelling)
{
    const FontStyles all = FontStyle::Bold | FontStyle::Italic | FontStyle::Underline | FontStyle::StrikeOut;
    // Templates write upper-case tokens in a fixed order, and no style gives empty text.
    EXPECT_EQ(templateFontStyleText(FontStyle::Bold | FontStyle::Italic), "FSBOLDFSITALIC");
    EXPECT_EQ(templateFontStyleText({}), "");
    // Folders write the first token in upper case and the rest in mixed case. The reader accepts
    // this spelling back unchanged.
    EXPECT_EQ(folderFontStyleText(all), "FSBOLDfsItalicfsUnderlinefsStrikeOut");
    EXPECT_EQ(readFontStyles(folderFontStyleText(all)), all);
}

TEST(Placement, ReadsFiveWordsAndLeavesAnythingElse)
{
    // Five words are matched in any case. The spelling "Center" and an empty string give nullopt.
    EXPECT_EQ(readPlacement(QStringLiteral("Normal")), Placement::Normal);
    EXPECT_EQ(readPlacement(QStringLiteral("STRETCH")), Placement::Stretch);
    EXPECT_EQ(readPlacement(QStringLiteral("centre")), Placement::Centre);
    EXPECT_EQ(readPlacement(QStringLiteral("Proportional")), Placement::Proportional);
    EXPECT_EQ(readPlacement(QStringLiteral("Tile")), Placement::Tile);
    EXPECT_EQ(readPlacement(QStringLiteral("Center")), std::nullopt);
    EXPECT_EQ(readPlacement(QString()), std::nullopt);
}

TEST(Placement, FolderCodesRoundTripAndThreeChangesNothing)
{
    // Every placement survives a trip through its folder code. Stretch is 4 and Tile is 5, while 3
    // and 6 map to no placement.
    for (const Placement placement : {Placement::Normal, Placement::Centre, Placement::Proportional, Placement::Stretch, Placement::Tile})
        EXPECT_EQ(placementFromFolderCode(folderCodeOf(placement)), placement);
    EXPECT_EQ(folderCodeOf(Placement::Stretch), 4);
    EXPECT_EQ(folderCodeOf(Placement::Tile), 5);
    EXPECT_EQ(placementFromFolderCode(3), std::nullopt);
    EXPECT_EQ(placementFromFolderCode(6), std::nullopt);
}

TEST(Elements, KindsByNameAndCaptionsByTheirInnerText)
{
    // The kind comes from the name in any case. Exactly "lblMagInfo" is MagStripe and "lblData"
    // with or without a digit is Data. Anything else, including "lblMagInfo2", is Static.
    EXPECT_EQ(elementKindOf(QStringLiteral("lblMagInfo")), ElementKind::MagStripe);
    EXPECT_EQ(elementKindOf(QStringLiteral("LBLMAGINFO")), ElementKind::MagStripe);
    EXPECT_EQ(elementKindOf(QStringLiteral("LblData3")), ElementKind::Data);
    EXPECT_EQ(elementKindOf(QStringLiteral("lbldata")), ElementKind::Data);
    EXPECT_EQ(elementKindOf(QStringLiteral("Label4")), ElementKind::Static);
    EXPECT_EQ(elementKindOf(QStringLiteral("lblMagInfo2")), ElementKind::Static);

    // The caption is the text between the first and last characters, whatever brackets they are.
    // "[]" and a single character give an empty caption.
    EXPECT_EQ(dataFieldCaption(QStringLiteral("[Department]")), "Department");
    EXPECT_EQ(dataFieldCaption(QStringLiteral("(Post Name}")), "Post Name");
    EXPECT_EQ(dataFieldCaption(QStringLiteral("[]")), "");
    EXPECT_EQ(dataFieldCaption(QStringLiteral("x")), "");

    // Special captions match in any case, and any other caption gives nullopt.
    EXPECT_EQ(specialCaptionOf(QStringLiteral("id expire date")), SpecialCaption::ExpireDate);
    EXPECT_EQ(specialCaptionOf(QStringLiteral("Card Number")), SpecialCaption::CardNumber);
    EXPECT_EQ(specialCaptionOf(QStringLiteral("ID ISSUE NO")), SpecialCaption::IssueNo);
    EXPECT_EQ(specialCaptionOf(QStringLiteral("Department")), std::nullopt);
    // Only the whole word "label" counts, so a longer word such as "LABELS" is rejected.
    EXPECT_TRUE(isPlacedElementType(QStringLiteral("label")));
    EXPECT_FALSE(isPlacedElementType(QStringLiteral("LABELS")));
}

} // namespace
