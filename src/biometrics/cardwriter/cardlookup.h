#pragma once
// Card numbers and staff numbers of the controller database's cards
// (CONTROLLER_EMP_INFO), as the card writer needs them.

#include "platform/db/database.h"

#include <QString>

namespace qorid::cardwriter {

// The card number to write for a value handed to the writer: the card of
// the staff number `cardValue` (findCardNumber, the lookup the card face and
// the stripe use), else the value itself (already a card number, or a
// card-holder without a card). A failing lookup is an error.
Result<QString> employeeNumberOf(const Database &controller, const QString &cardValue);

// Whose card a card number is: the first staff number holding it, else the
// card number itself.
Result<QString> staffNumberOfCard(const Database &controller, const QString &employeeNumber);

// The card "&Write Proximity Card" writes: cardNumberOf, the staff number
// itself when it has none or the lookup fails.
QString proximityCardNumber(const Database &controller, const QString &staffNumber);

} // namespace qorid::cardwriter
