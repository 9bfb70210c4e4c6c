// The card painter: background placements, frames, see-through colours,
// hidden labels, canvas kinds and device resolutions.

#include "design/cardpainter.h"
#include "design/composer.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// A 20 x 10 picture: red on the left half, blue on the right.
QImage halves()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(10, 0, 10, 10, Qt::blue);
    return image;
}

// A 100 x 40 print canvas with the 20 x 10 halves picture as background, so each placement puts
// red and blue at different pixels.
CardModel cardWithBackground(Placement placement)
{
    CardModel card = newCardCanvas(CanvasKind::Print);
    card.size = QSize(100, 40);
    card.background.geometry = QRect(0, 0, 100, 40);
    card.background.picture = halves();
    card.backgroundPlacement = placement;
    return card;
}

// Renders the card and reads one pixel. A failed render records a test failure and returns an
// invalid colour, so the comparison fails rather than reading from no image.
QColor pixel(const CardModel &card, int x, int y, RenderContext context = {CanvasKind::Print})
{
    const auto image = renderCard(card, context);
    EXPECT_TRUE(image.ok()) << image.error().toStdString();
    return image.ok() ? image->pixelColor(x, y) : QColor();
}

TEST(CardPainter, BackgroundPlacements)
{
    const QColor white(Qt::white), red(Qt::red), blue(Qt::blue);
    const struct {
        Placement placement;
        QPoint at;
        QColor expected;
    } cases[] = {
        {Placement::Normal, {5, 5}, red},        {Placement::Normal, {15, 5}, blue},        {Placement::Normal, {25, 5}, white},
        {Placement::Normal, {5, 15}, white},     {Placement::Stretch, {45, 35}, red},       {Placement::Stretch, {55, 35}, blue},
        {Placement::Centre, {42, 17}, red},      {Placement::Centre, {52, 17}, blue},       {Placement::Centre, {30, 17}, white},
        {Placement::Proportional, {30, 5}, red}, {Placement::Proportional, {42, 35}, blue}, {Placement::Proportional, {85, 5}, white},
        {Placement::Tile, {25, 15}, red},        {Placement::Tile, {95, 35}, blue},
    };
    // Worked numbers: Normal draws 20 x 10 at the top left, so x 25 or y 15 is white. Stretch
    // splits at x 50. Centre puts the picture from (40, 15) to (60, 25). Proportional scales by 4
    // to 80 x 40 from the left edge, red up to x 40 and white past 80. Tile repeats every 20, so x
    // 25 and x 95 fall at 5 and 15 within a tile.
    for (const auto &c : cases)
        EXPECT_EQ(pixel(cardWithBackground(c.placement), c.at.x(), c.at.y()), c.expected)
            << placementText(c.placement).toStdString() << " at " << c.at.x() << "," << c.at.y();
}

TEST(CardPainter, FramesFitTheirPicturesAndSeeThroughTheirColour)
{
    CardModel card = newCardCanvas(CanvasKind::Print);
    card.size = QSize(100, 100);
    card.background.geometry = QRect(0, 0, 100, 100);
    QImage green(100, 100, QImage::Format_RGB32);
    green.fill(Qt::green);
    card.background.picture = green;
    // Stretched photo whose red half is see-through.
    card.photo = {QRect(0, 0, 40, 40), true, true, colours::clRed, halves()};
    // Logo fitted proportionally from its top-left corner.
    card.logo = {QRect(50, 0, 40, 40), true, false, colours::clWhite, halves(), FrameFit::Proportional};
    // The signature's see-through colour is its own bottom-left pixel.
    card.signature = {QRect(50, 50, 40, 40), true, true, colours::clWhite, halves(), FrameFit::ProportionalCentred, true};

    // The photo is stretched to 40 x 40, so its left 20 columns are the see-through red.
    EXPECT_EQ(pixel(card, 5, 35), QColor(Qt::green)); // see-through red
    EXPECT_EQ(pixel(card, 35, 35), QColor(Qt::blue)); // stretched right half
    // The logo scales by 2 to 40 x 20 from its top-left corner, so y 25 is below it.
    EXPECT_EQ(pixel(card, 52, 5), QColor(Qt::red));
    EXPECT_EQ(pixel(card, 52, 25), QColor(Qt::green)); // below the fitted logo
    // The signature scales to 40 x 20 and is centred, covering y 60 to 80. Its own bottom-left
    // pixel is red, so red is see-through even though its colour field says white.
    EXPECT_EQ(pixel(card, 60, 55), QColor(Qt::green)); // centred: above the signature
    EXPECT_EQ(pixel(card, 60, 70), QColor(Qt::green)); // its red half is see-through
    EXPECT_EQ(pixel(card, 80, 70), QColor(Qt::blue));

    // A hidden frame is not drawn; frames without size draw nothing.
    card.photo.visible = false;
    EXPECT_EQ(pixel(card, 35, 35), QColor(Qt::green));
    // A zero or negative width or height leaves nothing to draw, not an error.
    card.logo.geometry = QRect(50, 0, 0, -20);
    card.signature.geometry = QRect(50, 50, -40, 40);
    EXPECT_EQ(pixel(card, 52, 5), QColor(Qt::green));
}

TEST(CardPainter, TheOutlineBelongsToTheScreenCanvasesAndHiddenLabelsToTheStripe)
{
    CardModel card = newCardCanvas(CanvasKind::CardView);
    card.size = QSize(60, 30);
    card.background.geometry = QRect(0, 0, 60, 30);
    card.outlineSize = QSize(60, 30);
    // A new card-view canvas already holds one text, the stripe label, which is hidden.
    CardText &stripe = card.texts.front();
    stripe.text = QStringLiteral("%B1001^ARCHER/ANN?");
    stripe.position = QPoint(0, 0);
    stripe.font.pointSize = 20;

    // The card view draws a black outline at the left edge and at the bottom-right corner; the
    // print canvas draws none.
    EXPECT_EQ(pixel(card, 0, 10, {CanvasKind::CardView}), QColor(Qt::black));
    EXPECT_EQ(pixel(card, 59, 29, {CanvasKind::CardView}), QColor(Qt::black));
    EXPECT_EQ(pixel(card, 0, 10, {CanvasKind::Print}), QColor(Qt::white));

    // Counts pixels darker than mid-grey, so only the 20-point stripe text can produce any.
    const auto countDark = [&](HiddenLabels hidden) {
        const auto image = renderCard(card, {CanvasKind::Print, kCardDesignDensity, hidden});
        int dark = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                dark += image->pixelColor(x, y).lightness() < 128;
        return dark;
    };
    EXPECT_EQ(countDark(HiddenLabels::Skip), 0);
    EXPECT_GT(countDark(HiddenLabels::Print), 20);
}

TEST(CardPainter, APrinterDrawsTheSameCardWithMoreDots)
{
    CardModel card = cardWithBackground(Placement::Stretch);
    const auto printer = renderCard(card, {CanvasKind::Print, DotsPerInch(300)});
    ASSERT_TRUE(printer.ok());
    // 100 x 300 / 96 = 312.5, which rounds to 313, and 40 x 300 / 96 = 125. The image also records
    // 300 dots per inch.
    EXPECT_EQ(printer->size(), QSize(313, 125)); // 100 x 40 pixels at 300 / 96
    EXPECT_EQ(printer->pixelColor(100, 60), QColor(Qt::red));
    EXPECT_EQ(printer->pixelColor(200, 60), QColor(Qt::blue));
    EXPECT_EQ(std::lround(printer->dotsPerMeterX() * 0.0254), 300);
}

TEST(CardPainter, ACardWithoutAreaIsAnError)
{
    CardModel card = newCardCanvas(CanvasKind::Print);
    // A new print canvas has no background area, so there is nothing to render. A negative width
    // is refused the same way.
    EXPECT_FALSE(renderCard(card, {}).ok());
    card.background.geometry = QRect(0, 0, -10, 20);
    EXPECT_FALSE(renderCard(card, {}).ok());
}

TEST(CardUnits, PointsBecomePixelsAtTheDesignDensity)
{
    // Points are multiplied by 96 / 72: 8 gives 10.67 and so 11, 10 gives 13.33 and so 13, and 12
    // gives exactly 16.
    EXPECT_EQ(fontPixelHeight(8), 11);
    EXPECT_EQ(fontPixelHeight(12), 16);
    EXPECT_EQ(fontPixelHeight(10), 13);
    EXPECT_EQ(fontPixelHeight(0), 0);
    // 25.4 mm is one inch, which is 96 card pixels. 96 pixels at 300 dots per inch make 300 dots,
    // and 192 dots per inch give 2 dots per pixel.
    EXPECT_DOUBLE_EQ(CardPixels::fromMm(25.4).value(), 96.0);
    EXPECT_DOUBLE_EQ(CardPixels(96).toDots(DotsPerInch(300)), 300.0);
    EXPECT_DOUBLE_EQ(dotsPerCardPixel(DotsPerInch(192)), 2.0);
}

} // namespace
