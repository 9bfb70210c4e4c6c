#pragma once
// Printing one card on a card printer.
//
// A card is not sent as one picture: its pictures are stretched to the
// printer's resolution and every text is printer text at its own point size
// (the card painter's printer page). Card printers that encode magnetic
// stripes pick a special text line off the page and write it to the stripe;
// the hidden magnetic-stripe label of the print canvas carries that line and
// is printed only when the stripe is to be encoded.

#include "design/cardmodel.h"
#include "design/cardpainter.h"
#include "frame/appcontext.h"
#include "frame/settings.h"
#include "platform/result.h"
#include "printing/issuenumbers.h"

#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace qorid {

// The title of every print job.
inline const QString kPrintJobTitle = QStringLiteral("QorID");

// The line an encoding card printer writes to the stripe: track 2, 75 bits
// per inch, 5 bits per character, high coercivity, the data, end sentinel.
QString magneticStripeCommand(const QString &cardData);

enum class StripeEncoding {
    Off,
    On
};

// The edge a duplex printer turns a two-sided card over.
enum class DuplexEdge {
    Long,
    Short
};

// The print canvas of one card: the composed card and what a print of it
// needs besides.
struct PrintCanvas {
    CardModel card = newCardCanvas(CanvasKind::Print);
    // The back, composed for the same card-holder, when the card has one.
    std::optional<CardModel> back;
    DuplexEdge edge = DuplexEdge::Long;
    // The side whose template holds the stripe label: the stripe line goes
    // there (every canvas has the label at its fixed place).
    CardSide stripeOn = CardSide::Front;
    QString idName;      // the template the card was composed with
    QString staffNumber; // the card-holder's
    QString cardData;    // written to the stripe: the controller card number, or the staff number
    StripeEncoding encode = StripeEncoding::Off;
};

// The text indent of [Printer] in QorID.Ini, in screen pixels (fractions
// allowed; anything that is not a number counts as 0).
struct PrintIndent {
    double top = 0;  // Indenttop
    double left = 0; // Indentleft
};
PrintIndent readPrintIndent(const Settings &settings);

// How many printer dots one canvas pixel covers, across and down.
struct PrintScale {
    double sx = 1;
    double sy = 1;
};
PrintScale printScaleOf(DotsPerInch horizontal, DotsPerInch vertical, DotsPerInch canvas = kCardDesignDensity);

// The text offset of a card print: the top indent scaled and truncated, the
// left one scaled and rounded, each one dot more when the indent is set.
PrinterDotOffset cardPrintTextOffset(const PrintIndent &indent, const PrintScale &scale);
// The offset of a template test print (pictures and text alike): both
// indents scaled and truncated, each one dot more when set.
PrinterDotOffset testPrintOffset(const PrintIndent &indent, const PrintScale &scale);

// Where the back of a card goes.
enum class BackPlacement {
    Duplex,    // on the other side of the same card (a duplex printer)
    NextSheet, // on the next card or sheet, to be turned over and fed again
    NextPage   // on the next page of a file
};

// The question a printer that cannot print both sides asks, once per print
// or batch; No prints the fronts alone.
inline const QString kBackOnNextSheetQuestion =
    QStringLiteral("This printer cannot print on both sides of a card. Do you wish to print the back of each card on the next sheet, to be "
                   "turned over and fed again?");

// Where a print job goes: a printer, a PDF file, or a test's recording
// device. A job is either ended or abandoned; none stays open.
class CardPrintDevice {
public:
    virtual ~CardPrintDevice() = default;

    virtual BackPlacement backPlacement() const { return BackPlacement::NextPage; }
    // Before begin: whether the job's cards are two-sided, and over which
    // edge a duplex printer turns them; nullopt prints one side.
    virtual void prepareSides(std::optional<DuplexEdge>) {}
    // Starts the job titled `title` with `painter` on its page.
    virtual Status begin(QPainter &painter, const QString &title) = 0;
    // Starts the next page of the job (a card's back).
    virtual Status newPage(QPainter &painter) = 0;
    virtual DotsPerInch horizontalDensity() const = 0;
    virtual DotsPerInch verticalDensity() const = 0;
    // Ends the job. When the device failed on the way the job is abandoned
    // instead (nothing of it should come out) and the failure returned.
    virtual Status end(QPainter &painter) = 0;
};

// The card print: the stripe command goes into the magnetic-stripe label
// when the stripe is encoded, then one page is printed: the pictures, then
// every text label (hidden ones too) except the stripe label when the
// stripe is not encoded, with the text offset of [Printer]. A card with a
// back prints it in the same job: on the other side of the card on a duplex
// printer, otherwise on the next page. Any error abandons the job and is
// returned.
Status printCard(CardPrintDevice &device, PrintCanvas &canvas, const Settings &settings);
// One side of that card print painted on an open page of `horizontal` x
// `vertical` dots per inch, the card's corner at the painter's origin. The
// stripe line goes with the side whose template holds the stripe label.
void paintCardPrint(QPainter &painter, PrintCanvas &canvas, const Settings &settings, DotsPerInch horizontal, DotsPerInch vertical,
                    CardSide side = CardSide::Front);
// The side whose stripe label carries the stripe line: the back only when
// the canvas has one and its template holds the label.
CardSide stripeSide(const PrintCanvas &canvas);
// Before a print of two-sided cards (`hasBack`) placing backs as
// `placement` says: a printer that
// cannot print both sides asks whether the backs go on the next sheet.
// Returns whether the backs print (false for cards without one).
bool settleBackPrinting(Notifier &notifier, BackPlacement placement, bool hasBack);

// The template editor's test print of its canvas: the pictures but the
// signature, and every text label (hidden ones and the stripe label
// showing its own name included), all moved by the test-print offset.
Status testPrintCard(CardPrintDevice &device, const CardModel &editorCanvas, const Settings &settings);

// The issue record of a printed card of template `idName` whose issue
// number was taken for it (takeIssueNumber): the record keeps that number,
// with the issue and expiry dates; "wissue.ini" is not written again.
Status recordCardIssue(AppContext &context, const QString &idName, const QString &staffNumber, int issueNumber, const Clock &clock = systemNow);

// A card printed with its own issue number.
struct NumberedCard {
    QString staffNumber;
    int issueNumber = 0;
};
// The issue records of cards that came out together (one sheet, one file),
// as recordCardIssue writes each, in one transaction: all or none.
Status recordCardIssues(AppContext &context, const QString &idName, const std::vector<NumberedCard> &cards, const Clock &clock = systemNow);

// Print with an issue record (the print preview's "&Print"): the card takes
// its issue number, shows it in its "ID Issue No" labels and is printed;
// once it is printed, one issue record with that number is written, then the
// stripe label is hidden. A card that did not print gets no record and its
// number is given back. Errors are shown to the operator and returned.
Status printCardWithIssueRecord(AppContext &context, CardPrintDevice &device, PrintCanvas &canvas, const Clock &clock = systemNow);

} // namespace qorid
