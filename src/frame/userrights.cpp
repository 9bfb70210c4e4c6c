#include "frame/userrights.h"

#include "frame/login.h"
#include "platform/textflag.h"

namespace qorid {

Result<std::optional<UserRights>> readUserRights(const Database &central, const QString &userCode)
{
    auto rows = central.query(SqlQuery(QStringLiteral("select lAdministrator, aSecurityCode from users where upper(Asystem) = ? and cUserCode = ?"),
                                       {kProductName.toUpper(), userCode}));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return std::optional<UserRights>();
    return std::optional<UserRights>(UserRights{readFlag(rows->value(0)), rows->value(1).toString()});
}

} // namespace qorid
