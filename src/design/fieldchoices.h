#pragma once
// What the "Data Labels" field chooser and the barcode settings offer: the
// captions of the card-holder fields.

#include "frame/appcontext.h"

#include <QStringList>

namespace qorid {

inline const QString kCaptionRequired = QStringLiteral("You must select a caption");

// The chooser's list, sorted without regard to case: the card-holder field
// captions except those switched off in section "Fields" of "wIDFie.ini"
// (keyed by the field's number, on by default), with "Card Number",
// "ID Expire Date", "ID Issue Date" and "ID Issue No" added where no entry
// of that text exists (compared without regard to case).
Result<QStringList> dataLabelChoices(AppContext &context);

// Every card-holder field caption, sorted without regard to case: the
// barcode's "Data Field" list.
Result<QStringList> cardHolderFieldCaptions(AppContext &context);

} // namespace qorid
