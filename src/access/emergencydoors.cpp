/*
 * Drives the emergency door override. open() lists installed reader sides from INSTALLED_CLOCKS,
 * matches them in memory to CONTROLLER_INFO names and to the Glbemer.ini allowed flags, and
 * deletes rows whose controller is gone. apply() and applyToController() check the user's right,
 * then share setModes. setModes writes DOOR_OVERRIDE_MODE for each controller and inserts a
 * DOOR_EMER marker row in one transaction. endEmergency() deletes every marker row and can first
 * reset modes that are not normal. saveAllowed() writes the per-side flags back to the same ini
 * section that open() reads.
 */
#include "access/emergencydoors.h"
#include "frame/userrights.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <set>

namespace qorid {

namespace {

// open() reads and saveAllowed() writes through these two names, so they must stay the same for
// both.
const QString kEmergencyFile = QStringLiteral("Glbemer.ini");
const QString kDoorControlSection = QStringLiteral("Door Control");

} // namespace

QString emergencySideKey(qint64 controller, int readerSide) { return QString::number(controller) + QString::number(readerSide); }

// Reads the key Res in the wsres.ini section named by the user's security code; a user with no
// entry there is not restricted, since the default is false.
bool isRestrictedUser(const AppContext &context)
{
    return context.settings().globalFile(QStringLiteral("wsres.ini")).readBool(context.user().securityCode, QStringLiteral("Res"), false);
}

Result<std::vector<EmergencySide>> EmergencyDoors::open() const
{
    const Database &db = controllerDatabase(m_context);
    std::map<qint64, QString> controllers;
    {
        auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO")));
        if (!q)
            return makeError(q.error());
        while (q->next())
            controllers[q->value(0).toLongLong()] = q->value(1).toString();
    }
    auto q = db.query(SqlQuery(QStringLiteral("select * from INSTALLED_CLOCKS")));
    if (!q)
        return makeError(q.error());
    const IniFile file = m_context.settings().globalFile(kEmergencyFile);
    std::vector<EmergencySide> sides;
    std::vector<QSqlRecord> orphans;
    while (q->next()) {
        const QSqlRecord row = q->record();
        const qint64 number = row.value(QStringLiteral("CLOCK_NUMBER")).toLongLong();
        const auto controller = controllers.find(number);
        // A row is orphaned when CLOCK_NUMBER is null or names no controller. Orphans are
        // collected before the INSTALLED test, so uninstalled rows without a controller are
        // deleted as well.
        if (row.value(QStringLiteral("CLOCK_NUMBER")).isNull() || controller == controllers.end()) {
            orphans.push_back(row);
            continue;
        }
        if (!readFlag(row.value(QStringLiteral("INSTALLED"))))
            continue;
        const int side = row.value(QStringLiteral("READER_SIDE")).toInt();
        sides.push_back({row.value(QStringLiteral("ICLOCKID")).toLongLong(), number, controller->second, side,
                         file.readBool(kDoorControlSection, emergencySideKey(number, side), true),
                         row.value(QStringLiteral("ACCESS_SIDE_NAME")).toString()});
    }
    // Ends the INSTALLED_CLOCKS read before the orphan deletes are saved.
    q->finish();
    if (Status removed = saveAccessChanges(m_context, installedSidesQuery(), deleteRows(installedSidesQuery(), orphans)); !removed)
        return makeError(removed.error());
    // Names compare ignoring case, and equal names fall back to controller, then reader side. For
    // example, two sides named "Lobby" on (7,2) and (12,1) come out with 7 first.
    std::sort(sides.begin(), sides.end(), [](const EmergencySide &a, const EmergencySide &b) {
        const int byName = QString::compare(a.displayName, b.displayName, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return std::pair(a.controller, a.readerSide) < std::pair(b.controller, b.readerSide);
    });
    return sides;
}

Result<bool> EmergencyDoors::emergencyInForce() const
{
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select * from DOOR_EMER")));
    if (!q)
        return makeError(q.error());
    return q->next();
}

Result<std::vector<qint64>> EmergencyDoors::apply(const std::vector<EmergencySide> &sides, DoorOverride mode, EmergencyScope scope) const
{
    if (Status allowed = mayUseEmergencyDoors(m_context); !allowed)
        return makeError(allowed.error());
    // Deduplication keeps the order of first appearance: sides on controllers 12, 12, 7 give [12,
    // 7], which is also the list returned.
    std::vector<qint64> controllers;
    std::set<qint64> seen;
    for (const EmergencySide &side : sides) {
        if (scope == EmergencyScope::AllowedSides && !side.allowed)
            continue;
        // A controller with two listed sides gets the same values once.
        if (seen.insert(side.controller).second)
            controllers.push_back(side.controller);
    }
    // An empty list still reaches setModes, which then only inserts the marker row.
    if (Status set = setModes(controllers, mode); !set)
        return makeError(set.error());
    return controllers;
}

Status EmergencyDoors::applyToController(qint64 controller, DoorOverride mode) const
{
    // One door from its floor-plan label: door control, not the emergency.
    if (Status allowed = mayControlDoors(m_context); !allowed)
        return allowed;
    // This goes through setModes, so this single-door action also inserts a DOOR_EMER marker row.
    return setModes({controller}, mode);
}

Status EmergencyDoors::setModes(const std::vector<qint64> &controllers, DoorOverride mode) const
{
    const Database &db = controllerDatabase(m_context);
    return db.inTransaction([&]() -> Status {
        for (const qint64 controller : controllers) {
            const SqlQuery update(QStringLiteral("update controller_info set DOOR_OVERRIDE_MODE = ?, DOOR_OVERRIDE_MODIFIED = 1 where NUMBER = ?"),
                                  {int(mode), controller});
            if (Status done = db.execute(update); !done)
                return done;
        }
        // Each call adds a new marker row instead of updating one, so repeated calls leave
        // several; emergencyInForce is true with any of them, and endEmergency deletes them all.
        return db.execute(SqlQuery(QStringLiteral("insert into DOOR_EMER (IEMER) values (?)"), {1}));
    });
}

Status EmergencyDoors::endEmergency(ForcedDoors doors) const
{
    if (Status allowed = mayUseEmergencyDoors(m_context); !allowed)
        return allowed;
    const Database &db = controllerDatabase(m_context);
    return db.inTransaction([&]() -> Status {
        if (doors == ForcedDoors::SetNormal) {
            // Only controllers not already on Normal are updated, so only those get
            // DOOR_OVERRIDE_MODIFIED raised.
            const SqlQuery normal(QStringLiteral("update controller_info set DOOR_OVERRIDE_MODE = ?, DOOR_OVERRIDE_MODIFIED = 1 "
                                                 "where DOOR_OVERRIDE_MODE <> ?"),
                                  {int(DoorOverride::Normal), int(DoorOverride::Normal)});
            if (Status set = db.execute(normal); !set)
                return set;
        }
        return db.execute(SqlQuery(QStringLiteral("delete from door_emer")));
    });
}

Status EmergencyDoors::saveAllowed(const std::vector<EmergencySide> &sides) const
{
    return m_context.settings().globalFile(kEmergencyFile).edit([&](IniDocument &ini) {
        for (const EmergencySide &side : sides) {
            const QString key = emergencySideKey(side.controller, side.readerSide);
            // A key is written only when it is missing or differs. An existing true for an allowed
            // side is skipped, but a missing key is written even though the default would read the
            // same.
            if (ini.valueExists(kDoorControlSection, key) && ini.readBool(kDoorControlSection, key, true) == side.allowed)
                continue;
            ini.writeBool(kDoorControlSection, key, side.allowed);
        }
    });
}

} // namespace qorid
