#include "frame/cardnumbers.h"

namespace qorid {

Result<QString> findCardNumber(const Database &controller, const QString &staffNumber)
{
    // The value is upper-cased here: not every engine can type a parameter inside upper().
    auto rows = controller.query(
        SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where upper(STAFFNO) = ? order by EMP_NUM"), {staffNumber.toUpper()}));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return QString();
    return rows->value(0).toString();
}

QString cardNumberOf(const Database &controller, const QString &staffNumber)
{
    const auto card = findCardNumber(controller, staffNumber);
    return card && !card->isEmpty() ? *card : staffNumber;
}

} // namespace qorid
