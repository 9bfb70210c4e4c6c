/*
 * Finds the card number to write for a card-holder from the CONTROLLER_EMP_INFO rows on the
 * GlobalProd connection. One card is returned as it is, several go to the operator's chooser, and
 * none leads to a new row. That row gets the first number not yet taken, counted from the staff
 * number up, and a new-card PIN. It is saved through applyUpdates with the context's audit log and
 * identity.
 */
#include "biometrics/cardwriter/cardassignment.h"

#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "frame/recordservices.h"

#include <QSet>

namespace qorid::cardwriter {

namespace {

constexpr qint64 kCardNumberLimit = 100000000; // eight digits

// Every card number of the staff number in query order; an empty list means the card-holder has no
// card yet.
Result<QStringList> cardsOf(const Database &controller, const QString &staffNumber)
{
    auto rows = controller.query(SqlQuery(QStringLiteral("select Emp_num from CONTROLLER_EMP_INFO where staffno = ?"), {staffNumber}));
    if (!rows)
        return makeError(rows.error());
    QStringList cards;
    while (rows->next())
        cards << rows->value(0).toString();
    return cards;
}

// The numbers are compared as text, so firstFreeCardNumber tests its zero-padded candidates
// against them character for character.
Result<QSet<QString>> takenCardNumbers(const Database &controller)
{
    auto rows = controller.query(SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO")));
    if (!rows)
        return makeError(rows.error());
    QSet<QString> taken;
    while (rows->next())
        taken.insert(rows->value(0).toString());
    return taken;
}

Status insertCard(AppContext &context, const Database &controller, const QString &staffNumber, const QString &name, const QString &cardNumber,
                  const QString &pin)
{
    RowChange change;
    change.kind = ChangeKind::Insert;
    change.table = QStringLiteral("CONTROLLER_EMP_INFO");
    // EMP_NUM and NAME are the key that identifies the new row in the save.
    change.keyFields = {QStringLiteral("EMP_NUM"), QStringLiteral("NAME")};
    change.fields = {{QStringLiteral("EMP_NUM"), FieldKind::Plain, {}, cardNumber},
                     {QStringLiteral("NAME"), FieldKind::Plain, {}, name},
                     {QStringLiteral("PIN_NUM"), FieldKind::Plain, {}, pin},
                     {QStringLiteral("IN_OUT"), FieldKind::Plain, {}, 0},
                     {QStringLiteral("STAFFNO"), FieldKind::Plain, {}, staffNumber}};
    // Access-control tables are saved without audit lines.
    CachedDataSet cards{kCardsOwner, kCardsDataSet, false, {std::move(change)}};
    return applyUpdates(context.auditLog(), controller, {&cards}, context.auditIdentity());
}

} // namespace

// Only ASCII digits are accepted, so signs, spaces inside the number and letters give 0. " 00123 "
// gives 123, "12A" gives 0, and "123456789" reaches the limit and gives 0.
qint64 numberingStartFor(const QString &staffNumber)
{
    const QString text = staffNumber.trimmed();
    bool ok = !text.isEmpty();
    for (const QChar c : text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // toLongLong can still fail on a very long run of digits; ok then turns false and the result
    // is 0.
    const qint64 number = ok ? text.toLongLong(&ok) : 0;
    return ok && number < kCardNumberLimit ? number : 0;
}

// Counts up one by one from start: with 123 and 124 taken, start 123 gives 125 padded with zeros.
// A start at or above the limit skips the loop and gives the error.
Result<QString> firstFreeCardNumber(qint64 start, const QSet<QString> &taken)
{
    for (qint64 number = start; number < kCardNumberLimit; ++number) {
        const QString candidate = padWithZeros(QString::number(number), kCardNumberDigits);
        if (!taken.contains(candidate))
            return candidate;
    }
    return makeError(QStringLiteral("No free card number is left from %1 up.").arg(padWithZeros(QString::number(start), kCardNumberDigits)));
}

Result<std::optional<QString>> assignCardNumber(AppContext &context, CardNumberChooser &chooser, const QString &staffNumber, const QString &name)
{
    const Database &controller = context.global().connection(ConnectionId::GlobalProd);
    const auto cards = cardsOf(controller, staffNumber);
    if (!cards)
        return makeError(cards.error());
    // A single card is returned without asking the operator.
    if (cards->size() == 1)
        return std::optional<QString>(cards->front());
    // The chooser's empty answer on cancel passes through as a successful result with no number.
    if (cards->size() > 1)
        return chooser.chooseCardNumber(*cards);

    // Both the PIN and the taken numbers are read before anything is written, so a failure here
    // leaves the database unchanged.
    const auto pin = newCardPin(context.settings());
    if (!pin)
        return makeError(pin.error());
    const auto taken = takenCardNumbers(controller);
    if (!taken)
        return makeError(taken.error());
    const auto cardNumber = firstFreeCardNumber(numberingStartFor(staffNumber), *taken);
    if (!cardNumber)
        return makeError(cardNumber.error());
    if (Status saved = insertCard(context, controller, staffNumber, name, *cardNumber, *pin); !saved)
        return makeError(saved.error());
    return std::optional<QString>(*cardNumber);
}

} // namespace qorid::cardwriter
