/*
 * Finds and composes the back side of a card. findPrintBack follows the front template's pairing
 * in the template store's database and loads the paired template. It keeps that template only when
 * it still exists and has the front's size; otherwise it leaves a problem text and no back.
 * composePrintBack builds the chosen back on a fresh print canvas for the same record.
 * preparePrintBack chains the two for a single print, telling the operator any problem before
 * settling whether backs print.
 */
#include "printing/cardbacks.h"

#include "design/templatebacks.h"
#include "design/templatestore.h"
#include "design/templatetables.h"

#include <algorithm>

namespace qorid {

namespace {

// True when any element of the template is the magnetic-stripe label, matched on component name
// without regard to case.
bool holdsStripeLabel(const CardTemplate &tmpl)
{
    return std::any_of(tmpl.elements.begin(), tmpl.elements.end(),
                       [](const TemplateElement &element) { return element.componentName.compare(component::lblMagInfo, Qt::CaseInsensitive) == 0; });
}

} // namespace

Result<PrintBackLookup> findPrintBack(AppContext &context, const CardTemplate &front)
{
    PrintBackLookup lookup;
    // A front that is not present has no pairing to follow, so the lookup comes back empty and
    // without a problem.
    if (!front.present)
        return lookup;
    const TemplateStore store(context);
    const auto pairing = TemplateBacks(store.database()).backOf(front.idName());
    if (!pairing)
        return makeError(pairing.error());
    // No pairing for this front: the cards print one-sided, with nothing to tell the operator.
    if (!pairing->has_value())
        return lookup;
    const BackPairing &paired = **pairing;
    const auto stored = store.locate(paired.back);
    if (!stored)
        return makeError(stored.error());
    if (!stored->has_value()) {
        lookup.problem = QStringLiteral("The back of \"%1\", the template \"%2\", is no longer there: the cards print without a back.")
                             .arg(front.idName(), paired.back);
        return lookup;
    }
    auto back = readCardTemplate(store, **stored);
    if (!back)
        return makeError(back.error());
    // Length and height must both match exactly: a back of 86 by 54 against a front of 86 by 55 is
    // passed over with a problem text.
    const int frontWidth = front.row.integer(tid::ILENGTH);
    const int frontHeight = front.row.integer(tid::IHEIGHT);
    const int backWidth = back->row.integer(tid::ILENGTH);
    const int backHeight = back->row.integer(tid::IHEIGHT);
    if (frontWidth != backWidth || frontHeight != backHeight) {
        lookup.problem = differentSizeMessage(front.idName(), back->idName(), frontWidth, frontHeight, backWidth, backHeight)
            + QStringLiteral(". The cards print without a back.");
        return lookup;
    }
    // The stripe goes on the back only when the back alone carries the label; when both or neither
    // carry it, it stays on the front.
    const bool stripeOnBack = !holdsStripeLabel(front) && holdsStripeLabel(*back);
    lookup.back = PrintBack{std::move(back).value(), paired.shortEdge ? DuplexEdge::Short : DuplexEdge::Long, stripeOnBack};
    return lookup;
}

void composePrintBack(CardComposer &composer, PrintCanvas &canvas, const PrintBack &back, const CardRecord &record)
{
    canvas.back = newCardCanvas(CanvasKind::Print);
    canvas.edge = back.edge;
    canvas.stripeOn = back.stripeOnBack ? CardSide::Back : CardSide::Front;
    composer.loadTemplate(*canvas.back, back.tmpl, &record.values);
    (void)composer.fillRecord(*canvas.back, back.tmpl, record, FillForm::SinglePrint);
}

Status preparePrintBack(AppContext &context, CardComposer &composer, const CardPrintDevice &device, PrintCanvas &canvas, const CardTemplate &front,
                        const CardRecord &record)
{
    // Cleared first so that a back left on the canvas by an earlier card cannot print when this
    // card gets none.
    canvas.back.reset();
    const auto lookup = findPrintBack(context, front);
    if (!lookup)
        return makeError(lookup.error());
    if (!lookup->problem.isEmpty())
        context.notifier().inform(lookup->problem);
    // When backs are not to print, the print still succeeds with the front only.
    if (!settleBackPrinting(context.notifier(), device.backPlacement(), lookup->back.has_value()))
        return Status::success();
    composePrintBack(composer, canvas, *lookup->back, record);
    return Status::success();
}

} // namespace qorid
