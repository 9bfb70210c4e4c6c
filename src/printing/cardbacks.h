#pragma once
// The back a card prints with: the template paired with the card's
// template, checked at print time (another program may have deleted it or
// changed its size since it was paired), and composed for the same
// card-holder as the front.

#include "design/composer.h"
#include "printing/cardprint.h"

#include <optional>

namespace qorid {

struct PrintBack {
    CardTemplate tmpl;
    DuplexEdge edge = DuplexEdge::Long;
    // The back's template holds the stripe label and the front's does not.
    bool stripeOnBack = false;
};

// What a print finds for the back of `front`'s cards.
struct PrintBackLookup {
    std::optional<PrintBack> back;
    // Why a pairing is passed over (its template is gone, or it is of
    // another size): the cards print without a back, and the operator is
    // told this once per print or batch.
    QString problem;
};
Result<PrintBackLookup> findPrintBack(AppContext &context, const CardTemplate &front);

// Loads the back's template on `canvas.back` (a print canvas) for `record`
// and fills it as a single print fills a card.
void composePrintBack(CardComposer &composer, PrintCanvas &canvas, const PrintBack &back, const CardRecord &record);

// The back of a single card print: looked up, told about when passed over,
// and composed onto `canvas`, unless the printer cannot print both sides
// and the operator says not to print backs.
Status preparePrintBack(AppContext &context, CardComposer &composer, const CardPrintDevice &device, PrintCanvas &canvas, const CardTemplate &front,
                        const CardRecord &record);

} // namespace qorid
