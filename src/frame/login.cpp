#include "frame/login.h"

#include "frame/connections.h"
#include "platform/db/database.h"
#include "platform/passwordhash.h"
#include "platform/textflag.h"

namespace qorid {

Result<LoggedInUser> checkLogin(const Settings &settings, const QString &userCode, const QString &password)
{
    Database central(QStringLiteral("login"));
    if (Status opened = central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, settings)); !opened)
        return makeError(QStringLiteral("The users database cannot be opened: %1").arg(opened.error()));
    auto rows = central.query(SqlQuery(QStringLiteral("select cUserCode, lAdministrator, aSecurityCode, aPasswordHash from users "
                                                      "where upper(Asystem) = upper(?) and upper(cUserCode) = upper(?)"),
                                       {kProductName, userCode}));
    if (!rows)
        return makeError(QStringLiteral("The users database cannot be read: %1").arg(rows.error()));
    if (!rows->next()) {
        // Spend the same effort as for a known user, so that timing does not
        // tell which user codes exist.
        verifyPassword(password, QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g"));
        return makeError(kLoginRefused);
    }
    if (!verifyPassword(password, rows->value(3).toString()))
        return makeError(kLoginRefused);
    LoggedInUser user;
    user.code = rows->value(0).toString();
    user.administrator = readFlag(rows->value(1));
    user.securityCode = rows->value(2).toString();
    return user;
}

} // namespace qorid

namespace qorid {

int LoginThrottle::delayMilliseconds() const
{
    if (m_refusals == 0)
        return 0;
    const int exponent = std::min(m_refusals - 1, 5);
    return std::min(1000 << exponent, 30000);
}

} // namespace qorid
