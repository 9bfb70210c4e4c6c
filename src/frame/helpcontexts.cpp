/*
 * Reads the help context of a form from Thelp, matching the name ignoring case; a missing row
 * gives 0.
 */
#include "frame/helpcontexts.h"

namespace qorid {

Result<int> helpContextOf(const Database &system, const QString &formName)
{
    auto rows = system.query(SqlQuery(QStringLiteral("select IHelpContext from Thelp where upper(AFormName) = upper(?)"), {formName}));
    if (!rows)
        return makeError(rows.error());
    return rows->next() ? rows->value(0).toInt() : 0;
}

} // namespace qorid
