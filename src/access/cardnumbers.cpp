/*
 * Looks up a staff number's card in the controller database and falls back to the staff number
 * itself.
 */
#include "access/cardnumbers.h"

namespace qorid {

QString cardNumberOf(const Database &controller, const QString &staffNumber)
{
    const auto card = controller.scalar(SqlQuery(QStringLiteral("select emp_num from CONTROLLER_EMP_INFO where staffno = ?"), {staffNumber}));
    if (!card || card->isNull())
        return staffNumber;
    return card->toString();
}

} // namespace qorid
