/*
 * Runs the main window's print command. It checks the operator's right to print, then composes the
 * current card-holder's card on a fresh print canvas. The stripe and proximity choices are settled
 * from the global settings and the operator's answers before the record is filled, any back is
 * prepared and the card is printed. printCardUnattended takes the same path with the encoding
 * chosen by its caller, asking nothing and showing no messages.
 */
#include "printing/cardprintcommand.h"

#include "biometrics/cardwriter/writercommands.h"
#include "frame/cardnumbers.h"
#include "frame/userrights.h"
#include "printing/cardbacks.h"

namespace qorid {

bool magneticStripeOffered(const Settings &settings)
{
    // A missing key reads as true, so the stripe is offered unless it is switched off.
    return settings.globalFile(QStringLiteral("global.ini")).readBool(QStringLiteral("Settings"), QStringLiteral("MagStripe"), true);
}

bool proximityWritingEnabled(const Settings &settings)
{
    return settings.globalFile(QStringLiteral("qoridglb.ini")).readBool(QStringLiteral("prox"), QStringLiteral("prox"), false);
}

PrintCanvas loadPrintCanvas(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record)
{
    PrintCanvas canvas;
    canvas.idName = tmpl.idName();
    canvas.staffNumber = record.staffNumber;
    // The staff number is the default card data; the command replaces it with the controller card
    // number when encoding or proximity writing needs it.
    canvas.cardData = record.staffNumber;
    composer.loadTemplate(canvas.card, tmpl, &record.values);
    return canvas;
}

bool fillPrintCanvas(CardComposer &composer, PrintCanvas &canvas, const CardTemplate &tmpl, const CardRecord &record)
{
    return composer.fillRecord(canvas.card, tmpl, record, FillForm::SinglePrint) == FillOutcome::Filled;
}

QString controllerCardData(AppContext &context, const QString &staffNumber)
{
    return cardNumberOf(context.global().connection(ConnectionId::GlobalProd), staffNumber);
}

MainPrintOutcome printCurrentCard(AppContext &context, CardComposer &composer, CardPrintDevice &device, const CardTemplate &tmpl,
                                  const CardRecord &record)
{
    // Denied rights are reported and nothing is composed; the outcome carries no proximity card.
    if (Status allowed = mayPrintCards(context); !allowed) {
        context.notifier().reportError(allowed.error());
        return {allowed, std::nullopt};
    }
    Notifier &notifier = context.notifier();
    const Settings &settings = context.settings();
    PrintCanvas canvas = loadPrintCanvas(composer, tmpl, record);

    // With proximity writing the card data is the card to write, and the
    // stripe is never encoded.
    const bool proximity = proximityWritingEnabled(settings);
    canvas.encode = magneticStripeOffered(settings) ? StripeEncoding::On : StripeEncoding::Off;
    // Proximity writing overrides the stripe: encoding is forced off, so the stripe question below
    // is never asked.
    if (proximity) {
        canvas.cardData = controllerCardData(context, canvas.staffNumber);
        canvas.encode = StripeEncoding::Off;
    }
    if (canvas.encode == StripeEncoding::On) {
        // Answering No turns encoding off and leaves the staff number as the card data.
        if (notifier.ask(kEncodeStripeQuestion))
            canvas.cardData = controllerCardData(context, canvas.staffNumber);
        else
            canvas.encode = StripeEncoding::Off;
    }

    fillPrintCanvas(composer, canvas, tmpl, record);
    if (Status back = preparePrintBack(context, composer, device, canvas, tmpl, record); !back) {
        notifier.inform(back.error());
        return {back, std::nullopt};
    }

    MainPrintOutcome outcome;
    outcome.printed = printCard(device, canvas, settings);
    if (!outcome.printed) {
        // A card that did not print is not written to a proximity card.
        notifier.inform(outcome.printed.error());
        return outcome;
    }
    // The questions short-circuit: the second is asked only after a Yes to the first, and a No to
    // either leaves proximityCard empty.
    if (proximity && notifier.ask(kCardPrintedQuestion) && notifier.ask(kWriteProximityQuestion)) {
        notifier.inform(cardwriter::kPlaceCardOnWriter);
        outcome.proximityCard = canvas.cardData;
    }
    return outcome;
}

Status printCardUnattended(AppContext &context, CardComposer &composer, CardPrintDevice &device, const CardTemplate &tmpl, const CardRecord &record,
                           StripeEncoding encode)
{
    if (Status allowed = mayPrintCards(context); !allowed)
        return allowed;
    PrintCanvas canvas = loadPrintCanvas(composer, tmpl, record);
    canvas.encode = encode;
    // With encoding Off the card data stays the staff number; paintCardPrint does not use it then.
    if (encode == StripeEncoding::On)
        canvas.cardData = controllerCardData(context, canvas.staffNumber);
    fillPrintCanvas(composer, canvas, tmpl, record);
    if (Status back = preparePrintBack(context, composer, device, canvas, tmpl, record); !back)
        return back;
    return printCard(device, canvas, context.settings());
}

} // namespace qorid
