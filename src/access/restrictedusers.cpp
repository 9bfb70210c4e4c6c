#include "access/restrictedusers.h"

#include "frame/appcontext.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryFile>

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
    while (sides->next())
        table.sides.push_back({sides->value(0).toString() + QLatin1Char('R') + sides->value(1).toString(), sides->value(2).toString()});
    const IniFile file = m_context.settings().globalFile(kRestrictionFile);
    while (users->next()) {
        RestrictedUser user{users->value(0).toString(), users->value(1).toString(), {}};
        for (const RestrictedSide &side : table.sides)
            user.allowed.push_back(file.readString(side.section, user.securityCode, kAllowed).compare(kRefused, Qt::CaseInsensitive) != 0);
        table.users.push_back(std::move(user));
    }
    return table;
}

Status RestrictedUsers::save(const RestrictionTable &table) const
{
    const IniFile target = m_context.settings().globalFile(kRestrictionFile);
    const QString path = target.resolvedPath();
    // The values are written into a copy, which then replaces the file.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/wsres-XXXXXX.ini"));
    if (!copy.open())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, copy.errorString()));
    if (QFile original(path); original.open(QIODevice::ReadOnly))
        copy.write(original.readAll());
    copy.close();
    const IniFile working(copy.fileName());
    for (const RestrictedUser &user : table.users) {
        bool restricted = false;
        for (size_t i = 0; i < table.sides.size() && i < user.allowed.size(); ++i) {
            restricted = restricted || !user.allowed[i];
            if (Status written = working.writeString(table.sides[i].section, user.securityCode, user.allowed[i] ? kAllowed : kRefused); !written)
                return written;
        }
        if (Status written = working.writeBool(user.securityCode, QStringLiteral("Res"), restricted); !written)
            return written;
    }
    QFile edited(copy.fileName());
    if (!edited.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(copy.fileName(), edited.errorString()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(edited.readAll()) < 0 || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

} // namespace qorid
