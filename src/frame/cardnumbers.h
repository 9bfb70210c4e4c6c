#pragma once
// Card numbers of card-holders, from the controller database's cards
// (CONTROLLER_EMP_INFO). The card face ("CARD NUMBER"), the stripe data of
// the print path and the card writer all use this one lookup, so a
// card-holder with several cards gets the same number everywhere.

#include "platform/db/database.h"

#include <QString>

namespace qorid {

// The staff number's card: its first card in card-number order, the staff
// number compared without regard to case. Empty when it has none. The staff
// number is bound, so any text (letters, quotes) simply finds no card.
Result<QString> findCardNumber(const Database &controller, const QString &staffNumber);

// The staff number's card as findCardNumber has it; the staff number itself
// when it has none or the lookup fails.
QString cardNumberOf(const Database &controller, const QString &staffNumber);

} // namespace qorid
