// Page layouts: unit conversion with truncation, the two fit checks, where
// labels go on the printer's page, and the page rows in the system database.

#include "printing/pagelayout.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Checks the layout functions that have no user interface: unit conversion and truncation, unit
// names, the print and preview fit checks, label grids for given printer offsets, the order of
// label positions, and the page rows on each available backend. mmPage builds an A4 page in
// millimetres with 2 labels across and 5 down and the given label size, and each test changes it
// to suit. Printer-side values are measured at 96 pixels per inch throughout.
PageDefinition mmPage(double labelWidth, double labelHeight)
{
    PageDefinition page;
    page.name = QStringLiteral("Cards");
    page.paper = QStringLiteral("A4");
    page.units = QStringLiteral("MM");
    page.pageWidth = 210;
    page.pageHeight = 297;
    page.labelWidth = labelWidth;
    page.labelHeight = labelHeight;
    page.across = 2;
    page.down = 5;
    return page;
}

TEST(PageUnitTest, ConversionsAndTruncation)
{
    struct Case {
        double value;
        PageUnit from, to;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {86, PageUnit::Millimetres, PageUnit::Inches, 2, 3.38}, {3.38, PageUnit::Inches, PageUnit::Millimetres, 0, 85},
        {1, PageUnit::Inches, PageUnit::Pixels, 2, 96},         {25.4, PageUnit::Millimetres, PageUnit::Pixels, 0, 96},
        {48, PageUnit::Pixels, PageUnit::Inches, 2, 0.5},       {96, PageUnit::Pixels, PageUnit::Millimetres, 2, 25.4},
        {0.29, PageUnit::Inches, PageUnit::Inches, 2, 0.29}, // held as 0.2899..., kept
        {-3.387, PageUnit::Inches, PageUnit::Inches, 2, -3.38},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(truncateDecimals(convertPageMeasure(c.value, c.from, c.to, 96), c.decimals), c.expected)
            << c.value << " " << pageUnitText(c.from).toStdString() << " -> " << pageUnitText(c.to).toStdString();
    }
}

// Unit names are matched ignoring case; an unknown or empty name gives an empty optional.
TEST(PageUnitTest, NamesComparedInUpperCase)
{
    EXPECT_EQ(pageUnitFromText(QStringLiteral("mm")), PageUnit::Millimetres);
    EXPECT_EQ(pageUnitFromText(QStringLiteral("INCHES")), PageUnit::Inches);
    EXPECT_EQ(pageUnitFromText(QStringLiteral("pixels")), PageUnit::Pixels);
    EXPECT_FALSE(pageUnitFromText(QStringLiteral("Furlongs")));
    EXPECT_FALSE(pageUnitFromText(QString()));
}

TEST(PageFitTest, PrintPageFitAndMessage)
{
    // The card measures 321 by 202 pixels; at 96 pixels per inch an 86 mm label is about 325
    // pixels wide and an 84 mm label about 317.
    const QSize card(321, 202);
    const auto fits = printPageFitProblem(mmPage(86, 54), card, 96);
    ASSERT_TRUE(fits.ok()) << fits.error().toStdString();
    // The result holds an optional message; an empty one means the card fits.
    EXPECT_FALSE(*fits);

    const auto narrow = printPageFitProblem(mmPage(84, 54), card, 96);
    ASSERT_TRUE(narrow.ok());
    ASSERT_TRUE(*narrow);
    EXPECT_EQ(**narrow,
              QStringLiteral("The paper you have select is not suitable for this id type. It print IDs at 55* 85, this ID requires 202*321."));
}

// A label with a zero width or height counts as a problem in both checks.
TEST(PageFitTest, LabelsOfNoSizeAndUnknownUnitsAreRefused)
{
    for (const auto &[width, height] : {std::pair{0.0, 54.0}, std::pair{86.0, 0.0}, std::pair{0.0, 0.0}}) {
        const auto problem = printPageFitProblem(mmPage(width, height), QSize(1, 1), 96);
        ASSERT_TRUE(problem.ok());
        EXPECT_TRUE(*problem) << width << " x " << height;
        const auto older = previewPageFitProblem(mmPage(width, height), QSize(1, 1), 96);
        ASSERT_TRUE(older.ok());
        EXPECT_TRUE(*older) << width << " x " << height;
    }
    PageDefinition furlongs = mmPage(86, 54);
    furlongs.units = QStringLiteral("Furlongs");
    // An unknown unit is an error and not a fit problem, and its message names the unit.
    const auto problem = printPageFitProblem(furlongs, QSize(321, 202), 96);
    ASSERT_FALSE(problem.ok());
    EXPECT_TRUE(problem.error().contains(QStringLiteral("Furlongs")));
    EXPECT_FALSE(previewPageFitProblem(furlongs, QSize(96, 125), 96).ok());
    EXPECT_FALSE(labelGridOf(furlongs, SheetPrinter{}).ok());
}

TEST(PageFitTest, PreviewPageComparesThePhotoFrameInMillimetres)
{
    // The older check measures the photo frame against the label in mm.
    const auto fits = previewPageFitProblem(mmPage(86, 54), QSize(87, 55), 96);
    ASSERT_TRUE(fits.ok());
    EXPECT_FALSE(*fits);
    const auto tooBig = previewPageFitProblem(mmPage(86, 54), QSize(96, 125), 96);
    ASSERT_TRUE(tooBig.ok());
    ASSERT_TRUE(*tooBig);
    EXPECT_EQ(**tooBig,
              QStringLiteral("The paper you have select is not suitable for this id type. It print IDs at 86* 54, this ID requires 96*125."));
}

// Page margins of 48 pixels are measured against printer offsets given in 300 dpi dots, so 150
// dots is also 48 pixels.
TEST(LabelGridTest, MarginsLessThePrintersOwn)
{
    PageDefinition page = mmPage(0, 0);
    page.units = QStringLiteral("Pixels");
    page.pageTop = 48; // half an inch at 96 pixels per inch
    page.pageLeft = 48;
    page.labelTop = 10;
    page.labelLeft = 20;
    page.labelWidth = 321;
    page.labelHeight = 202;
    page.labelHGap = 9;
    page.labelVGap = 6;

    struct Case {
        QPointF printerOffset; // dots at 300 dpi
        int topShift, leftShift;
    };
    // The cases show a shift equal to the page margin less the printer's own margin, plus one, and
    // zero once the printer's margin is the wider.
    const Case cases[] = {
        {{0, 0}, 49, 49},
        {{150, 150}, 1, 1}, // the printer's margin equals the page's
        {{300, 300}, 0, 0}, // wider than the page's
    };
    for (const Case &c : cases) {
        SheetPrinter printer;
        printer.physicalOffset = c.printerOffset;
        const auto grid = labelGridOf(page, printer);
        ASSERT_TRUE(grid.ok()) << grid.error().toStdString();
        EXPECT_EQ(grid->topShift, c.topShift) << c.printerOffset.y();
        EXPECT_EQ(grid->leftShift, c.leftShift) << c.printerOffset.x();
        // 300 / 96 = 3.125 dots per window pixel.
        EXPECT_EQ(grid->first, QPoint(int((20 + c.leftShift) * 3.125) + 1, int((10 + c.topShift) * 3.125) + 1));
        // A step is a label plus its gap: (321 + 9) * 3.125 is 1031.25, giving 1032; (202 + 6) *
        // 3.125 is exactly 650, yet the step is still 651.
        EXPECT_EQ(grid->stepX, int(330 * 3.125) + 1);
        EXPECT_EQ(grid->stepY, int(208 * 3.125) + 1);
        EXPECT_EQ(grid->across, 2);
        EXPECT_EQ(grid->down, 5);
    }
}

struct Placed {
    int page;
    QPoint position;
};

// Pages are counted from 1; advance() returns true when the next label is on a new page.
std::vector<Placed> placeCards(const LabelGrid &grid, int cards)
{
    std::vector<Placed> placed;
    LabelPositions positions(grid);
    int page = 1;
    for (int i = 0; i < cards; ++i) {
        placed.push_back({page, positions.current()});
        if (positions.advance())
            ++page;
    }
    return placed;
}

TEST(LabelPositionsTest, AcrossThenDownThenANewPage)
{
    // The first label sits at (10, 20), the step is 100 across and 50 down, with 2 across and 5
    // down.
    const LabelGrid grid{QPoint(10, 20), 100, 50, 2, 5};
    const std::vector<Placed> placed = placeCards(grid, 12);
    const QPoint expected[] = {{10, 20}, {110, 20}, {10, 70}, {110, 70}, {10, 120}, {110, 120}, {10, 170}, {110, 170}, {10, 220}, {110, 220}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(placed[i].page, 1) << "card " << i + 1;
        EXPECT_EQ(placed[i].position, expected[i]) << "card " << i + 1;
    }
    // The eleventh card starts page 2 at the first position again.
    EXPECT_EQ(placed[10].page, 2);
    EXPECT_EQ(placed[10].position, QPoint(10, 20));
    EXPECT_EQ(placed[11].position, QPoint(110, 20));
}

TEST(LabelPositionsTest, NoLabelsAcrossOrDownGivesAPagePerCard)
{
    // When either count is zero, every advance starts a new page and each card sits at the first
    // position.
    for (const auto &[across, down] : {std::pair{0, 5}, std::pair{2, 0}, std::pair{0, 0}}) {
        const std::vector<Placed> placed = placeCards(LabelGrid{QPoint(10, 20), 100, 50, across, down}, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(placed[i].page, i + 1) << across << " x " << down;
            EXPECT_EQ(placed[i].position, QPoint(10, 20)) << across << " x " << down;
        }
    }
}

// Runs once for each backend that availableBackends() lists, with a new site for each test.
class PageStoreTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    LoggedInSite site{GetParam()};
};

TEST_P(PageStoreTest, SaveRenameFindDelete)
{
    PageDefinitionStore store(*site.context);
    PageDefinition page = mmPage(86, 54);
    // A gap with decimals is stored as given, with no truncation.
    page.labelHGap = 3.38;
    ASSERT_TRUE(store.save(page).ok());

    // Found ignoring case, every column as saved.
    const auto found = store.page(QStringLiteral("cARDS"));
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->name, QStringLiteral("Cards"));
    EXPECT_EQ((*found)->units, QStringLiteral("MM"));
    EXPECT_DOUBLE_EQ((*found)->labelWidth, 86);
    EXPECT_DOUBLE_EQ((*found)->labelHGap, 3.38);
    EXPECT_EQ((*found)->across, 2);
    EXPECT_EQ((*found)->down, 5);

    // A second page of the same name, in another case, is refused.
    EXPECT_FALSE(store.save(page).ok());
    page.name = QStringLiteral("CARDS");
    EXPECT_FALSE(store.save(page).ok());

    // Renamed through its old name in any case.
    page.name = QStringLiteral("Badges");
    page.down = 4;
    // The second argument names the row to replace, matched ignoring case.
    ASSERT_TRUE(store.save(page, QStringLiteral("cards")).ok());
    const auto pages = store.pages();
    ASSERT_TRUE(pages.ok());
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(pages->front().name, QStringLiteral("Badges"));
    EXPECT_EQ(pages->front().down, 4);

    ASSERT_TRUE(store.remove(QStringLiteral("BADGES")).ok());
    EXPECT_TRUE(store.pages()->empty());
    // Removing a row that no longer exists fails.
    EXPECT_FALSE(store.remove(QStringLiteral("Badges")).ok());
    // Renaming from a name that is no longer stored fails instead of adding a row.
    EXPECT_FALSE(store.save(page, QStringLiteral("Badges")).ok());
}

TEST_P(PageStoreTest, PapersAndLabelCatalogue)
{
    PageDefinitionStore store(*site.context);
    const auto papers = store.paperTypes();
    ASSERT_TRUE(papers.ok()) << papers.error().toStdString();
    const auto a4 = std::find_if(papers->begin(), papers->end(), [](const PaperType &p) { return p.name == QStringLiteral("A4"); });
    ASSERT_NE(a4, papers->end());
    EXPECT_DOUBLE_EQ(a4->width, 210);
    EXPECT_EQ(a4->units, QStringLiteral("MM"));

    const auto categories = store.labelCategories();
    ASSERT_TRUE(categories.ok());
    EXPECT_TRUE(categories->contains(QStringLiteral("A4")));
    // Sheets are looked up by category ignoring case.
    const auto sheets = store.labelSheets(QStringLiteral("a4"));
    ASSERT_TRUE(sheets.ok());
    const auto cards =
        std::find_if(sheets->begin(), sheets->end(), [](const LabelSheet &s) { return s.description.contains(QStringLiteral("business")); });
    ASSERT_NE(cards, sheets->end());
    EXPECT_EQ(cards->across, 2);
    EXPECT_EQ(cards->down, 5);
    // Label sheet sizes are held in inches, so an 85 mm card reads as 85 / 25.4.
    EXPECT_NEAR(cards->labelWidth, 85 / 25.4, 1e-3);
}

// Each instance is named after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, PageStoreTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
