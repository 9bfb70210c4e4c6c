#pragma once
// Card numbers of card-holders, from the controller database's cards.

#include "platform/db/database.h"

#include <QString>

namespace qorid {

// The first card number of the staff number's cards; the staff number itself
// when it has none or the lookup fails. The staff number is bound, so any
// text (letters, quotes) simply finds no card.
QString cardNumberOf(const Database &controller, const QString &staffNumber);

} // namespace qorid
