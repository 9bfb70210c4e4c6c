/*
 * Works out the emergency roll-call. build() checks the right to use the emergency doors and reads
 * the current card-holders from master through cardHolders(). It then gathers the recent clockings
 * of both sources through clockings(), each tagged with the type and name of its unit from
 * units(). settlePresence() decides from each person's last entry and last exit who is inside, and
 * those rows, optionally followed by visitors, become the roll-call with a "Last seen" text from
 * lastSeenOn(). RollCallSettings and saveUnitTypes() keep the report's options and the unit types
 * in EmergencyAccess.ini.
 */
#include "access/rollcall.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>

namespace qorid {

namespace {

const QString kReportFile = QStringLiteral("EmergencyAccess.ini");
const QString kPrinterSection = QStringLiteral("Printer");
const QString kBodySection = QStringLiteral("PrinterBody-Emergency");
const QString kSettingsSection = QStringLiteral("settings");

// The name of `column` as the table spells it, or nothing when the table has
// no such column: column names from the settings file reach the statement
// only through this check.
std::optional<QString> checkedColumn(const QSqlRecord &columns, const QString &column)
{
    // Compares the trimmed name case-insensitively but returns the table's own spelling, so "
    // DIVISION " can come back as "Division".
    for (int i = 0; i < columns.count(); ++i) {
        if (columns.fieldName(i).compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return columns.fieldName(i);
    }
    return std::nullopt;
}

// "surname, forenames desc" as checked column names with their direction.
std::optional<QString> checkedOrder(const QSqlRecord &columns, const QString &sort)
{
    QStringList parts;
    // For example, "surname, forenames desc" gives "Surname,Forenames DESC" in master's spelling.
    // Any one bad item rejects the whole order: an empty item (such as after a trailing comma), an
    // unknown column, three words, or a direction other than ASC or DESC.
    for (const QString &item : sort.split(QLatin1Char(','))) {
        QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2)
            return std::nullopt;
        const auto column = checkedColumn(columns, words.at(0));
        if (!column)
            return std::nullopt;
        QString part = *column;
        if (words.size() == 2) {
            const QString direction = words.at(1).toUpper();
            if (direction != QLatin1String("ASC") && direction != QLatin1String("DESC"))
                return std::nullopt;
            part += QLatin1Char(' ') + direction;
        }
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

void applyClocking(PresenceRow &row, const RollCallClocking &clocking, QDateTime &lastSeen)
{
    const bool entry = clocking.type.compare(kInType, Qt::CaseInsensitive) == 0;
    const bool exit = clocking.type.compare(kOutType, Qt::CaseInsensitive) == 0;
    // A clocking with no type, because its unit was not found or the unit's type is empty, touches
    // neither the times nor the location.
    if (!entry && !exit)
        return;
    // The last entry and the last exit by time, whichever source reported
    // them: a presentation of the morning must not hide an entry of the
    // afternoon.
    QDateTime &slot = entry ? row.in : row.out;
    // A time equal to the slot still replaces it, so among clockings with equal times the later
    // one in the list wins.
    if (slot.isValid() && clocking.at < slot)
        return;
    slot = clocking.at;
    // At follows whichever of the last entry and the last exit is newer; for example, an entry at
    // 08:00 and an exit at 12:30 leave At at the exit's unit.
    if (!lastSeen.isValid() || clocking.at >= lastSeen) {
        lastSeen = clocking.at;
        row.at = clocking.location;
    }
}

} // namespace

RollCallSettings RollCallSettings::read(const Settings &settings)
{
    const IniFile file = settings.globalFile(kReportFile);
    RollCallSettings s;
    s.groupByFirst = file.readBool(kPrinterSection, QStringLiteral("Group"), true);
    s.groupByBoth = file.readBool(kPrinterSection, QStringLiteral("Both"), true);
    s.printDateTime = file.readBool(kPrinterSection, QStringLiteral("PrintDateTime"), true);
    s.defaultReport = file.readBool(kPrinterSection, QStringLiteral("DefaultEmerReport"), true);
    // The stored value counts minutes despite its key name. Negative values become 0, which means
    // no limit.
    s.minuteLimit = std::max(0, file.readInteger(kPrinterSection, QStringLiteral("Hours"), 720));
    s.securityUnits = file.readBool(kPrinterSection, QStringLiteral("Security"), false);
    s.visitors = file.readBool(kPrinterSection, QStringLiteral("Visitor"), false);
    // Covering page lines are read from key 0 upward and stop at the first missing number, so a
    // gap cuts off every line after it.
    for (int line = 0; file.valueExists(kBodySection, QString::number(line)); ++line)
        s.coveringPage << file.readString(kBodySection, QString::number(line));
    // display1, display2 and sort are read here, but write() leaves them in the file as they are.
    s.display1 = file.readString(kSettingsSection, QStringLiteral("display1"), s.display1);
    s.display2 = file.readString(kSettingsSection, QStringLiteral("display2"), s.display2);
    s.sort = file.readString(kSettingsSection, QStringLiteral("sort"));
    return s;
}

Status RollCallSettings::write(const Settings &settings) const
{
    const std::pair<const char *, bool> flags[] = {{"Group", groupByFirst},          {"Both", groupByBoth},
                                                   {"PrintDateTime", printDateTime}, {"DefaultEmerReport", defaultReport},
                                                   {"Security", securityUnits},      {"Visitor", visitors}};
    return settings.globalFile(kReportFile).edit([&](IniDocument &ini) {
        // The section is erased first so that lines removed from a longer covering page do not
        // stay behind.
        ini.eraseSection(kBodySection);
        for (int line = 0; line < coveringPage.size(); ++line)
            ini.writeString(kBodySection, QString::number(line), coveringPage.at(line));
        for (const auto &[key, value] : flags)
            ini.writeBool(kPrinterSection, QLatin1String(key), value);
        ini.writeInteger(kPrinterSection, QStringLiteral("Hours"), minuteLimit);
    });
}

// An invalid time, such as a missing entry or exit, shows as empty text.
QString rollCallTimeText(const QDateTime &time) { return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString(); }

QStringList presenceHeaders()
{
    return {QStringLiteral("Emp. Num."), QStringLiteral("Forenames"),  QStringLiteral("Surname"),
            QStringLiteral("Division"),  QStringLiteral("Department"), QStringLiteral("In"),
            QStringLiteral("Out"),       QStringLiteral("Status"),     QStringLiteral("At")};
}

QStringList presenceCells(const PresenceRow &row)
{
    // The cells follow presenceHeaders() in order.
    return {row.staffNo,
            row.forenames,
            row.surname,
            row.display1,
            row.display2,
            rollCallTimeText(row.in),
            rollCallTimeText(row.out),
            row.inside ? QStringLiteral("IN") : QStringLiteral("OUT"),
            row.at};
}

const RollCallUnit *findRollCallUnit(const std::vector<RollCallUnit> &units, const QString &clockId, const QString &side)
{
    for (const RollCallUnit &unit : units) {
        if (unit.id == clockId && unit.side == side)
            return &unit;
    }
    // The ID-only pass lets a clocking match a unit listed under another side, such as the
    // biometric units, whose side is always "0".
    for (const RollCallUnit &unit : units) {
        if (unit.id == clockId)
            return &unit;
    }
    return nullptr;
}

void settlePresence(std::vector<PresenceRow> &presence, const std::vector<RollCallClocking> &clockings)
{
    // If a staff number appears in several rows, only the first of them receives clockings.
    // Clockings of unknown staff numbers are dropped.
    std::map<QString, size_t> rowOf;
    for (size_t i = 0; i < presence.size(); ++i)
        rowOf.emplace(presence[i].staffNo, i);
    // One last-seen time is kept per row, so At is settled per person across both clocking
    // sources.
    std::vector<QDateTime> lastSeen(presence.size());
    for (const RollCallClocking &clocking : clockings) {
        const auto found = rowOf.find(clocking.staffNo);
        if (found != rowOf.end())
            applyClocking(presence[found->second], clocking, lastSeen[found->second]);
    }
    // Inside needs an entry plus either no exit or an exit strictly earlier. An entry at 09:00
    // with an exit at 17:00 counts as outside, and so do equal times.
    for (PresenceRow &row : presence)
        row.inside = row.in.isValid() && (!row.out.isValid() || row.out < row.in);
}

Result<std::vector<RollCallUnit>> RollCall::units(bool securityUnits) const
{
    const Database &db = controllerDatabase(m_context);
    std::vector<RollCallUnit> units;
    // Each source yields a name, a unit ID and a side. The biometric tables have no sides, so
    // their side column is the literal 0.
    const SqlQuery sources[] = {
        SqlQuery(QStringLiteral("select ACCESS_SIDE_NAME, CLOCK_NUMBER, READER_SIDE from INSTALLED_CLOCKS where upper(INSTALLED) = 'TRUE' "
                                "order by CLOCK_NUMBER, READER_SIDE")),
        SqlQuery(QStringLiteral("select ANAME, CLOCKID, 0 from ANVIZUNITS where OFFLINE is null or upper(OFFLINE) <> 'TRUE' order by CLOCKID")),
        SqlQuery(QStringLiteral("select ANAME, CLOCKID, 0 from BIOUNITS where upper(ONLINE) = 'YES' order by CLOCKID")),
    };
    for (const SqlQuery &source : sources) {
        auto q = db.query(source);
        // A failing source fails the whole list rather than giving a partial one.
        if (!q)
            return makeError(q.error());
        while (q->next())
            units.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), {}});
    }
    const IniFile file = m_context.settings().globalFile(kReportFile);
    // A unit with no key in its ID section gets an empty type, so it counts as neither an entry
    // nor an exit.
    for (RollCallUnit &unit : units)
        unit.type = file.readString(unit.id, unit.side);
    // The security readers are appended after the file lookup, so their types are always In and
    // Out, whatever the file holds.
    if (securityUnits) {
        units.push_back({QStringLiteral("Security In"), QStringLiteral("-3"), QStringLiteral("0"), kInType});
        units.push_back({QStringLiteral("Security Out"), QStringLiteral("-4"), QStringLiteral("0"), kOutType});
    }
    return units;
}

Status RollCall::saveUnitTypes(const std::vector<RollCallUnit> &units) const
{
    return m_context.settings().globalFile(kReportFile).edit([&](IniDocument &ini) {
        for (const RollCallUnit &unit : units) {
            // An unchanged value is not rewritten, and an empty type adds no key for a unit the
            // file does not list; only values that differ are written.
            if (ini.readString(unit.id, unit.side) == unit.type && (unit.type.isEmpty() || ini.valueExists(unit.id, unit.side)))
                continue;
            ini.writeString(unit.id, unit.side, unit.type);
        }
    });
}

std::map<QString, QString> lastSeenOn(const std::vector<RollCallClocking> &clockings, const QDate &day)
{
    std::map<QString, const RollCallClocking *> latest;
    for (const RollCallClocking &clocking : clockings) {
        // Only clockings dated `day` count here, of any type, including those whose unit was not
        // found.
        if (clocking.at.date() != day)
            continue;
        const RollCallClocking *&seen = latest[clocking.staffNo];
        // Because of "<=", among clockings at the same time the one later in the list is kept.
        if (!seen || seen->at <= clocking.at)
            seen = &clocking;
    }
    std::map<QString, QString> texts;
    for (const auto &[staffNo, clocking] : latest) {
        const QString where =
            clocking->location.isEmpty() ? QStringLiteral("unit %1 side %2").arg(clocking->clockId, clocking->side) : clocking->location;
        // A clocking whose unit was not found has no location, so its unit and side are shown
        // instead, e.g. "unit 12 side 1 10:42".
        texts.emplace(staffNo, where + QLatin1Char(' ') + clocking->at.toString(QStringLiteral("HH:mm")));
    }
    return texts;
}

Result<RollCallReport> RollCall::build(const RollCallSettings &settings, const std::vector<RollCallUnit> &units, const QDateTime &now) const
{
    // The rights check comes before any read, so nothing is read without the right.
    if (Status allowed = mayUseEmergencyDoors(m_context); !allowed)
        return makeError(allowed.error());
    RollCallReport report;
    auto presence = cardHolders(settings, now.date(), report.notes);
    if (!presence)
        return makeError(presence.error());
    auto events = clockings(settings, units, now);
    if (!events)
        return makeError(events.error());
    report.presence = std::move(presence).value();
    report.clockings = std::move(events).value();
    // settlePresence() relies on clockings() having already typed the clockings. Only the rows it
    // marks inside reach the roll-call below.
    settlePresence(report.presence, report.clockings);
    const auto lastSeen = lastSeenOn(report.clockings, now.date());
    for (const PresenceRow &row : report.presence) {
        if (!row.inside)
            continue;
        const auto seen = lastSeen.find(row.staffNo);
        // Someone with no clocking dated today gets an empty Last seen.
        report.rollCall.push_back({row.staffNo, row.forenames, row.surname, row.display1, row.display2, rollCallTimeText(row.in), row.at,
                                   seen == lastSeen.end() ? QString() : seen->second});
    }
    // Visitors are appended after the card-holders and are not checked against any clockings.
    if (settings.visitors) {
        if (Status added = appendVisitors(report.rollCall); !added)
            return makeError(added.error());
    }
    return report;
}

Result<std::vector<PresenceRow>> RollCall::cardHolders(const RollCallSettings &settings, const QDate &today, QStringList &notes) const
{
    const Database &db = m_context.global().connection(ConnectionId::EmployeeID);
    // The "1 = 0" condition returns no rows but still gives master's column list for the checks
    // below. finish() releases the query before the next one.
    auto probe = db.query(SqlQuery(QStringLiteral("select * from master where 1 = 0")));
    if (!probe)
        return makeError(probe.error());
    const QSqlRecord columns = probe->record();
    probe->finish();

    // Column names come from a settings file: only columns master has are
    // used; anything else falls back to the defaults, so that the roll-call
    // still prints in an emergency.
    const RollCallSettings defaults;
    auto display1 = checkedColumn(columns, settings.display1);
    auto display2 = checkedColumn(columns, settings.display2);
    // If the default column is missing too, the optional stays empty and the column shows empty
    // texts.
    if (!display1) {
        notes << QStringLiteral("master has no column \"%1\"; %2 is shown instead.").arg(settings.display1, defaults.display1);
        display1 = checkedColumn(columns, defaults.display1);
    }
    if (!display2) {
        notes << QStringLiteral("master has no column \"%1\"; %2 is shown instead.").arg(settings.display2, defaults.display2);
        display2 = checkedColumn(columns, defaults.display2);
    }
    // A display column that could not be found is replaced by StaffNo in the order, giving for
    // example "Division,StaffNo".
    const QString defaultOrder = display1.value_or(QStringLiteral("StaffNo")) + QLatin1Char(',') + display2.value_or(QStringLiteral("StaffNo"));
    QString order = defaultOrder;
    if (!settings.sort.trimmed().isEmpty()) {
        if (const auto checked = checkedOrder(columns, settings.sort))
            order = *checked;
        else
            notes << QStringLiteral("The sort order \"%1\" names columns master does not have; the list is sorted by %2.").arg(settings.sort, order);
    }

    // Only checked column names reach the statement text; the dates are bound as values. A
    // card-holder is listed while DateOfLeaving is null, equals zeroDate() at midnight, or is
    // today or later, so someone leaving today still appears.
    auto q = db.query(
        SqlQuery(QStringLiteral("select * from master where DateOfLeaving is null or DateOfLeaving = ? or DateOfLeaving >= ? order by ") + order,
                 {QDateTime(zeroDate(), QTime(0, 0)), QDateTime(today, QTime(0, 0))}));
    if (!q)
        return makeError(q.error());
    std::vector<PresenceRow> rows;
    while (q->next()) {
        const QSqlRecord row = q->record();
        // StaffNo, Forenames and Surname are read by fixed names. The times, location and inside
        // flag are left for settlePresence() to fill.
        rows.push_back({row.value(QStringLiteral("StaffNo")).toString(),
                        row.value(QStringLiteral("Forenames")).toString(),
                        row.value(QStringLiteral("Surname")).toString(),
                        display1 ? row.value(*display1).toString() : QString(),
                        display2 ? row.value(*display2).toString() : QString(),
                        {},
                        {},
                        {},
                        false});
    }
    return rows;
}

Result<std::vector<RollCallClocking>> RollCall::clockings(const RollCallSettings &settings, const std::vector<RollCallUnit> &units,
                                                          const QDateTime &now) const
{
    const Database &db = controllerDatabase(m_context);
    // The statement limits EMPACC to clockings since the start of yesterday. The presentations
    // have no date condition there and rely only on the minute limit below.
    const SqlQuery sources[] = {
        SqlQuery(QStringLiteral("select STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DTIMESTAMP from EMPACC where DTIMESTAMP >= ? "
                                "order by STAFFNO, DTIMESTAMP"),
                 {QDateTime(now.date().addDays(-1), QTime(0, 0))}),
        SqlQuery(QStringLiteral("select CONTROLLER_EMP_INFO.STAFFNO, CONTROLLER_LOGIN_INFO.CONTROLLER_NUM, CONTROLLER_LOGIN_INFO.READER_SIDE, "
                                "CONTROLLER_LOGIN_INFO.CONTROLLER_TS from CONTROLLER_LOGIN_INFO, CONTROLLER_EMP_INFO "
                                "where CONTROLLER_LOGIN_INFO.EMP_NUM = CONTROLLER_EMP_INFO.EMP_NUM order by 1, 4")),
    };
    // The limit in seconds is computed in 64 bits. The default of 720 minutes gives 43200 seconds,
    // so only clockings of the last 12 hours are kept.
    const QDateTime oldest = now.addSecs(-60 * qint64(settings.minuteLimit));
    std::vector<RollCallClocking> list;
    for (const SqlQuery &source : sources) {
        auto q = db.query(source);
        if (!q)
            return makeError(q.error());
        while (q->next()) {
            const QDateTime at = q->value(3).toDateTime();
            if (settings.minuteLimit != 0 && at < oldest)
                continue;
            // The side is trimmed so that it compares equal to the unit table's sides.
            RollCallClocking clocking{q->value(0).toString(), at, q->value(1).toString(), q->value(2).toString().trimmed(), {}, {}};
            // A clocking whose unit is not listed keeps an empty type and location; it still
            // counts for "Last seen" but never for presence.
            if (const RollCallUnit *unit = findRollCallUnit(units, clocking.clockId, clocking.side)) {
                clocking.type = unit->type;
                clocking.location = unit->name;
            }
            list.push_back(std::move(clocking));
        }
    }
    return list;
}

Status RollCall::appendVisitors(std::vector<RollCallRow> &rows) const
{
    auto q = m_context.global()
                 .connection(ConnectionId::EmployeeID)
                 .query(SqlQuery(QStringLiteral("select staffno, aforename, asurname, dfrom from visitors where upper(linUse) = 'TRUE'")));
    if (!q)
        return makeError(q.error());
    const QString visitor = QStringLiteral("Visitor");
    // Each visitor gets "Visitor" in display1, display2 and At, shows dfrom as In, and has no
    // last-seen text.
    while (q->next())
        rows.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), visitor, visitor,
                        rollCallTimeText(q->value(3).toDateTime()), visitor, QString()});
    return Status::success();
}

} // namespace qorid
