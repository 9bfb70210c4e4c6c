/*
 * Reads and writes the per-user side restrictions. read() joins the users who are not
 * administrators, taken from the central user table, with the installed sides, and looks up each
 * pair in wsres.ini. save() first checks the right to manage users and then writes the whole table
 * back in one edit. Each user's allowed vector lines up, index by index, with table.sides.
 */
#include "access/restrictedusers.h"

#include "frame/appcontext.h"
#include "frame/userrights.h"
#include "platform/inifile.h"

namespace qorid {

namespace {

const QString kRestrictionFile = QStringLiteral("wsres.ini");
const QString kAllowed = QStringLiteral("Y");
const QString kRefused = QStringLiteral("N");

} // namespace

Result<RestrictionTable> RestrictedUsers::read() const
{
    RestrictionTable table;
    // A user whose administrator flag is not set at all is no administrator.
    auto users = m_context.global()
                     .connection(ConnectionId::CentralGlobalID)
                     .query(SqlQuery(QStringLiteral("select cUserCode, aSecurityCode from users where upper(asystem) = 'QORID' and (LADMINISTRATOR "
                                                    "is null or upper(LADMINISTRATOR) <> 'TRUE') "
                                                    "order by cUserCode")));
    if (!users)
        return makeError(users.error());
    auto sides = m_context.global()
                     .connection(ConnectionId::GlobalProd)
                     .query(SqlQuery(QStringLiteral("select ICLOCKID, READER_SIDE, ACCESS_SIDE_NAME from INSTALLED_CLOCKS where upper(INSTALLED)= "
                                                    "'TRUE' order by CLOCK_NUMBER, READER_SIDE")));
    if (!sides)
        return makeError(sides.error());
    // A section name is the ICLOCKID, then "R", then the reader side; for example, ICLOCKID 57
    // with side 1 gives "57R1".
    while (sides->next())
        table.sides.push_back({sides->value(0).toString() + QLatin1Char('R') + sides->value(1).toString(), sides->value(2).toString()});
    const IniFile file = m_context.settings().globalFile(kRestrictionFile);
    while (users->next()) {
        RestrictedUser user{users->value(0).toString(), users->value(1).toString(), {}};
        // Only a value of "N", in either case, refuses. A missing key, "Y" or any other text
        // allows.
        for (const RestrictedSide &side : table.sides)
            user.allowed.push_back(file.readString(side.section, user.securityCode, kAllowed).compare(kRefused, Qt::CaseInsensitive) != 0);
        table.users.push_back(std::move(user));
    }
    return table;
}

Status RestrictedUsers::save(const RestrictionTable &table) const
{
    // The administrators' option: the right to manage users, whatever calls it.
    if (Status allowed = mayManageUsers(m_context); !allowed)
        return allowed;
    // Every user's rights change in one edit: all of them or none.
    return m_context.settings().globalFile(kRestrictionFile).edit([&](IniDocument &ini) {
        for (const RestrictedUser &user : table.users) {
            bool restricted = false;
            // The loop stops at the shorter of sides and allowed, so for a user with fewer cells
            // than sides, the keys of the remaining sides are left as they were.
            for (size_t i = 0; i < table.sides.size() && i < user.allowed.size(); ++i) {
                // Res ends up true when at least one written cell refuses; for example, cells Y,
                // N, Y give Res true.
                restricted = restricted || !user.allowed[i];
                ini.writeString(table.sides[i].section, user.securityCode, user.allowed[i] ? kAllowed : kRefused);
            }
            ini.writeBool(user.securityCode, QStringLiteral("Res"), restricted);
        }
    });
}

} // namespace qorid
