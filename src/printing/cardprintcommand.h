#pragma once
// The main window's print command ("&Print", side button "Print"), without
// its windows: the current card-holder's card composed on a print canvas,
// the magnetic-stripe question, the card print, and the proximity-card
// questions that follow when proximity writing is on. No issue record is
// written: the issue number on the card stays the next one.

#include "design/composer.h"
#include "printing/cardprint.h"

#include <optional>

namespace qorid {

inline const QString kEncodeStripeQuestion = QStringLiteral("Do you wish to encode the magnetic strip?");
inline const QString kCardPrintedQuestion = QStringLiteral("Has the Card Printed correctly?");
inline const QString kWriteProximityQuestion = QStringLiteral("Do you wish to write a Proximity Card?");

// Whether the main window offers to encode the stripe ([Settings] MagStripe
// of global.ini, default true).
bool magneticStripeOffered(const Settings &settings);
// Whether proximity cards are written after printing ([prox] prox of
// qoridglb.ini, default false).
bool proximityWritingEnabled(const Settings &settings);

// A print canvas with `tmpl` loaded (offsets 0, 0), for the card-holder of
// `record`; the card data is the staff number until decided otherwise.
PrintCanvas loadPrintCanvas(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record);
// The record fill of a single card. True unless the card is to be skipped.
bool fillPrintCanvas(CardComposer &composer, PrintCanvas &canvas, const CardTemplate &tmpl, const CardRecord &record);

// The card-holder's controller card number, by the lookup the card face and
// the card writer use (cardNumberOf); the staff number when there is none or
// the lookup fails.
QString controllerCardData(AppContext &context, const QString &staffNumber);

struct MainPrintOutcome {
    Status printed; // already shown to the operator when it failed
    // The card data to write on a proximity card, when the operator said the
    // card printed correctly and asked for one; the operator has been told
    // to place the card on the writer.
    std::optional<QString> proximityCard;
};

// The whole command on `device`, asking its questions through the notifier.
// A template with a back prints both sides (printing/cardbacks.h).
MainPrintOutcome printCurrentCard(AppContext &context, CardComposer &composer, CardPrintDevice &device, const CardTemplate &tmpl,
                                  const CardRecord &record);

// The card printed as the main window prints it, without questions: the
// stripe encoded with the card-holder's card data when `encode` is On.
Status printCardUnattended(AppContext &context, CardComposer &composer, CardPrintDevice &device, const CardTemplate &tmpl, const CardRecord &record,
                           StripeEncoding encode);

} // namespace qorid
