#pragma once
// What the card commands share: the template a card is drawn with and the
// card-holder as the card view finds them.

#include "design/composer.h"
#include "design/templatestore.h"
#include "frame/appcontext.h"

#include <optional>

namespace qorid::cli {

// The template named, else the workstation's template (as the main window
// starts with it).
Result<QString> chooseCardTemplate(const TemplateStore &store, const Settings &settings, const std::optional<QString> &named);

// The card-holder's record, found in the list this user may see.
Result<CardRecord> visibleCardHolder(AppContext &context, const QString &staffNumber);

// What a card command draws: the chosen template and the card-holder.
struct CardSubject {
    CardTemplate cardTemplate;
    CardRecord record;
};
Result<CardSubject> cardSubject(AppContext &context, const QString &staffNumber, const std::optional<QString> &templateName);

} // namespace qorid::cli
