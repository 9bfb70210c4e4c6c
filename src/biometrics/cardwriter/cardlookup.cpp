/*
 * Maps between staff numbers and card numbers in CONTROLLER_EMP_INFO. Each lookup falls back to
 * its input when nothing is found, while a failing query passes its error up.
 */
#include "biometrics/cardwriter/cardlookup.h"

#include "frame/cardnumbers.h"

namespace qorid::cardwriter {

namespace {

// The first row's value of a one-column query; empty when there is none.
Result<QString> firstValue(const Database &db, const SqlQuery &statement)
{
    auto rows = db.query(statement);
    if (!rows)
        return makeError(rows.error());
    // No row gives an empty string, which callers take as not found.
    if (!rows->next())
        return QString();
    return rows->value(0).toString();
}

} // namespace

Result<QString> employeeNumberOf(const Database &controller, const QString &cardValue)
{
    const auto card = findCardNumber(controller, cardValue);
    if (!card)
        return card;
    return card->isEmpty() ? cardValue : *card;
}

Result<QString> staffNumberOfCard(const Database &controller, const QString &employeeNumber)
{
    const auto staff = firstValue(
        controller,
        SqlQuery(QStringLiteral("select CONTROLLER_EMP_INFO.staffno from CONTROLLER_EMP_INFO where EMP_NUM = ? order by 1"), {employeeNumber}));
    if (!staff)
        return staff;
    return staff->isEmpty() ? employeeNumber : *staff;
}

QString proximityCardNumber(const Database &controller, const QString &staffNumber) { return cardNumberOf(controller, staffNumber); }

} // namespace qorid::cardwriter
