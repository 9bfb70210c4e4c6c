/*
 * Reads and writes unit groups in ClkGroup on the controller database, one row per member: the
 * group name, the clock id, and a port (0 the whole controller, 1 side A, 2 side B). Group names
 * are compared without case in every query. members turns rows into candidates, save swaps the
 * stored rows for the selected ones in one change list, conflictOnJoining asks AccGroup for
 * templates that would then list the unit twice, and unusedByGroup filters candidates by unit id.
 */
#include "access/unitgroups.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qorid {

namespace {

// A linear search that returns the first candidate with both the same unit id and the same side.
const UnitCandidate *findCandidate(const std::vector<UnitCandidate> &candidates, const QString &unitId, const QString &side)
{
    for (const UnitCandidate &candidate : candidates) {
        if (candidate.unitId == unitId && candidate.side == side)
            return &candidate;
    }
    return nullptr;
}

// A member whose side is no longer offered (switched off) keeps its unit id
// as its name, so that it can still be seen and removed.
UnitCandidate memberNamed(const std::vector<UnitCandidate> &candidates, const QString &unitId, const QString &side)
{
    if (const UnitCandidate *candidate = findCandidate(candidates, unitId, side))
        return *candidate;
    // For example, unit 9 with port 0, when no longer offered, becomes unit 9, named "9", side
    // Both, type Clock, shown as "9 Both".
    const QString type = side == kBothSides ? kClockType : kUnitType;
    return {unitId, unitId, side, type, {}, unitId + QLatin1Char(' ') + side};
}

// The bound values follow the order of the question marks. Adding a whole controller conflicts
// with any entry for that unit, while a side conflicts only with the whole controller (port 0) or
// the same port. The tail keeps only the templates that also list `group`. For example, side A of
// 12 clashes with a template holding 12 at port 0 or 1, but not at port 2.
SqlQuery conflictQuery(const QString &group, const UnitCandidate &unit)
{
    const QString tail = QStringLiteral(" and upper(aGroupName) in (select upper(agroupname) from accGroup where upper(atypename) = upper(?))");
    if (unit.side == kBothSides)
        return {QStringLiteral("select distinct aGroupName from AccGroup where upper(aTypename) = upper(?)") + tail, {unit.unitId, group}};
    return {QStringLiteral("select distinct aGroupName from AccGroup where ((upper(aTypename) = upper(?) and iportnum = 0) "
                           "or (upper(aTypename) = upper(?) and iportnum = ?))")
                + tail,
            {unit.unitId, unit.unitId, portOfSide(unit.side), group}};
}

} // namespace

Result<QStringList> UnitGroups::names() const
{
    // The distinct names come out sorted by the database's ordering.
    return readTexts(controllerDatabase(m_context), SqlQuery(QStringLiteral("select distinct aGroupName  from ClkGroup order by 1")));
}

Result<std::vector<UnitCandidate>> UnitGroups::members(const QString &group, const std::vector<UnitCandidate> &candidates) const
{
    auto q = controllerDatabase(m_context).query(
        SqlQuery(QStringLiteral("select iClockID, iPortid from ClkGroup where upper(aGroupName) = upper(?) order by iClockID, iPortid"), {group}));
    if (!q)
        return makeError(q.error());
    std::vector<UnitCandidate> members;
    while (q->next())
        members.push_back(memberNamed(candidates, q->value(0).toString(), sideOfPort(q->value(1).toInt())));
    return members;
}

Status UnitGroups::save(const QString &group, const std::vector<UnitCandidate> &selected)
{
    // The right is checked first, so a refused user causes no reads or writes.
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select * from ClkGroup where upper(agroupname) = upper(?)"), {group}));
    if (!q)
        return makeError(q.error());
    std::vector<QSqlRecord> stored;
    while (q->next())
        stored.push_back(q->record());
    // Ends the read before the same table is written.
    q->finish();
    // Every stored row whose name matches in any case is deleted, and the new rows are inserted
    // under `group` as it was passed.
    std::vector<RowChange> changes = deleteRows(unitGroupsQuery(), stored);
    for (const UnitCandidate &unit : selected) {
        // A member without a side produces no row.
        if (unit.side.isEmpty())
            continue;
        changes.push_back(insertRow(unitGroupsQuery(),
                                    {{QStringLiteral("AGROUPNAME"), group},
                                     {QStringLiteral("ICLOCKID"), unit.unitId.toLongLong()},
                                     {QStringLiteral("IPORTID"), portOfSide(unit.side)}}));
    }
    // The deletions and insertions are saved together in one call.
    return saveAccessChanges(m_context, unitGroupsQuery(), std::move(changes));
}

Result<std::optional<QString>> UnitGroups::conflictOnJoining(const QString &group, const UnitCandidate &unit) const
{
    auto q = controllerDatabase(m_context).query(conflictQuery(group, unit));
    if (!q)
        return makeError(q.error());
    QString templates;
    while (q->next())
        templates += QStringLiteral("Group: ") + q->value(0).toString() + QStringLiteral("\n\r");
    if (templates.isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(QStringLiteral("Cannot add this clock to this group as it conflicts with the following Access Rules \n\r")
                                  + templates);
}

std::vector<UnitCandidate> unusedByGroup(const std::vector<UnitCandidate> &candidates, const std::vector<UnitCandidate> &selected)
{
    std::vector<UnitCandidate> unused;
    for (const UnitCandidate &candidate : candidates) {
        // Only the unit id is compared; the side plays no part.
        const bool taken = std::any_of(selected.begin(), selected.end(), [&](const UnitCandidate &unit) { return unit.unitId == candidate.unitId; });
        if (!taken)
            unused.push_back(candidate);
    }
    return unused;
}

} // namespace qorid
