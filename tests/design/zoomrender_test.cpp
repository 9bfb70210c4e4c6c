// The card view drawn at every zoom: each element of the card (photo,
// labels, barcode, QR code) lies where its 100 % place scaled by the zoom
// puts it, and the outline stays around the card whatever the card holds.

#include "design/cardpainter.h"

#include "design/composersupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

constexpr int kZooms[] = {75, 100, 150, 200, 250, 300};

// The box around every pixel of `image` that is not near white; empty when
// there is none.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).lightness() < 200)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QRectF scaledRect(const QRect &rect, double factor)
{
    return QRectF(rect.left() * factor, rect.top() * factor, rect.width() * factor, rect.height() * factor);
}

// A copy of `card` that keeps only what `keep` leaves of it.
CardModel only(const CardModel &card, const std::function<void(CardModel &)> &keep)
{
    CardModel alone = card;
    alone.background.picture = QImage();
    alone.codes = BackgroundCodes{};
    alone.photo.visible = alone.logo.visible = alone.signature.visible = false;
    alone.texts.clear();
    keep(alone);
    return alone;
}

// One element of the card, cut out of a composed card.
struct Element {
    QString name;
    std::function<void(CardModel & /*alone*/, const CardModel & /*from*/)> keep;
};

std::vector<Element> elementsOf(const CardModel &card)
{
    std::vector<Element> elements;
    elements.push_back({QStringLiteral("photo"), [](CardModel &alone, const CardModel &from) { alone.photo = from.photo; }});
    elements.push_back({QStringLiteral("codes"), [](CardModel &alone, const CardModel &from) { alone.codes = from.codes; }});
    for (const CardText &text : card.texts) {
        if (!text.visible || text.text.trimmed().isEmpty())
            continue;
        elements.push_back({text.name, [name = text.name](CardModel &alone, const CardModel &from) { alone.texts.push_back(*from.findText(name)); }});
    }
    return elements;
}

QRect drawnBox(const CardModel &card)
{
    const auto image = renderCard(card, {CanvasKind::Print});
    return image ? inkBox(*image) : QRect();
}

class ZoomRenderTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1001"), QStringLiteral("Annabel"), QStringLiteral("Archer-Wilks")).ok());
        ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 5, pngBytes(samplePhoto(QColor(200, 60, 60))), QStringLiteral("TRUE")).ok());
        ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("True")).ok());
        ASSERT_TRUE(site.setTemplate(tid::ABARSHOWLABEL, QStringLiteral("1")).ok());
        if (QByteArray(GetParam()) == "QR") {
            ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("-1")).ok());
            ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Post Name")).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, 0).ok()); // as high as the box
            ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 56).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, 240).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARTOP, 138).ok());
        } else {
            ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("6")).ok()); // Code 128B
            ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Employee Number")).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, 2).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 40).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, 172).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARTOP, 142).ok());
        }
        site.notifier().informed.clear();
    }

    ComposerSite site;
};

TEST_P(ZoomRenderTest, EveryElementLiesAtItsPlaceScaledByTheZoom)
{
    const CardModel actualSize = site.cardView(QStringLiteral("1001"));
    ASSERT_FALSE(actualSize.codes.empty()) << site.notifier().informed.join('\n').toStdString();
    const std::vector<Element> elements = elementsOf(actualSize);
    ASSERT_GE(elements.size(), 6u);

    for (const int zoom : kZooms) {
        const double factor = zoom / 100.0;
        const CardModel zoomed = site.cardView(QStringLiteral("1001"), zoom);
        for (const Element &element : elements) {
            SCOPED_TRACE(element.name.toStdString() + " at " + std::to_string(zoom) + " %");
            const QRect atHundred = drawnBox(only(actualSize, [&](CardModel &alone) { element.keep(alone, actualSize); }));
            const QRect atZoom = drawnBox(only(zoomed, [&](CardModel &alone) { element.keep(alone, zoomed); }));
            ASSERT_FALSE(atHundred.isEmpty());
            ASSERT_FALSE(atZoom.isEmpty());
            const QRectF expected = scaledRect(atHundred, factor);
            // Whole pixels at each size, the codes' modules laid on whole
            // pixels and the fonts' own hinting: a few pixels and a tenth of
            // the size either way.
            const double across = 3 + 0.1 * expected.width();
            const double down = 3 + 0.1 * expected.height();
            EXPECT_NEAR(atZoom.left(), expected.left(), across);
            EXPECT_NEAR(atZoom.right() + 1, expected.right(), across);
            EXPECT_NEAR(atZoom.top(), expected.top(), down);
            EXPECT_NEAR(atZoom.bottom() + 1, expected.bottom(), down);
        }
    }
    EXPECT_TRUE(site.notifier().informed.isEmpty()) << site.notifier().informed.join('\n').toStdString();
}

TEST_P(ZoomRenderTest, TheOutlineStaysAroundTheCardAtEveryZoom)
{
    for (const int zoom : kZooms) {
        SCOPED_TRACE(std::to_string(zoom) + " %");
        const CardModel card = site.cardView(QStringLiteral("1001"), zoom);
        const auto image = renderCard(card, {CanvasKind::CardView});
        ASSERT_TRUE(image.ok());
        const int right = card.outlineSize.width() - 1;
        const int bottom = card.outlineSize.height() - 1;
        ASSERT_EQ(image->size(), card.outlineSize);
        for (const QPoint &border : {QPoint(0, bottom / 2), QPoint(right, bottom / 2), QPoint(right / 3, 0), QPoint(right / 3, bottom)})
            EXPECT_EQ(image->pixelColor(border), QColor(Qt::black)) << border.x() << "," << border.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ZoomRenderTest, ::testing::Values("QR", "linear"));

TEST(QrCodeBox, TheCodeFillsItsBoxOnWholeDevicePixelsCentred)
{
    const auto symbol = encodeQrCode(QStringLiteral("Annabel Archer-Wilks"));
    ASSERT_TRUE(symbol.ok());
    ASSERT_EQ(symbol->size.width(), 25);
    const struct {
        QRect box;
        double scale; // card pixels to device pixels
        int side;     // of the drawn code, in device pixels
    } cases[] = {
        {{20, 20, 50, 50}, 1.0, 50},    // 2 pixels a module
        {{20, 20, 60, 50}, 1.0, 50},    // a wide box: square, centred across
        {{20, 20, 56, 56}, 1.0, 56},    // 2.24 a module would leave 6 pixels: laid edge to edge instead
        {{20, 20, 80, 80}, 3.125, 250}, // 300 dots per inch: 10 dots a module
        {{20, 20, 56, 56}, 0.75, 42},   // below 2 pixels a module: edge to edge
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.box.width()) + " x " + std::to_string(c.box.height()) + " at " + std::to_string(c.scale));
        CardModel card = newCardCanvas(CanvasKind::Print);
        card.background.geometry = QRect(0, 0, 160, 120);
        card.background.visible = true;
        card.codes.qr = QrMark{c.box, QStringLiteral("Annabel Archer-Wilks"), *symbol, {}};
        const auto image = renderCard(card, {CanvasKind::Print, DotsPerInch(96.0 * c.scale)});
        ASSERT_TRUE(image.ok());
        const QRect ink = inkBox(*image);
        EXPECT_EQ(ink.height(), c.side);
        EXPECT_EQ(ink.width(), c.side);
        const QRectF box = scaledRect(c.box, c.scale);
        EXPECT_NEAR(ink.center().x() + 0.5, box.center().x(), 1.0);
        EXPECT_NEAR(ink.top(), box.top() + (box.height() - c.side) / 2.0, 1.0);
    }
}

} // namespace
