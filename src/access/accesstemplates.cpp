/*
 * Loads, saves, deletes and expands the access templates stored in AccGroup on the controller
 * database. load reads a template's rows and names them from the unit candidates. save rebuilds
 * those rows as row changes. breakdown turns the entries into one row per unit and weekday with
 * hour flags taken from the time rules. The free functions decide which candidates may still join
 * a template. Rule names and rule numbers are mapped both ways, because AccGroup stores IRULEID
 * while the editor works with names.
 */
#include "access/accesstemplates.h"

#include "access/accesssave.h"
#include "access/timerules.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qorid {

namespace {

const QStringList kBreakdownDays{QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                 QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};

bool isSideType(const QString &type) { return type == kClockType || type == kUnitType; }

// Clock and Unit entries store their side as a port number and show it as a side letter. Any other
// type shows the port number as text, so a multi-access reader on port 3 gives "3".
QString sideOfEntry(const QString &type, const QVariant &portNumber)
{
    if (sameName(type, kClockType) || sameName(type, kUnitType))
        return sideOfPort(portNumber.toInt());
    return QString::number(portNumber.toInt());
}

// Compares names without case. Any name other than Access Only or Time Only, including an empty
// one, counts as Time & Access.
AccessType accessTypeOfName(const QString &name)
{
    if (sameName(name, QStringLiteral("ACCESS ONLY")))
        return AccessType::AccessOnly;
    if (sameName(name, QStringLiteral("TIME ONLY")))
        return AccessType::TimeOnly;
    return AccessType::TimeAndAccess;
}

// Rows come ordered by IRULENUM and then IKEY. A number keeps the name of its first row, the one
// with the lowest IKEY, and null numbers are skipped.
Result<QHash<qint64, QString>> ruleNamesByNumber(const Database &db)
{
    auto q = db.query(SqlQuery(QStringLiteral("select IRULENUM, ARULENAME from AccRule order by IRULENUM, IKEY")));
    if (!q)
        return makeError(q.error());
    QHash<qint64, QString> names;
    while (q->next()) {
        if (!q->value(0).isNull() && !names.contains(q->value(0).toLongLong()))
            names.insert(q->value(0).toLongLong(), q->value(1).toString());
    }
    return names;
}

Result<QVariant> ruleNumberOf(const Database &db, const QString &ruleName)
{
    // An empty Access Time gives a null value, which is saved as a null IRULEID.
    if (ruleName.isEmpty())
        return QVariant();
    // The name is compared without case, and the matching numbers are ordered by IRULENUM.
    return db.scalar(SqlQuery(QStringLiteral("select IRULENUM from AccRule where upper(ARULENAME) = upper(?) order by IRULENUM"), {ruleName}));
}

void sortEntries(std::vector<TemplateEntry> &entries)
{
    // The sort is stable, so entries with the same type and display name keep the order they were
    // read in.
    std::stable_sort(entries.begin(), entries.end(), [](const TemplateEntry &a, const TemplateEntry &b) {
        return std::pair(a.unit.type, a.unit.displayName) < std::pair(b.unit.type, b.unit.displayName);
    });
}

// The members of a unit group as the breakdown names them: the side's
// display name, else the controller's name.
Result<QStringList> memberNames(const Database &db, const QString &group)
{
    auto q = db.query(SqlQuery(QStringLiteral("select iClockID, iPortid from clkGroup where upper(aGroupName) = upper(?)"), {group}));
    if (!q)
        return makeError(q.error());
    QStringList names;
    while (q->next()) {
        const QVariantList unit{q->value(0), q->value(1)};
        auto side =
            db.scalar(SqlQuery(QStringLiteral("select ACCESS_SIDE_NAME from INSTALLED_CLOCKS where CLOCK_NUMBER = ? and READER_SIDE = ?"), unit));
        if (!side)
            return makeError(side.error());
        // When the side has no access name, the controller's NAME is used instead.
        if (side->isNull()) {
            side = db.scalar(SqlQuery(QStringLiteral("select NAME from CONTROLLER_INFO where NUMBER = ?"), {q->value(0)}));
            if (!side)
                return makeError(side.error());
        }
        names << side->toString();
    }
    return names;
}

// The hours each day's rule lines cover: from the start's whole hour to one
// less than the end's, the end of the day (or 00:00) counting as 24.
Result<std::array<std::array<bool, 24>, 7>> paintedHours(AppContext &context, const QString &ruleName)
{
    std::array<std::array<bool, 24>, 7> days{};
    const auto lines = TimeRules(context).lines(ruleName);
    if (!lines)
        return makeError(lines.error());
    for (const RuleLine &line : *lines) {
        // An 08:30 to 17:00 line gives first = 8 and endHour = 17, which paints hours 8 to 16. An
        // end of 17:30 also stops at 16. An end of 00:00 paints up to hour 23.
        const int first = line.startMinutes / 60;
        const int endHour = line.endMinutes == 0 ? 24 : line.endMinutes / 60;
        for (int day = 0; day < 7; ++day) {
            // A line for kAllDays paints all seven days. Otherwise only the day whose name
            // matches, without case, is painted.
            if (!sameName(line.day, kAllDays) && !sameName(line.day, kBreakdownDays[day]))
                continue;
            for (int hour = first; hour < std::min(endHour, 24); ++hour)
                days[size_t(day)][size_t(hour)] = true;
        }
    }
    return days;
}

} // namespace

int portNumberOf(const UnitCandidate &unit)
{
    if (isSideType(unit.type))
        return portOfSide(unit.side);
    // A multi-access reader stores its side text as the number.
    if (unit.type == kMultiAccessType)
        return unit.side.toInt();
    return 0;
}

Result<QStringList> AccessTemplates::names() const
{
    return readTexts(controllerDatabase(m_context), SqlQuery(QStringLiteral("select distinct aGroupName  from AccGroup order by 1")));
}

Result<QStringList> AccessTemplates::ruleNames() const { return TimeRules(m_context).ruleNames(); }

Result<std::vector<TemplateEntry>> AccessTemplates::load(const QString &templateName, const std::vector<UnitCandidate> &candidates) const
{
    const Database &db = controllerDatabase(m_context);
    const auto rules = ruleNamesByNumber(db);
    if (!rules)
        return makeError(rules.error());
    auto q = db.query(SqlQuery(
        QStringLiteral("select ATYPENAME, ATYPE, IPORTNUM, IRULEID, AACCNAME from AccGroup where upper(agroupname) = upper(?)"), {templateName}));
    if (!q)
        return makeError(q.error());
    std::vector<TemplateEntry> entries;
    while (q->next()) {
        // The unit id stands in for the unit name, the display name and the last field until a
        // candidate with the same unit id and side replaces the names and adds its members.
        const QString unitId = q->value(0).toString();
        const QString type = q->value(1).toString();
        const QString side = sideOfEntry(type, q->value(2));
        UnitCandidate unit{unitId, unitId, side, type, {}, unitId};
        const auto match = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const UnitCandidate &candidate) { return candidate.unitId == unitId && candidate.side == side; });
        if (match != candidates.end()) {
            unit.unitName = match->unitName;
            unit.displayName = match->displayName;
            unit.members = match->members;
        }
        // A rule deleted since leaves the Access Time empty.
        const QString rule = q->value(3).isNull() ? QString() : rules->value(q->value(3).toLongLong());
        entries.push_back({unit, rule, q->value(4).toString()});
    }
    sortEntries(entries);
    return entries;
}

Status AccessTemplates::save(const QString &templateName, const std::vector<TemplateEntry> &entries)
{
    // The rights check comes before any read or write, so a refused user changes nothing.
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    const Database &db = controllerDatabase(m_context);
    auto q = db.query(SqlQuery(QStringLiteral("select * from AccGroup where upper(agroupname) = upper(?)"), {templateName}));
    if (!q)
        return makeError(q.error());
    std::vector<QSqlRecord> stored;
    while (q->next())
        stored.push_back(q->record());
    // Closes the read of the stored rows before ruleNumberOf runs further queries on the same
    // database.
    q->finish();
    // Every stored row of the template is deleted, and each entry is inserted again. Both go in
    // one saveAccessChanges call, so a failure leaves the old rows in place.
    std::vector<RowChange> changes = deleteRows(accessTemplatesQuery(), stored);
    for (const TemplateEntry &entry : entries) {
        // Entries without a unit id are dropped rather than saved.
        if (entry.unit.unitId.isEmpty())
            continue;
        const auto rule = ruleNumberOf(db, entry.accessTime);
        if (!rule)
            return makeError(rule.error());
        changes.push_back(insertRow(accessTemplatesQuery(),
                                    {{QStringLiteral("AGROUPNAME"), templateName},
                                     {QStringLiteral("ATYPE"), entry.unit.type},
                                     {QStringLiteral("ATYPENAME"), entry.unit.unitId},
                                     {QStringLiteral("IRULEID"), *rule},
                                     {QStringLiteral("IACCTYPE"), int(accessTypeOfName(entry.accessType))},
                                     {QStringLiteral("AACCNAME"), entry.accessType},
                                     {QStringLiteral("IPORTNUM"), portNumberOf(entry.unit)}}));
    }
    return saveAccessChanges(m_context, accessTemplatesQuery(), std::move(changes));
}

Status AccessTemplates::remove(const QString &templateName)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    const Database &db = controllerDatabase(m_context);
    // Both in one transaction: no card may keep the name of a template that
    // is gone, and no template may go while its cards keep it.
    return db.inTransaction([&]() -> Status {
        // nameKey gives the upper-case name, which is compared against upper(aGroupName).
        if (Status deleted = db.execute(SqlQuery(QStringLiteral("delete from AccGroup where upper(aGroupName) = ?"), {nameKey(templateName)}));
            !deleted)
            return deleted;
        return db.execute(
            SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = ? where upper(aAccGroup) = ?"), {kNoAccess, nameKey(templateName)}));
    });
}

Result<std::vector<BreakdownRow>> AccessTemplates::breakdown(const std::vector<TemplateEntry> &entries) const
{
    const Database &db = controllerDatabase(m_context);
    std::vector<BreakdownRow> rows;
    // Counts entries from 1, group entries included, so all rows from one entry share its number.
    int number = 0;
    for (const TemplateEntry &entry : entries) {
        ++number;
        // The first entry with no type ends the breakdown, and no entry after it is drawn.
        if (entry.unit.type.isEmpty())
            break;
        QStringList names{entry.unit.displayName};
        // A group is expanded into its members' names. A group of two members gives 14 rows with
        // the same entry number and the same hour flags.
        if (entry.unit.type == kGroupType) {
            auto members = memberNames(db, entry.unit.unitId);
            if (!members)
                return makeError(members.error());
            names = *members;
        }
        const auto hours = paintedHours(m_context, entry.accessTime);
        if (!hours)
            return makeError(hours.error());
        for (const QString &name : names) {
            for (int day = 0; day < 7; ++day)
                rows.push_back({name, kBreakdownDays[day], number, accessTypeOfName(entry.accessType), (*hours)[size_t(day)]});
        }
    }
    return rows;
}

std::optional<QString> templateConflict(const std::vector<TemplateEntry> &selected, const UnitCandidate &candidate)
{
    // Multi-access candidates are accepted whatever is already selected.
    if (candidate.type == kMultiAccessType)
        return std::nullopt;
    for (const TemplateEntry &entry : selected) {
        if (candidate.type == kGroupType) {
            // A group is refused when membersName matches its members against the unit id of a
            // selected entry.
            if (membersName(candidate.members, entry.unit.unitId))
                return QStringLiteral("Unable to add this group as one or more of its clocks are already present.");
            continue;
        }
        // A single unit is refused when a selected group's members match its unit id, or when the
        // same unit id is already selected under another type.
        const bool inGroup = entry.unit.type == kGroupType && membersName(entry.unit.members, candidate.unitId);
        const bool otherType = entry.unit.unitId == candidate.unitId && entry.unit.type != candidate.type;
        if (inGroup || otherType)
            return QStringLiteral("Unable to add this clock as it is already present in a group");
    }
    return std::nullopt;
}

std::vector<UnitCandidate> unusedByTemplate(const std::vector<UnitCandidate> &candidates, const std::vector<TemplateEntry> &selected)
{
    std::vector<UnitCandidate> unused;
    for (const UnitCandidate &candidate : candidates) {
        const bool taken = std::any_of(selected.begin(), selected.end(), [&](const TemplateEntry &entry) {
            if (entry.unit.unitId != candidate.unitId)
                return false;
            // A multi-access candidate is taken only by an entry with the same side, so its other
            // readers stay available. Any other candidate is taken by the unit id alone.
            return candidate.type != kMultiAccessType || entry.unit.side == candidate.side;
        });
        if (!taken)
            unused.push_back(candidate);
    }
    std::stable_sort(unused.begin(), unused.end(), [](const UnitCandidate &a, const UnitCandidate &b) { return a.displayName < b.displayName; });
    return unused;
}

} // namespace qorid
