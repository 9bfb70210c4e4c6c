/*
 * Keeps the INSTALLED_CLOCKS side rows in step with CONTROLLER_INFO and lists them for the grid.
 * open runs three steps in order. First it saves side rows for controllers that have none. Then it
 * lists the sides, deleting rows whose controller is gone, and last it appends ANVIZUNITS entries
 * marked biometric. store compares the list open returned with the edited one and writes only the
 * changed INSTALLED and ACCESS_SIDE_NAME values through saveAccessChanges, after
 * mayConfigureAccess allows it.
 */
#include "access/installedunits.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace qorid {

namespace {

// multiAccess is set when ATYPE matches "Multi-Access" under sameName.
struct NewController {
    qint64 number = 0;
    QString name;
    bool multiAccess = false;
};

Result<std::vector<NewController>> controllersWithoutSides(const Database &db)
{
    // The subquery drops null CLOCK_NUMBERs because a single NULL in a NOT IN list makes the test
    // unknown for every row, and then no controller would be returned.
    auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME, ATYPE from CONTROLLER_INFO where not NUMBER in "
                                              "(select CLOCK_NUMBER from installed_clocks where CLOCK_NUMBER is not null) "
                                              "order by NUMBER")));
    if (!q)
        return makeError(q.error());
    std::vector<NewController> controllers;
    while (q->next())
        controllers.push_back({q->value(0).toLongLong(), q->value(1).toString(), sameName(q->value(2).toString(), QStringLiteral("Multi-Access"))});
    return controllers;
}

// The rows of one controller's sides: six installed readers for a
// multi-access controller, else side A installed and side B not.
Result<std::vector<RowChange>> sidesOf(AppContext &context, const NewController &controller)
{
    // Each pair holds a reader number and whether that side starts installed.
    std::vector<std::pair<int, bool>> sides;
    if (controller.multiAccess) {
        for (const int reader : kMultiAccessReaders)
            sides.push_back({reader, true});
    } else {
        sides = {{1, true}, {2, false}};
    }
    std::vector<RowChange> rows;
    for (const auto &[reader, installed] : sides) {
        // Each row takes its own key from the "iUnique" counter. A failure returns the error, and
        // none of this controller's rows are returned.
        const auto key = context.records().nextNumber(QStringLiteral("iUnique"));
        if (!key)
            return makeError(key.error());
        rows.push_back(insertRow(installedSidesQuery(),
                                 {{QStringLiteral("ICLOCKID"), *key},
                                  {QStringLiteral("CLOCK_NUMBER"), controller.number},
                                  {QStringLiteral("READER_SIDE"), reader},
                                  {QStringLiteral("INSTALLED"), flagText(installed)},
                                  {QStringLiteral("ACCESS_SIDE_NAME"), defaultSideName(controller.name, reader)}}));
    }
    return rows;
}

} // namespace

// The name is the controller's name, " Side ", then the letter readerSideLetter gives for the
// reader.
QString defaultSideName(const QString &controllerName, int readerSide)
{
    return controllerName + QStringLiteral(" Side ") + readerSideLetter(readerSide);
}

Result<std::vector<ListedUnit>> InstalledUnits::open()
{
    // New controllers get their sides before the listing, so the listing already includes them.
    if (Status added = addSidesOfNewControllers(); !added)
        return makeError(added.error());
    auto units = listSidesRemovingOrphans();
    if (!units)
        return units;
    // Biometric units are appended after the sides, so they always come last.
    if (Status appended = appendBiometricUnits(units.value()); !appended)
        return makeError(appended.error());
    return units;
}

// Each new controller's sides are saved on their own, as the controller
// service may register controllers at any time.
Status InstalledUnits::addSidesOfNewControllers()
{
    const auto controllers = controllersWithoutSides(controllerDatabase(m_context));
    if (!controllers)
        return makeError(controllers.error());
    for (const NewController &controller : *controllers) {
        auto rows = sidesOf(m_context, controller);
        if (!rows)
            return makeError(rows.error());
        // A failure stops here, while rows already saved for earlier controllers stay.
        if (Status saved = saveAccessChanges(m_context, installedSidesQuery(), std::move(rows).value()); !saved)
            return saved;
    }
    return Status::success();
}

Result<std::vector<ListedUnit>> InstalledUnits::listSidesRemovingOrphans()
{
    const Database &db = controllerDatabase(m_context);
    // Names are loaded into a map once, so each side row finds its controller without another
    // query.
    std::map<qint64, QString> controllerNames;
    {
        auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO")));
        if (!q)
            return makeError(q.error());
        while (q->next())
            controllerNames[q->value(0).toLongLong()] = q->value(1).toString();
    }
    auto q = db.query(SqlQuery(QStringLiteral("select * from INSTALLED_CLOCKS order by CLOCK_NUMBER, READER_SIDE")));
    if (!q)
        return makeError(q.error());
    std::vector<ListedUnit> units;
    std::vector<RowChange> orphans;
    while (q->next()) {
        const QSqlRecord row = q->record();
        const qint64 number = row.value(QStringLiteral("CLOCK_NUMBER")).toLongLong();
        const auto controller = controllerNames.find(number);
        // A NULL CLOCK_NUMBER converts to 0 and could match a controller numbered 0, hence the
        // explicit isNull test.
        if (controller == controllerNames.end() || row.value(QStringLiteral("CLOCK_NUMBER")).isNull()) {
            orphans.push_back(deleteRow(installedSidesQuery(), row));
            continue;
        }
        units.push_back({row.value(QStringLiteral("ICLOCKID")).toLongLong(), number, controller->second,
                         row.value(QStringLiteral("READER_SIDE")).toString(), readFlag(row.value(QStringLiteral("INSTALLED"))),
                         row.value(QStringLiteral("ACCESS_SIDE_NAME")).toString(), false});
    }
    // The result set is released before the orphan deletions are saved.
    q->finish();
    if (Status removed = saveAccessChanges(m_context, installedSidesQuery(), std::move(orphans)); !removed)
        return makeError(removed.error());
    return units;
}

Status InstalledUnits::appendBiometricUnits(std::vector<ListedUnit> &units)
{
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("Select CLOCKID, ANAME, OFFLINE from ANVizUnits order by ClockID")));
    if (!q)
        return makeError(q.error());
    while (q->next()) {
        const bool online = sameName(q->value(2).toString(), QStringLiteral("FALSE"));
        // CLOCKID fills both id fields and ANAME both name fields, the reader side is empty, and
        // the installed slot holds whether OFFLINE reads FALSE. The final true lets store skip
        // these entries.
        units.push_back({q->value(0).toLongLong(), q->value(0).toLongLong(), q->value(1).toString(), {}, online, q->value(1).toString(), true});
    }
    return Status::success();
}

Status InstalledUnits::store(const std::vector<ListedUnit> &listed, const std::vector<ListedUnit> &edited)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    // The map holds pointers into listed, which must outlive the loop. Biometric entries stay out
    // because their CLOCKIDs belong to another table.
    std::map<qint64, const ListedUnit *> before;
    for (const ListedUnit &unit : listed) {
        if (!unit.biometric)
            before[unit.clockId] = &unit;
    }
    std::vector<RowChange> changes;
    for (const ListedUnit &unit : edited) {
        const auto found = before.find(unit.clockId);
        // Edited entries that are biometric or missing from listed are ignored.
        if (unit.biometric || found == before.end())
            continue;
        const ListedUnit &old = *found->second;
        if (old.installed == unit.installed && old.displayName == unit.displayName)
            continue;
        // Found by ICLOCKID alone; only the two columns the grid edits change,
        // so what another workstation changed meanwhile in other rows stays.
        RowChange change{ChangeKind::Modify, installedSidesQuery().table, {QStringLiteral("ICLOCKID")}, {}};
        // Each field carries its old and new value. ICLOCKID is unchanged because it identifies
        // the row.
        change.fields = {{QStringLiteral("ICLOCKID"), FieldKind::Plain, unit.clockId, unit.clockId},
                         {QStringLiteral("INSTALLED"), FieldKind::Plain, flagText(old.installed), flagText(unit.installed)},
                         {QStringLiteral("ACCESS_SIDE_NAME"), FieldKind::Plain, old.displayName, unit.displayName}};
        changes.push_back(std::move(change));
    }
    return saveAccessChanges(m_context, installedSidesQuery(), std::move(changes));
}

} // namespace qorid
