#include "design/cardpainter.h"

#include "design/barcodes.h"
#include "design/cardfonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <cmath>

namespace qorid {

namespace {

constexpr int kLargestImageSide = 20000;

// `picture` with every pixel of `colour` see-through.
QImage seeThrough(const QImage &picture, QColor colour)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour.rgb() & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = 0;
        }
    }
    return image;
}

// The outline shape: white inside, its border on top of the background
// (whose codes make the whole card area an opaque picture).
void paintOutlineArea(QPainter &painter, QSize size)
{
    if (size.width() > 0 && size.height() > 0)
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
}

void paintOutlineBorder(QPainter &painter, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QRect(QPoint(0, 0), size)).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

// ---------------------------------------------------------------------------
// Codes

struct BarcodeTexts {
    QString top;
    QString bottom;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

BarcodeTexts barcodeTexts(const LinearBarcodeMark &mark)
{
    const LinearBarcodeSettings &settings = mark.settings;
    const LinearSymbology *symbology = linearSymbology(settings.symbology);
    const QString name = symbology ? symbology->name : QString();
    QString primary;
    QString secondary;
    switch (settings.textMode) {
    case BarcodeTextMode::None: return {};
    case BarcodeTextMode::Code: primary = mark.symbol.text; break;
    case BarcodeTextMode::SymbologyName: primary = name; break;
    case BarcodeTextMode::Both:
        primary = mark.symbol.text;
        secondary = name; // on the other side
        break;
    }
    BarcodeTexts texts;
    const int position = int(settings.textPosition);
    const bool onTop = position <= 2;
    texts.top = onTop ? primary : secondary;
    texts.bottom = onTop ? secondary : primary;
    switch (position % 3) {
    case 0: texts.alignment = Qt::AlignLeft; break;
    case 1: texts.alignment = Qt::AlignRight; break;
    default: texts.alignment = Qt::AlignHCenter; break;
    }
    return texts;
}

void paintLinearBarcode(QPainter &painter, const LinearBarcodeMark &mark)
{
    const LinearBarcodeSettings &settings = mark.settings;
    const EncodedSymbol &symbol = mark.symbol;
    if (settings.height <= 0 || symbol.size.width() <= 0 || symbol.size.height() <= 0)
        return;
    const BarcodeTexts texts = barcodeTexts(mark);
    const QFont font = qtFontOf(settings.font);
    const int band = QFontMetrics(font).height();
    const int module = settings.moduleWidth;
    const double width = symbol.size.width() * module;
    const double barsTop = settings.position.y() + (texts.top.isEmpty() ? 0 : band);
    const double barsHeight = settings.height - (texts.top.isEmpty() ? 0 : band) - (texts.bottom.isEmpty() ? 0 : band);

    if (barsHeight > 0) {
        const double vertical = barsHeight / symbol.size.height();
        for (const QRectF &bar : symbol.bars)
            painter.fillRect(
                QRectF(settings.position.x() + bar.x() * module, barsTop + bar.y() * vertical, bar.width() * module, bar.height() * vertical),
                Qt::black);
    }
    painter.setFont(font);
    painter.setPen(settings.font.colour.toColor());
    const QRectF across(settings.position.x(), settings.position.y(), width, settings.height);
    if (!texts.top.isEmpty())
        painter.drawText(QRectF(across.left(), across.top(), width, band), int(texts.alignment | Qt::AlignTop), texts.top);
    if (!texts.bottom.isEmpty())
        painter.drawText(QRectF(across.left(), across.bottom() - band, width, band), int(texts.alignment | Qt::AlignTop), texts.bottom);
}

// The side of a code of `modules` modules in `available` device dots: whole
// dots per module, as many as fit, so that every module has the same size
// on the device; when that would leave more than a tenth of the side empty
// (a small box, few dots a module), the whole side, each module's edges
// rounded to whole dots.
double codeSideInDots(double available, double modules)
{
    const double whole = std::floor(available / modules) * modules;
    return whole >= 0.9 * available ? whole : available;
}

void paintQrCode(QPainter &painter, const QrMark &mark)
{
    const QRect &box = mark.box;
    if (box.width() <= 0 || box.height() <= 0)
        return;
    if (!mark.chart.isNull()) {
        // The service's picture, scaled into the box.
        painter.drawImage(QRectF(box), mark.chart);
        return;
    }
    const double modules = mark.symbol.size.width();
    if (modules <= 0)
        return;
    // The modules are laid on the device's own dots (screen pixels at the
    // zoom, printer dots, PDF units), not on card pixels scaled afterwards.
    // The painter's own transform, not deviceTransform(): a widget's painter
    // adds the widget's offset in its window below the identity that
    // resetTransform() goes back to.
    const QTransform toDevice = painter.combinedTransform();
    const int side = std::min(box.width(), box.height()); // the code is square, centred in the box
    const QRectF onDevice = toDevice.mapRect(QRectF(box));
    const QRectF squareOnDevice = toDevice.mapRect(QRectF(box.topLeft(), QSizeF(side, side)));
    const double width = std::floor(codeSideInDots(squareOnDevice.width(), modules));
    const double height = std::floor(codeSideInDots(squareOnDevice.height(), modules));
    const double left = std::round(onDevice.center().x() - width / 2);
    const double top = std::round(onDevice.center().y() - height / 2);
    const auto across = [&](double module) { return int(std::lround(left + module * width / modules)); };
    const auto down = [&](double module) { return int(std::lround(top + module * height / modules)); };

    painter.save();
    painter.resetTransform(); // the clip stays where it was set
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(onDevice, Qt::white);
    for (const QRectF &cell : mark.symbol.bars) {
        const QPoint corner(across(cell.left()), down(cell.top()));
        const QPoint end(across(cell.right()), down(cell.bottom()));
        painter.fillRect(QRect(corner, QSize(end.x() - corner.x(), end.y() - corner.y())), Qt::black);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------
// Printer pages

// How a picture is sized in its frame.
enum class DrawingMode {
    Normal,
    Stretch,
    Proportional,
    Centre,
    ProportionalCentred,
    Tile
};

DrawingMode drawingModeOf(FrameFit fit)
{
    switch (fit) {
    case FrameFit::Stretch: return DrawingMode::Stretch;
    case FrameFit::Proportional: return DrawingMode::Proportional;
    case FrameFit::ProportionalCentred: return DrawingMode::ProportionalCentred;
    }
    return DrawingMode::Stretch;
}

DrawingMode drawingModeOf(Placement placement)
{
    switch (placement) {
    case Placement::Normal: return DrawingMode::Normal;
    case Placement::Stretch: return DrawingMode::Stretch;
    case Placement::Proportional: return DrawingMode::Proportional;
    case Placement::Centre: return DrawingMode::Centre;
    case Placement::Tile: return DrawingMode::Tile;
    }
    return DrawingMode::Normal;
}

// Rounded to the nearest whole number, halves to the even neighbour, as the
// card printers' page positions always were.
int roundToWhole(double value) { return static_cast<int>(std::nearbyint(value)); }

// A picture fitted into a frame with its aspect kept, in whole card pixels.
QSize proportionalSize(QSize frame, QSize picture)
{
    const double byHeight = double(frame.height()) / picture.height();
    const double byWidth = double(frame.width()) / picture.width();
    if (byHeight < byWidth)
        return QSize(roundToWhole(byHeight * picture.width()), frame.height());
    if (byHeight > byWidth)
        return QSize(frame.width(), roundToWhole(byWidth * picture.height()));
    return frame;
}

// Where the picture lies on the card by its frame's drawing mode, in card
// pixels. It may reach past the frame (a large picture at its own size, or
// centred); the frame cuts it.
QRect pictureRectOnCard(const QRect &frame, QSize picture, DrawingMode mode)
{
    QSize size = picture; // normal, centre and tile (one copy) keep the picture's size
    if (mode == DrawingMode::Stretch)
        size = frame.size();
    else if (mode == DrawingMode::Proportional || mode == DrawingMode::ProportionalCentred)
        size = proportionalSize(frame.size(), picture);
    QPoint corner = frame.topLeft();
    if (mode == DrawingMode::Centre || mode == DrawingMode::ProportionalCentred)
        corner += QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2);
    return QRect(corner, size);
}

// A card rectangle on the printer's page: each edge scaled and rounded.
QRect pageRect(const QRect &onCard, const PrinterPage &page)
{
    const double sx = dotsPerCardPixel(page.horizontal);
    const double sy = dotsPerCardPixel(page.vertical);
    const int left = roundToWhole(onCard.left() * sx);
    const int top = roundToWhole(onCard.top() * sy);
    const int right = roundToWhole(onCard.left() * sx + sx * onCard.width());
    const int bottom = roundToWhole(onCard.top() * sy + sy * onCard.height());
    return QRect(left + page.pictureOffset.left, top + page.pictureOffset.top, right - left, bottom - top);
}

// Draws a picture of `picture` pixels (painted by `draw` from (0, 0) in its
// own pixels) into its rectangle on the page, cut by its frame.
template <typename Draw>
void paintPictureOnPage(QPainter &painter, const QRect &frame, QSize picture, DrawingMode mode, const PrinterPage &page, Draw &&draw)
{
    if (picture.width() <= 0 || picture.height() <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return;
    const QRect target = pageRect(pictureRectOnCard(frame, picture, mode), page);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(pageRect(frame, page), Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / picture.width(), double(target.height()) / picture.height());
    draw(painter);
    painter.restore();
}

// Where a text's corner goes on the page.
QPoint textCornerOnPage(QPoint onCard, const PrinterPage &page)
{
    const double sx = dotsPerCardPixel(page.horizontal);
    const double sy = dotsPerCardPixel(page.vertical);
    return QPoint(static_cast<int>(std::trunc(onCard.x() * sx)) + page.textOffset.left + 1,
                  static_cast<int>(std::trunc(onCard.y() * sy)) + page.textOffset.top + 1);
}

// ---------------------------------------------------------------------------
// Background

// The background picture placed on the card's area, drawn from the area's
// corner and cut at its edges. The screen places it as the picture frame
// does (tile repeats it); a printer by its own drawing modes.
void paintPlacedBackground(QPainter &painter, const CardModel &card, QSize area, bool onPrinter)
{
    const QImage &picture = card.background.picture;
    if (picture.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), area), Qt::IntersectClip);
    if (onPrinter) {
        painter.drawImage(pictureRectOnCard(QRect(QPoint(0, 0), area), picture.size(), drawingModeOf(card.backgroundPlacement)), picture);
        painter.restore();
        return;
    }
    switch (card.backgroundPlacement) {
    case Placement::Normal: painter.drawImage(QPoint(0, 0), picture); break;
    case Placement::Centre: painter.drawImage(QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2), picture); break;
    case Placement::Stretch: painter.drawImage(QRect(QPoint(0, 0), area), picture); break;
    case Placement::Proportional: {
        const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
        painter.scale(scale, scale);
        painter.drawImage(QPoint(0, 0), picture);
        break;
    }
    case Placement::Tile:
        painter.setBrushOrigin(0, 0);
        painter.fillRect(QRect(QPoint(0, 0), area), QBrush(picture));
        break;
    }
    painter.restore();
}

// The card-sized background with codes: white, the picture by its own
// placement, then the codes on top, as the background's bitmap has them
// once a code was painted into it.
void paintBackgroundWithCodes(QPainter &painter, const CardModel &card, QSize area, bool onPrinter)
{
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), area), Qt::IntersectClip);
    painter.fillRect(QRect(QPoint(0, 0), area), Qt::white);
    paintPlacedBackground(painter, card, area, onPrinter);
    // The codes keep their template geometry; the card view's zoom scales
    // them with the rest of the card.
    painter.scale(card.codeScale, card.codeScale);
    if (card.codes.barcode)
        paintLinearBarcode(painter, *card.codes.barcode);
    if (card.codes.qr)
        paintQrCode(painter, *card.codes.qr);
    painter.restore();
}

void paintBackground(QPainter &painter, const CardModel &card, const RenderContext &context)
{
    const QRect area = card.background.geometry;
    if (area.width() <= 0 || area.height() <= 0 || !card.background.visible)
        return;
    const bool onPrinter = context.printer.has_value();
    if (!card.codes.empty()) {
        if (onPrinter) {
            // Drawn as a card-sized picture, the codes in vectors so that they stay sharp.
            paintPictureOnPage(painter, area, area.size(), DrawingMode::Normal, *context.printer,
                               [&](QPainter &onPage) { paintBackgroundWithCodes(onPage, card, area.size(), true); });
            return;
        }
        painter.save();
        painter.translate(area.topLeft());
        paintBackgroundWithCodes(painter, card, area.size(), false);
        painter.restore();
        return;
    }
    const QImage &picture = card.background.picture;
    if (picture.isNull())
        return;
    if (onPrinter) {
        paintPictureOnPage(painter, area, picture.size(), drawingModeOf(card.backgroundPlacement), *context.printer,
                           [&](QPainter &onPage) { onPage.drawImage(QPoint(0, 0), picture); });
        return;
    }
    painter.save();
    painter.translate(area.topLeft());
    paintPlacedBackground(painter, card, area.size(), false);
    painter.restore();
}

// ---------------------------------------------------------------------------
// Frames and labels

void paintFrame(QPainter &painter, const CardFrame &frame, const RenderContext &context)
{
    const QRect area = frame.geometry;
    if (!frame.visible || frame.picture.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    if (context.printer) {
        paintPictureOnPage(painter, area, frame.picture.size(), drawingModeOf(frame.fit), *context.printer,
                           [&](QPainter &onPage) { onPage.drawImage(QPoint(0, 0), frame.picture); });
        return;
    }
    QImage picture = frame.picture;
    if (frame.transparent) {
        const QColor key = frame.transparentColourFromPicture ? picture.pixelColor(0, picture.height() - 1) : frame.transparentColour.toColor();
        picture = seeThrough(picture, key);
    }
    QRectF target(area);
    if (frame.fit != FrameFit::Stretch) {
        const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
        const QSizeF size(picture.width() * scale, picture.height() * scale);
        QPointF corner = area.topLeft();
        if (frame.fit == FrameFit::ProportionalCentred)
            corner += QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
        target = QRectF(corner, size);
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawImage(target, picture);
    painter.restore();
}

// Captions are shown as they are: "&" is no accelerator.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

QRect textBox(const QFont &font, QPoint corner, const QString &text)
{
    return QFontMetrics(font).boundingRect(QRect(corner, QSize(kLargestImageSide, kLargestImageSide)), kTextFlags, text);
}

void paintText(QPainter &painter, const CardText &text, const RenderContext &context)
{
    if (text.text.isEmpty())
        return;
    const PrinterPage *page = context.printer ? &*context.printer : nullptr;
    // A printer's text has its own point size at the printer's resolution.
    const QFont font = page ? qtFontOf(text.font, page->vertical) : qtFontOf(text.font);
    const QPoint corner = page ? textCornerOnPage(text.position, *page) : text.position;
    const int flags = kTextFlags;
    const QRect box = textBox(font, corner, text.text);
    // Paper has no label colour: printed text is always see-through.
    if (!text.transparent && !page)
        painter.fillRect(box, colours::clBtnFace.toColor());
    painter.setFont(font);
    painter.setPen(text.font.colour.toColor());
    painter.drawText(box, flags, text.text);
}

} // namespace

void paintCard(QPainter &painter, const CardModel &card, const RenderContext &context)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (!context.printer) {
        const double scale = dotsPerCardPixel(context.resolution);
        painter.scale(scale, scale);
    }
    const bool outlined = !context.printer && context.kind != CanvasKind::Print;
    if (outlined)
        paintOutlineArea(painter, card.outlineSize);
    paintBackground(painter, card, context);
    if (outlined)
        paintOutlineBorder(painter, card.outlineSize);
    // Printers have always had the photo drawn last.
    const std::array onScreen{&card.photo, &card.logo, &card.signature};
    const std::array onPage{&card.logo, &card.signature, &card.photo};
    for (const CardFrame *frame : context.printer ? onPage : onScreen)
        paintFrame(painter, *frame, context);
    for (const CardText &text : card.texts) {
        if (text.visible || context.hiddenLabels == HiddenLabels::Print)
            paintText(painter, text, context);
    }
    painter.restore();
}

QSize cardArea(const CardModel &card) { return card.background.geometry.size(); }

QRect textArea(const CardText &text)
{
    const QFont font = qtFontOf(text.font);
    if (text.text.isEmpty())
        return QRect(text.position, QSize(0, QFontMetrics(font).height()));
    return textBox(font, text.position, text.text);
}

Result<QImage> renderCard(const CardModel &card, const RenderContext &context)
{
    const QSize area = cardArea(card);
    const double scale = dotsPerCardPixel(context.resolution);
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    if (area.width() <= 0 || area.height() <= 0 || pixels.width() > kLargestImageSide || pixels.height() > kLargestImageSide)
        return makeError(QStringLiteral("A card of %1 x %2 pixels cannot be drawn").arg(area.width()).arg(area.height()));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int dotsPerMetre = int(std::lround(context.resolution.value() / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    paintCard(painter, card, context);
    painter.end();
    return image;
}

} // namespace qorid
