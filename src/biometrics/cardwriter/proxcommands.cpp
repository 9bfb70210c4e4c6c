/*
 * Turns the two proximity-card commands into the request the card writer window opens with. The
 * prepared command checks the print-card right, then settles the site code, then the card number,
 * and returns an empty result without an error when the operator backs out.
 */
#include "biometrics/cardwriter/proxcommands.h"

#include "biometrics/cardwriter/cardlookup.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "frame/userrights.h"

namespace qorid::cardwriter {

CardWriterRequest writeProximityCard(AppContext &context, const QString &staffNumber)
{
    context.notifier().inform(kPlaceCardOnWriter);
    return {proximityCardNumber(context.global().connection(ConnectionId::GlobalProd), staffNumber), std::nullopt};
}

Result<std::optional<QString>> settleSiteCode(const Settings &settings, ProxCardQuestions &questions)
{
    QString code = siteCode(settings);
    if (code.isEmpty()) {
        const std::optional<QString> answer = questions.askSiteCode();
        // Any four characters pass here; a cancelled box or another length ends the command with
        // no message.
        if (!answer || answer->size() != kSiteCodeLength)
            return std::optional<QString>();
        code = *answer;
    }
    // The code is written back even when it was read from the settings, so a failing write fails
    // the command either way.
    if (Status written = setSiteCode(settings, code); !written)
        return makeError(written.error());
    return std::optional<QString>(code);
}

Result<std::optional<CardWriterRequest>> prepareProxCard(AppContext &context, ProxCardQuestions &questions, const QString &staffNumber,
                                                         const QString &name)
{
    // It gives the card-holder a card number, as printing a card does.
    if (Status allowed = mayPrintCards(context); !allowed)
        return makeError(allowed.error());
    const auto site = settleSiteCode(context.settings(), questions);
    if (!site)
        return makeError(site.error());
    if (!site->has_value())
        return std::optional<CardWriterRequest>();
    // Shown only once the site code is settled, so cancelling that question never asks for a card.
    context.notifier().inform(kPlaceCardOnWriter);
    const auto card = assignCardNumber(context, questions, staffNumber, name);
    if (!card)
        return makeError(card.error());
    if (!card->has_value())
        return std::optional<CardWriterRequest>();
    return std::optional<CardWriterRequest>(CardWriterRequest{**card, **site});
}

} // namespace qorid::cardwriter
