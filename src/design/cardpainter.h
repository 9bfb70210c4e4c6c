#pragma once
// The one drawing path of cards. The card view, the editor canvas, the print
// preview, the printer and PDF output all paint a card model with
// paintCard, told only what kind of canvas they are, how many dots per inch
// their device has, and whether hidden labels (the magnetic-stripe line)
// are printed.

#include "design/cardmodel.h"
#include "design/cardunits.h"
#include "platform/result.h"

#include <QImage>

#include <optional>

class QPainter;

namespace qorid {

enum class HiddenLabels {
    Skip,  // hidden labels are not drawn (every canvas, normally)
    Print, // hidden labels are drawn too (a card printed with its stripe line)
};

// A shift on a printer's page, in whole printer dots.
struct PrinterDotOffset {
    int left = 0;
    int top = 0;
};

// A printer's page. Card printers are driven on whole dots: every picture
// is stretched, opaque (see-through colours do not apply on paper), into a
// rectangle whose edges are its card-pixel edges scaled and rounded to
// whole dots; every text is printer text at its own point size, its corner
// scaled and truncated to whole dots, moved by the text offset and one more
// dot right and down. Pictures are drawn background, logo, signature, photo.
struct PrinterPage {
    DotsPerInch horizontal = kCardDesignDensity;
    DotsPerInch vertical = kCardDesignDensity;
    PrinterDotOffset textOffset;
    PrinterDotOffset pictureOffset;
};

struct RenderContext {
    CanvasKind kind = CanvasKind::CardView;
    DotsPerInch resolution = kCardDesignDensity;
    HiddenLabels hiddenLabels = HiddenLabels::Skip;
    // Set when the painter draws on a printer's page, in its dots from the
    // page's corner; `resolution` then plays no part and no outline is drawn.
    std::optional<PrinterPage> printer = std::nullopt;
};

// Paints `card` with the card's top-left corner at the painter's origin:
// the outline shape (card view and editor), the background with the codes
// painted into it, the photo, logo and signature frames, then the text
// labels in component order. Edit boxes are never drawn.
void paintCard(QPainter &painter, const CardModel &card, const RenderContext &context);

// The card's area in card pixels: the background frame's size.
QSize cardArea(const CardModel &card);

// Where a text label lies on the card on screen, in card pixels: its text's
// box at its font, from its corner (an empty text is a line high and has no
// width). The editor measures labels with it.
QRect textArea(const CardText &text);

// The card as a picture of its area at the context's resolution, on white.
// A card without an area cannot be drawn.
Result<QImage> renderCard(const CardModel &card, const RenderContext &context);

} // namespace qorid
