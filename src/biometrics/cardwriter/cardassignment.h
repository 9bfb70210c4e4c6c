#pragma once
// Which card a proximity card is written for: the card-holder's only card,
// the one the operator picks among several, or a new card with the first
// free card number from the staff number up.

#include "frame/appcontext.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qorid::cardwriter {

// Asks the operator to pick one of a card-holder's card numbers (the
// "Multiple ID number found" dialog); nothing when cancelled.
class CardNumberChooser {
public:
    virtual ~CardNumberChooser() = default;
    virtual std::optional<QString> chooseCardNumber(const QStringList &cardNumbers) = 0;
};

// The data set a card created here is saved as, in the controller
// database's standing card query.
inline const QString kCardsOwner = QStringLiteral("dmglobal");
inline const QString kCardsDataSet = QStringLiteral("qryEmpInfo");

// The first free card number from `start` up, as eight digits; `taken` holds
// the card numbers in use. An error when none is left below 100000000.
Result<QString> firstFreeCardNumber(qint64 start, const QSet<QString> &taken);

// Where numbering starts for a staff number: the number itself when it is a
// whole number of at most eight digits, else 0.
qint64 numberingStartFor(const QString &staffNumber);

// The card number for `staffNumber` (card-holder name `name`, forenames and
// surname): with one card, that card; with several, the chosen one (nothing
// when the operator cancels); with none, a new card is created through the
// logged save on the controller database with the next free number, the
// new-card PIN of the settings and IN_OUT 0.
Result<std::optional<QString>> assignCardNumber(AppContext &context, CardNumberChooser &chooser, const QString &staffNumber, const QString &name);

} // namespace qorid::cardwriter
