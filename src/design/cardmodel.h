#pragma once
// A composed card: the card's size, its picture frames, the codes painted
// into its background and its text labels with their geometry, fonts and
// texts. The composer builds it from a template and a card-holder's record,
// the card folder reads and writes it, and every canvas (card view, editor,
// printer, PDF) paints it with the one card painter.
//
// Coordinates are card pixels from the card's top-left corner. A canvas that
// shows the card inside a larger window (the card view and the editor, where
// the outline shape marks the card) keeps that corner in `origin`.

#include "design/barcodes.h"
#include "design/templateencoding.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// The three kinds of card canvas.
enum class CanvasKind {
    CardView, // the main window's view of the current card-holder's card
    Editor,   // the template editor's canvas
    Print,    // the canvas cards are printed and exported from
};

// The side of a two-sided card: the template's own, or the one paired
// with it as its back. The editor, the card view and printing share it.
enum class CardSide {
    Front,
    Back
};

// How a picture frame draws its picture (the background follows its
// placement instead).
enum class FrameFit {
    Stretch,             // stretched to the frame
    Proportional,        // scaled to fit, aspect kept, from the top-left corner
    ProportionalCentred, // scaled to fit, aspect kept, centred
};

struct CardFrame {
    QRect geometry;
    bool visible = false;
    bool transparent = false; // drawn with `transparentColour` see-through
    TemplateColour transparentColour = colours::clWhite;
    QImage picture;
    FrameFit fit = FrameFit::Stretch;
    // The picture's own bottom-left pixel is the see-through colour (the
    // signature, whose colour the template does not give).
    bool transparentColourFromPicture = false;
};

struct CardFont {
    QString family = QStringLiteral("MS Sans Serif");
    int pointSize = 8;
    TemplateColour colour = colours::clWindowText;
    FontStyles styles;

    bool operator==(const CardFont &other) const = default;
};

struct CardText {
    QString name; // the component name, unique on the card (case-insensitive)
    QString text;
    QPoint position;
    CardFont font;
    bool visible = true;
    bool transparent = true; // no background fill
    QString hint{};          // the element's caption when it was created

    bool operator==(const CardText &other) const = default;
};

// The hidden edit box beside a data label: never shown, it records which
// card-holder field the label shows.
struct CardEditBox {
    QString name; // "edtData" + the label's name from its eighth character
    QPoint position;
    int width = 121;
    CardFont font;
    QString hint;
    QString boundField; // empty when unbound

    bool operator==(const CardEditBox &other) const = default;
};

// What a linear barcode's text shows.
enum class BarcodeTextMode {
    None = 0,
    Code = 1,
    SymbologyName = 2,
    Both = 3
};
// Where a linear barcode's text goes.
enum class BarcodeTextPosition {
    TopLeft = 0,
    TopRight = 1,
    TopCentre = 2,
    BottomLeft = 3,
    BottomRight = 4,
    BottomCentre = 5
};

// The barcode component's settings, from the template.
struct LinearBarcodeSettings {
    int symbology = 3;
    int moduleWidth = 1; // pixels of a narrow module: 1 or 2
    QPoint position;     // on the background's bitmap
    int height = 0;
    BarcodeTextMode textMode = BarcodeTextMode::None;
    BarcodeTextPosition textPosition = BarcodeTextPosition::BottomCentre;
    bool checkDigit = false;
    CardFont font;
};

// A linear barcode painted into the background's bitmap.
struct LinearBarcodeMark {
    LinearBarcodeSettings settings;
    QString value;
    EncodedSymbol symbol;
};

// A QR code painted into the background's bitmap, over `box` (which may
// reach past the bitmap's top-left corner and is cut there). The code fills
// the box: as many whole device dots per module as fit its shorter side,
// centred.
struct QrMark {
    QRect box;
    QString value;
    EncodedSymbol symbol; // drawn here
    QImage chart;         // or the chart service's picture, when it drew it
};

// The codes painted into the background. A background with a code is a
// card-sized picture: white, the background picture placed on it by its
// own placement, then the codes on top at their card positions.
struct BackgroundCodes {
    std::optional<LinearBarcodeMark> barcode;
    std::optional<QrMark> qr;

    bool empty() const { return !barcode && !qr; }
};

// Names of the fixed components of every canvas.
namespace component {
inline const QString imgbackground = QStringLiteral("imgbackground");
inline const QString imgEmpImage = QStringLiteral("imgEmpImage");
inline const QString imgLogoImage = QStringLiteral("imgLogoImage");
inline const QString imgSig = QStringLiteral("imgSig");
inline const QString barEmp = QStringLiteral("barEmp");
inline const QString lblMagInfo = QStringLiteral("lblMagInfo");
inline const QString shpBack = QStringLiteral("shpBack");     // card view and editor
inline const QString imgNoImag = QStringLiteral("imgNoImag"); // card view
} // namespace component

struct CardModel {
    QSize size; // the canvas form's size
    CardFrame background;
    Placement backgroundPlacement = Placement::Normal;
    CardFrame photo;
    CardFrame logo;
    CardFrame signature;
    std::vector<CardText> texts; // in component order

    CanvasKind kind = CanvasKind::Print;
    QPoint origin;     // the card's top-left corner on the canvas (the outline's position)
    QSize outlineSize; // the outline shape (card view and editor)
    BackgroundCodes codes;
    // The codes keep their template geometry in card pixels; the card view's
    // zoom scales them by this factor as it scales the background.
    double codeScale = 1.0;
    std::optional<LinearBarcodeSettings> linearBarcode; // set: the linear-barcode flag is on
    std::vector<CardEditBox> editBoxes;                 // in component order

    // The text of that name, compared without regard to case; nullptr when none.
    CardText *findText(const QString &name);
    const CardText *findText(const QString &name) const;
    CardEditBox *findEditBox(const QString &name);
    const CardEditBox *findEditBox(const QString &name) const;
    // Whether the canvas has a component of that name (a fixed one, a text
    // label or an edit box), compared without regard to case.
    bool hasComponent(const QString &name) const;
};

// A new, empty canvas of `kind` with the card's origin at `origin`: only the
// fixed components, the magnetic-stripe label hidden at left 56, top 136.
CardModel newCardCanvas(CanvasKind kind, QPoint origin = {});

} // namespace qorid
