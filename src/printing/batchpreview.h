#pragma once
// The print canvas of one row of the batch list, as "&Preview" shows it and
// its "&Print" prints it.

#include "design/composer.h"
#include "printing/batchlist.h"
#include "printing/batchprint.h"
#include "printing/cardprint.h"

#include <optional>

namespace qorid {

// The stripe data of a card of the folder: "Data" of its "MagStripe"
// section, the staff number when the key is missing. An empty value stays
// empty: such a card is printed without encoding.
QString folderCardData(const QString &folder, const QString &staffNumber);

// Database mode: the card of the row's card-holder with the template
// `templateName`. Nothing (after telling "unabled to locate " + name) when
// the card-holder is not found. A missing photo is told and the
// placeholder picture stays, so that the card can still be looked at. A
// template with a back gives the canvas its back, for the same card-holder.
Result<std::optional<PrintCanvas>> databasePreviewCanvas(AppContext &context, CardComposer &composer, BatchRecords &records,
                                                         const QString &templateName, const BatchRow &row, bool magneticStripe);

// Database mode: the back of the row's card, filled from the same
// card-holder, when the template `templateName` has a back paired; nothing
// without one or when the card-holder is not found. A paired back that is
// missing is an error naming both templates.
Result<std::optional<CardModel>> databasePreviewBack(AppContext &context, CardComposer &composer, BatchRecords &records, const QString &templateName,
                                                     const BatchRow &row);

// Folder mode: the row's card from the folder. The stripe is encoded when
// the box is ticked and the card has stripe data. A card that carries a
// back gives the canvas its back.
Result<PrintCanvas> folderPreviewCanvas(CardComposer &composer, const QString &folder, const BatchRow &row, bool magneticStripe);

} // namespace qorid
