/*
 * Resolves what a command-line card command draws: the template, which is either named or the
 * workstation's own, and the card-holder's record, which is found through the same browser listing
 * the card view uses. Every failure along the way comes back as an error message.
 */
#include "cli/cardsupport.h"

#include "cardholders/cardholderbrowser.h"
#include "cardholders/cardholderdata.h"
#include "cardholders/workstationtemplate.h"

namespace qorid::cli {

Result<QString> chooseCardTemplate(const TemplateStore &store, const Settings &settings, const std::optional<QString> &named)
{
    // A lookup that fails and a name that isn't found produce different messages.
    if (named) {
        const auto found = store.locate(*named);
        if (!found)
            return makeError(found.error());
        if (!found->has_value())
            return makeError(QStringLiteral("There is no template named \"%1\"").arg(*named));
        return **found;
    }
    // With no name given, the workstation's template is used, and if the store holds no templates
    // at all, that is reported as an error.
    const auto current = workstationTemplate(store, settings);
    if (!current)
        return makeError(current.error());
    if (!current->has_value())
        return makeError(QStringLiteral("There is no template to draw the card with"));
    return **current;
}

Result<CardRecord> visibleCardHolder(AppContext &context, const QString &staffNumber)
{
    CardHolderData data(context);
    CardHolderBrowser browser(context, data);
    // The card-holder must appear in the list that showAll builds for this user, so anyone the
    // user may not see is reported as not found.
    if (Status listed = browser.showAll(); !listed)
        return makeError(listed.error());
    if (Status found = browser.moveToStaffNumber(staffNumber); !found)
        return makeError(found.error());
    return browser.currentCardRecord();
}

Result<CardSubject> cardSubject(AppContext &context, const QString &staffNumber, const std::optional<QString> &templateName)
{
    const TemplateStore store(context);
    const auto idName = chooseCardTemplate(store, context.settings(), templateName);
    if (!idName)
        return makeError(idName.error());
    // The template is read before the card-holder is looked up, so a bad template is reported
    // first.
    auto cardTemplate = readCardTemplate(store, *idName);
    if (!cardTemplate)
        return makeError(cardTemplate.error());
    auto record = visibleCardHolder(context, staffNumber);
    if (!record)
        return makeError(record.error());
    return CardSubject{std::move(cardTemplate).value(), std::move(record).value()};
}

} // namespace qorid::cli
