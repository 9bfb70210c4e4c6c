// The page editor's rules: paper sizes, unit changes with truncation, label
// sheets from the catalogue, and the boxes an operator can get wrong.

#include "printing/pageeditor.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// A4 is listed in MM and Letter in Inches; Odd has a unit the editor does not know, which is what
// makes its conversion fail.
std::vector<PaperType> papers()
{
    return {{QStringLiteral("A4"), 210, 297, QStringLiteral("MM")},
            {QStringLiteral("Letter"), 8.5, 11, QStringLiteral("Inches")},
            {QStringLiteral("Odd"), 1, 1, QStringLiteral("Furlongs")}};
}

// The catalogue's business-card sheet, stored in inches rounded up in the
// fourth decimal.
LabelSheet businessCards()
{
    // After the paper and the description, the measures follow the order labelBoxes() uses, as the
    // expected rows of StandardLabelFillsTheLabelBoxesInTheCurrentUnit show: top, left, width,
    // height, gaps, then across and down.
    return {QStringLiteral("A4"), QStringLiteral("2 x 5 labels 85 x 54 mm (business cards)"), 0.5315, 0.5906, 3.3465, 2.126, 0.3938, 0, 2, 5};
}

// Collects the six label measures and the two counts in a fixed order so a whole sheet can be
// compared as one list.
QStringList labelBoxes(const PageEditor &editor)
{
    QStringList texts;
    for (PageBox box : {PageBox::LabelTop, PageBox::LabelLeft, PageBox::LabelWidth, PageBox::LabelHeight, PageBox::LabelHGap, PageBox::LabelVGap,
                        PageBox::Across, PageBox::Down})
        texts << editor.boxText(box);
    return texts;
}

// Built at 96 pixels per inch; a new page has no paper, the page size boxes show "0" and the label
// boxes are empty.
TEST(PageEditorTest, ANewPageIsCustomInPixels)
{
    PageEditor editor(papers(), 96);
    EXPECT_EQ(editor.paper(), QStringLiteral("Custom"));
    EXPECT_EQ(editor.unit(), QStringLiteral("Pixels"));
    EXPECT_FALSE(editor.sizeLocked());
    EXPECT_EQ(editor.boxText(PageBox::PageWidth), QStringLiteral("0"));
    EXPECT_EQ(editor.boxText(PageBox::PageHeight), QStringLiteral("0"));
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QString());
}

// Paper names match in any case ("a4", "CUSTOM"); pixel and millimetre sizes are truncated to
// whole numbers and inches to two decimals, e.g. 210 mm / 25.4 × 96 = 793.7 gives 793, and 210 mm
// is 8.267 in, shown as 8.26.
TEST(PageEditorTest, PaperFillsAndLocksThePageSize)
{
    struct Case {
        const char *unit;
        const char *paper;
        const char *width, *height;
    };
    const Case cases[] = {
        {"MM", "a4", "210", "297"},          {"Pixels", "A4", "793", "1122"}, // 793.700.., 1122.519..: whole numbers, truncated
        {"Inches", "A4", "8.26", "11.69"},   {"MM", "Letter", "215", "279"},  // 215.9, 279.4
        {"Pixels", "Letter", "816", "1056"},
    };
    for (const Case &c : cases) {
        PageEditor editor(papers(), 96);
        EXPECT_TRUE(editor.changeUnit(QString::fromLatin1(c.unit)).isEmpty());
        ASSERT_TRUE(editor.choosePaper(QString::fromLatin1(c.paper)).ok()) << c.paper;
        EXPECT_TRUE(editor.sizeLocked());
        EXPECT_EQ(editor.boxText(PageBox::PageWidth), QString::fromLatin1(c.width)) << c.paper << " in " << c.unit;
        EXPECT_EQ(editor.boxText(PageBox::PageHeight), QString::fromLatin1(c.height)) << c.paper << " in " << c.unit;
    }

    // Back to "Custom": unlocked, the size stays; an emptied box gets "0".
    PageEditor editor(papers(), 96);
    ASSERT_TRUE(editor.choosePaper(QStringLiteral("A4")).ok());
    editor.setBoxText(PageBox::PageHeight, QString());
    ASSERT_TRUE(editor.choosePaper(QStringLiteral("CUSTOM")).ok());
    EXPECT_FALSE(editor.sizeLocked());
    EXPECT_EQ(editor.boxText(PageBox::PageWidth), QStringLiteral("793"));
    EXPECT_EQ(editor.boxText(PageBox::PageHeight), QStringLiteral("0"));

    // Odd's unknown unit makes choosePaper fail with a conversion error, and a name not in the
    // list (Quarto) fails as well.
    const Status odd = editor.choosePaper(QStringLiteral("Odd"));
    ASSERT_FALSE(odd.ok());
    EXPECT_TRUE(odd.error().startsWith(QStringLiteral("An Error has Occured while corverting "))) << odd.error().toStdString();
    EXPECT_FALSE(editor.choosePaper(QStringLiteral("Quarto")).ok());
}

TEST(PageEditorTest, UnitChangesTruncateEachTime)
{
    PageEditor editor(papers(), 96);
    ASSERT_TRUE(editor.changeUnit(QStringLiteral("MM")).isEmpty());
    // The name "86" matches a measure's text, so the check below shows the name is left out of
    // conversion.
    editor.setName(QStringLiteral("86"));
    editor.setBoxText(PageBox::LabelWidth, QStringLiteral("86"));
    editor.setBoxText(PageBox::LabelHeight, QStringLiteral("54"));
    editor.setBoxText(PageBox::Across, QStringLiteral("2"));
    editor.setBoxText(PageBox::Down, QStringLiteral("5"));
    editor.setBoxText(PageBox::LabelHGap, QString());

    EXPECT_TRUE(editor.changeUnit(QStringLiteral("Inches")).isEmpty());
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("3.38"));
    EXPECT_EQ(editor.boxText(PageBox::LabelHeight), QStringLiteral("2.12"));
    EXPECT_TRUE(editor.changeUnit(QStringLiteral("MM")).isEmpty());
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("85"));
    EXPECT_EQ(editor.boxText(PageBox::LabelHeight), QStringLiteral("53"));
    EXPECT_TRUE(editor.changeUnit(QStringLiteral("Pixels")).isEmpty());
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("321")); // 321.26

    // The name, the counts and empty boxes are never converted; the same
    // unit in another case changes nothing.
    EXPECT_EQ(editor.name(), QStringLiteral("86"));
    EXPECT_EQ(editor.boxText(PageBox::Across), QStringLiteral("2"));
    EXPECT_EQ(editor.boxText(PageBox::Down), QStringLiteral("5"));
    EXPECT_EQ(editor.boxText(PageBox::LabelHGap), QString());
    EXPECT_TRUE(editor.changeUnit(QStringLiteral("PIXELS")).isEmpty());
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("321"));
}

// A standard paper keeps its size through any number of unit changes: each
// unit's size comes from the paper's own row, while the label measures are
// converted from what is shown, truncated each time.
TEST(PageEditorTest, AStandardPaperDoesNotDriftThroughUnitChanges)
{
    struct Step {
        const char *unit;
        const char *width, *height;
        const char *labelWidth, *labelHeight;
    };
    const Step steps[] = {
        {"Pixels", "793", "1122", "321", "204"}, {"MM", "210", "297", "84", "53"},        {"Inches", "8.26", "11.69", "3.3", "2.08"},
        {"MM", "210", "297", "83", "52"},        {"Pixels", "793", "1122", "313", "196"}, {"Inches", "8.26", "11.69", "3.26", "2.04"},
    };
    PageEditor editor(papers(), 96);
    ASSERT_TRUE(editor.choosePaper(QStringLiteral("A4")).ok());
    editor.setBoxText(PageBox::LabelWidth, QStringLiteral("321"));
    editor.setBoxText(PageBox::LabelHeight, QStringLiteral("204"));
    for (const Step &step : steps) {
        EXPECT_TRUE(editor.changeUnit(QString::fromLatin1(step.unit)).isEmpty());
        EXPECT_EQ(editor.boxText(PageBox::PageWidth), QString::fromLatin1(step.width)) << step.unit;
        EXPECT_EQ(editor.boxText(PageBox::PageHeight), QString::fromLatin1(step.height)) << step.unit;
        EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QString::fromLatin1(step.labelWidth)) << step.unit;
        EXPECT_EQ(editor.boxText(PageBox::LabelHeight), QString::fromLatin1(step.labelHeight)) << step.unit;
    }
    EXPECT_TRUE(editor.sizeLocked());

    // A custom page's size is a measure like the others.
    ASSERT_TRUE(editor.choosePaper(kCustomPaper).ok());
    EXPECT_TRUE(editor.changeUnit(QStringLiteral("MM")).isEmpty());
    EXPECT_EQ(editor.boxText(PageBox::PageWidth), QStringLiteral("209")); // 8.26 in = 209.8 mm
}

// PageTop is set before the sheet is applied and stays "7", as the sheet fills only the label
// columns; each unit's row is the catalogue's inch values converted and truncated, e.g. 0.5315 in
// is 13.5 mm, shown 13.
TEST(PageEditorTest, StandardLabelFillsTheLabelBoxesInTheCurrentUnit)
{
    struct Case {
        const char *unit;
        QStringList expected;
    };
    const Case cases[] = {
        {"MM", {"13", "15", "85", "54", "10", "0", "2", "5"}},
        {"Inches", {"0.53", "0.59", "3.34", "2.12", "0.39", "0", "2", "5"}},
        {"Pixels", {"51", "56", "321", "204", "37", "0", "2", "5"}},
    };
    for (const Case &c : cases) {
        PageEditor editor(papers(), 96);
        EXPECT_TRUE(editor.changeUnit(QString::fromLatin1(c.unit)).isEmpty());
        editor.setBoxText(PageBox::PageTop, QStringLiteral("7"));
        EXPECT_TRUE(editor.applyLabelSheet(businessCards()).isEmpty());
        EXPECT_EQ(labelBoxes(editor), c.expected) << c.unit;
        EXPECT_EQ(editor.boxText(PageBox::PageTop), QStringLiteral("7")) << "not a label column";
    }
}

// A stored page in an unknown unit still loads: startEdit reports the unit by name but fills the
// boxes. Each of the sheet's six measures then fails on its own while the counts are copied;
// changing to MM gives one error, takes the new unit and keeps the numbers as they were.
TEST(PageEditorTest, AnUnknownUnitIsToldAndNothingBreaks)
{
    PageDefinition row;
    row.name = QStringLiteral("Old page");
    row.paper = QStringLiteral("Custom");
    row.units = QStringLiteral("Furlongs");
    row.labelWidth = 2;
    row.across = 1;
    row.down = 1;
    PageEditor editor(papers(), 96);
    const Status shown = editor.startEdit(row);
    ASSERT_FALSE(shown.ok());
    EXPECT_TRUE(shown.error().contains(QStringLiteral("Furlongs")));
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("2"));

    // Each measure of a sheet fails on its own; the counts are still copied.
    const QStringList failures = editor.applyLabelSheet(businessCards());
    EXPECT_EQ(failures.size(), 6);
    EXPECT_EQ(editor.boxText(PageBox::Across), QStringLiteral("2"));
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("2"));

    // Choosing a known unit keeps the values, now read in that unit.
    const QStringList changed = editor.changeUnit(QStringLiteral("MM"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed.front().startsWith(QStringLiteral("An Error has Occured while corverting ")));
    EXPECT_EQ(editor.unit(), QStringLiteral("MM"));
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("2"));
    const auto page = editor.definition();
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->units, QStringLiteral("MM"));
}

// Unparsable text is named by its box caption. A unit change converts the other boxes and leaves
// the bad one as typed. definition() refuses a non-number, a fractional count such as "2.5", and
// "1e999", which does not fit in a double.
TEST(PageEditorTest, TextThatIsNotANumber)
{
    PageEditor editor(papers(), 96);
    ASSERT_TRUE(editor.changeUnit(QStringLiteral("MM")).isEmpty());
    editor.setName(QStringLiteral("Cards"));
    editor.setBoxText(PageBox::LabelWidth, QStringLiteral("86"));
    editor.setBoxText(PageBox::LabelHeight, QStringLiteral("fifty"));

    // The unit change converts the others and names the box it could not.
    const QStringList errors = editor.changeUnit(QStringLiteral("Inches"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Max Height"))) << errors.front().toStdString();
    EXPECT_EQ(editor.boxText(PageBox::LabelWidth), QStringLiteral("3.38"));
    EXPECT_EQ(editor.boxText(PageBox::LabelHeight), QStringLiteral("fifty"));

    struct Case {
        PageBox box;
        const char *text;
        const char *caption;
    };
    const Case bad[] = {{PageBox::LabelHeight, "fifty", "Max Height"},
                        {PageBox::Across, "2.5", "Labels Across"},
                        {PageBox::Down, "x", "Labels Down"},
                        {PageBox::PageTop, "1e999", "Top Margin"}};
    for (const Case &c : bad) {
        PageEditor page(papers(), 96);
        page.setBoxText(c.box, QString::fromLatin1(c.text));
        const auto definition = page.definition();
        ASSERT_FALSE(definition.ok()) << c.text;
        EXPECT_TRUE(definition.error().contains(QString::fromLatin1(c.caption))) << definition.error().toStdString();
    }
}

// definition() trims the name and returns the measures as numbers in the current unit. pageDoubts
// reports one doubt per zero measure or count: zero across gives one, and zero label height as
// well gives two.
TEST(PageEditorTest, DefinitionAndDoubts)
{
    PageEditor editor(papers(), 96);
    editor.setName(QStringLiteral("  Cards "));
    ASSERT_TRUE(editor.changeUnit(QStringLiteral("MM")).isEmpty());
    ASSERT_TRUE(editor.choosePaper(QStringLiteral("A4")).ok());
    EXPECT_TRUE(editor.applyLabelSheet(businessCards()).isEmpty());
    const auto page = editor.definition();
    ASSERT_TRUE(page.ok()) << page.error().toStdString();
    EXPECT_EQ(page->name, QStringLiteral("Cards"));
    EXPECT_EQ(page->paper, QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(page->pageWidth, 210);
    EXPECT_DOUBLE_EQ(page->labelWidth, 85);
    EXPECT_EQ(page->across, 2);
    EXPECT_EQ(page->down, 5);
    EXPECT_TRUE(pageDoubts(*page).isEmpty());

    PageDefinition empty = *page;
    empty.across = 0;
    EXPECT_EQ(pageDoubts(empty).size(), 1);
    empty.labelHeight = 0;
    EXPECT_EQ(pageDoubts(empty).size(), 2);
}

} // namespace
