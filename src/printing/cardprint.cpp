/*
 * Turns a composed card into a print job on a CardPrintDevice, and ties printing to the
 * issue-number bookkeeping. The indents of the [Printer] section are scaled from canvas pixels to
 * printer dots to give text and picture offsets. paintCardPrint paints one side and decides
 * whether the stripe label carries the stripe command. printCard wraps one or two such pages in a
 * single job of begin, an optional newPage, then end. printCardWithIssueRecord takes an issue
 * number first, prints, then records it or gives it back; it changes the print canvas in place,
 * overwriting the stripe label's text and later hiding it.
 */
#include "printing/cardprint.h"

#include "design/composer.h"

#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

namespace qorid {

namespace {

const QString kPrinterSection = QStringLiteral("Printer");

// Text that does not parse as a number gives 0, and so does an infinity or NaN, so a malformed
// indent leaves the text where it is; surrounding spaces are trimmed before parsing.
double readIndent(const Settings &settings, const QString &key)
{
    bool isNumber = false;
    const double value = settings.qoridIni().readString(kPrinterSection, key, QStringLiteral("0")).trimmed().toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0.0;
}

// A zero indent stays 0; any other is scaled, cut toward zero and moved one dot further, e.g.
// indent 2.5 at scale 2 gives trunc(5.0) + 1 = 6.
int truncatedIndent(double indent, double scale) { return indent == 0 ? 0 : static_cast<int>(std::trunc(indent * scale)) + 1; }

// Like truncatedIndent, a zero indent stays 0 and any other gains one dot; only the rounding
// differs: 2.4 at scale 2 gives nearbyint(4.8) + 1 = 6 here, against trunc(4.8) + 1 = 5 there.
int roundedIndent(double indent, double scale)
{
    // Halves to the even neighbour, like the page positions of the painter.
    return indent == 0 ? 0 : static_cast<int>(std::nearbyint(indent * scale)) + 1;
}

// Both densities come from the device itself, so pictures are stretched to its own dots per inch.
PrinterPage pageOf(const CardPrintDevice &device, PrinterDotOffset textOffset, PrinterDotOffset pictureOffset)
{
    return PrinterPage{device.horizontalDensity(), device.verticalDensity(), textOffset, pictureOffset};
}

// One page on the device: begun, painted, then ended, or abandoned when the
// device failed on the way.
Status printPage(CardPrintDevice &device, const CardModel &card, const RenderContext &context)
{
    QPainter painter;
    // A failed begin returns at once, before anything is painted and without calling end.
    if (Status started = device.begin(painter, kPrintJobTitle); !started)
        return started;
    paintCard(painter, card, context);
    // A failure of the device while painting only surfaces through end's status.
    return device.end(painter);
}

} // namespace

QString magneticStripeCommand(const QString &cardData) { return QStringLiteral("~2,BPI75,MPC5,COEH,") + cardData + QStringLiteral("?"); }

PrintIndent readPrintIndent(const Settings &settings)
{
    return PrintIndent{readIndent(settings, QStringLiteral("Indenttop")), readIndent(settings, QStringLiteral("Indentleft"))};
}

PrintScale printScaleOf(DotsPerInch horizontal, DotsPerInch vertical, DotsPerInch canvas)
{
    return PrintScale{horizontal.value() / canvas.value(), vertical.value() / canvas.value()};
}

PrinterDotOffset cardPrintTextOffset(const PrintIndent &indent, const PrintScale &scale)
{
    return PrinterDotOffset{roundedIndent(indent.left, scale.sx), truncatedIndent(indent.top, scale.sy)};
}

PrinterDotOffset testPrintOffset(const PrintIndent &indent, const PrintScale &scale)
{
    return PrinterDotOffset{truncatedIndent(indent.left, scale.sx), truncatedIndent(indent.top, scale.sy)};
}

CardSide stripeSide(const PrintCanvas &canvas) { return canvas.back ? canvas.stripeOn : CardSide::Front; }

bool settleBackPrinting(Notifier &notifier, BackPlacement placement, bool hasBack)
{
    if (!hasBack)
        return false;
    if (placement != BackPlacement::NextSheet)
        return true;
    return notifier.ask(kBackOnNextSheetQuestion);
}

void paintCardPrint(QPainter &painter, PrintCanvas &canvas, const Settings &settings, DotsPerInch horizontal, DotsPerInch vertical, CardSide side)
{
    // A Back request on a card without a back falls back to the front. This is a reference into
    // the canvas, so the stripe text written below changes the caller's card.
    CardModel &card = side == CardSide::Back && canvas.back ? *canvas.back : canvas.card;
    // Without data there is nothing to encode: the label's own caption must
    // not reach the printer as if it were a stripe. Only one side carries
    // the line.
    const bool encoding = canvas.encode == StripeEncoding::On && !canvas.cardData.isEmpty() && stripeSide(canvas) == side;
    // The stripe command goes into the canvas, not the copy, so the label still holds it after
    // this call.
    if (encoding) {
        if (CardText *stripe = card.findText(component::lblMagInfo))
            stripe->text = magneticStripeCommand(canvas.cardData);
    }
    // Painting works on a copy, so dropping the stripe label from an unencoded print keeps the
    // canvas's own label for later prints.
    CardModel page = card;
    if (!encoding) {
        // Labels are matched by name without regard to case, and every text of that name is
        // removed.
        std::erase_if(page.texts, [](const CardText &text) { return text.name.compare(component::lblMagInfo, Qt::CaseInsensitive) == 0; });
    }
    // Example: a 300 by 600 dpi printer over a 100 dpi canvas gives scale 3 across and 6 down.
    const PrintScale scale = printScaleOf(horizontal, vertical);
    // Only text gets an offset here; the page built below leaves the picture offset at its
    // default.
    const PrinterDotOffset textOffset = cardPrintTextOffset(readPrintIndent(settings), scale);
    // Every text label prints, whether the canvas shows it or not.
    const RenderContext context{CanvasKind::Print, vertical, HiddenLabels::Print, PrinterPage{horizontal, vertical, textOffset, {}}};
    paintCard(painter, page, context);
}

Status printCard(CardPrintDevice &device, PrintCanvas &canvas, const Settings &settings)
{
    // The sides are set before begin, as the device needs them before the job starts; a card
    // without a back makes a one-sided job.
    device.prepareSides(canvas.back ? std::optional<DuplexEdge>(canvas.edge) : std::nullopt);
    QPainter painter;
    if (Status started = device.begin(painter, kPrintJobTitle); !started)
        return started;
    paintCardPrint(painter, canvas, settings, device.horizontalDensity(), device.verticalDensity());
    if (canvas.back) {
        // When the back's page cannot start, the job is still ended so none stays open, but the
        // newPage error is the one returned.
        if (Status turned = device.newPage(painter); !turned) {
            (void)device.end(painter);
            return turned;
        }
        paintCardPrint(painter, canvas, settings, device.horizontalDensity(), device.verticalDensity(), CardSide::Back);
    }
    return device.end(painter);
}

Status testPrintCard(CardPrintDevice &device, const CardModel &editorCanvas, const Settings &settings)
{
    // The editor's canvas is const, so the signature is dropped only from this copy.
    CardModel page = editorCanvas;
    page.signature.visible = false; // the test print leaves the signature out
    const PrintScale scale = printScaleOf(device.horizontalDensity(), device.verticalDensity());
    // Unlike the card print, one truncated offset moves pictures and text alike, and the canvas
    // keeps its own kind instead of the print kind.
    const PrinterDotOffset offset = testPrintOffset(readPrintIndent(settings), scale);
    const RenderContext context{editorCanvas.kind, device.verticalDensity(), HiddenLabels::Print, pageOf(device, offset, offset)};
    return printPage(device, page, context);
}

Status recordCardIssue(AppContext &context, const QString &idName, const QString &staffNumber, int issueNumber, const Clock &clock)
{
    return recordCardIssues(context, idName, {NumberedCard{staffNumber, issueNumber}}, clock);
}

Status recordCardIssues(AppContext &context, const QString &idName, const std::vector<NumberedCard> &cards, const Clock &clock)
{
    // The issue settings are read once for the cards that came out together.
    const IssueNumbers numbers(context.settings(), idName, clock);
    // The dates are computed once here, so every card of one batch gets the same expiry and issue
    // date.
    const QString expiry = numbers.expiryDateText(ExpiryTextForm::ShortDate);
    const QString issued = numbers.issueDateText();
    std::vector<IssueRecordRequest> requests;
    requests.reserve(cards.size());
    for (const NumberedCard &card : cards) {
        IssueRecordRequest request;
        request.staffNumber = card.staffNumber;
        request.expiryDateText = expiry;
        request.writeBack = IssueNumberWriteBack::Keep;
        request.issueNumberText = QString::number(card.issueNumber);
        request.issueDateText = issued;
        requests.push_back(std::move(request));
    }
    return writeIssueRecords(context, idName, requests, clock);
}

Status printCardWithIssueRecord(AppContext &context, CardPrintDevice &device, PrintCanvas &canvas, const Clock &clock)
{
    // The number is taken before printing so that it can appear on the card; when none can be
    // taken, the error is shown and nothing prints.
    const auto issueNumber = takeIssueNumber(context.settings(), canvas.idName);
    if (!issueNumber) {
        context.notifier().inform(issueNumber.error());
        return makeError(issueNumber.error());
    }
    // Both sides show the same number.
    showIssueNumber(canvas.card, QString::number(*issueNumber));
    if (canvas.back)
        showIssueNumber(*canvas.back, QString::number(*issueNumber));
    // A printer that cannot print both sides asks first; No prints the
    // front alone.
    std::optional<CardModel> heldBack;
    // When the backs are not to print, the back is moved out of the canvas so printCard sees a
    // one-sided card; it is put back afterwards, so the caller's canvas keeps its back either way.
    if (!settleBackPrinting(context.notifier(), device.backPlacement(), canvas.back.has_value()))
        heldBack = std::exchange(canvas.back, std::nullopt);
    const Status printed = printCard(device, canvas, context.settings());
    if (heldBack)
        canvas.back = std::move(heldBack);
    if (!printed) {
        // Given back when no later number was taken meanwhile; a number
        // that cannot be given back is only a gap.
        (void)returnIssueNumber(context.settings(), canvas.idName, *issueNumber);
        context.notifier().inform(printed.error());
        return printed;
    }
    const Status recorded = recordCardIssue(context, canvas.idName, canvas.staffNumber, *issueNumber, clock);
    // The stripe label is hidden on every side once the card printed, whether or not the record
    // was written; a missing back gives a null pointer that is skipped.
    for (CardModel *side : {&canvas.card, canvas.back ? &*canvas.back : nullptr}) {
        if (CardText *stripe = side ? side->findText(component::lblMagInfo) : nullptr)
            stripe->visible = false;
    }
    if (!recorded)
        context.notifier().inform(recorded.error());
    return recorded;
}

} // namespace qorid
