/*
 * Loads, checks and stores the timed door modes of CLOCK_DOOR_MODES in the controller database.
 * Times travel as minutes since midnight: typedMinutes parses the typed cells, and the end of the
 * day is 1440, shown as "24:00" and stored through endOfDay(). Grid comparisons and sorting work
 * on those minutes. Before writing, saveRow and add test the candidate row against the whole grid
 * with overlappingDay, then pass the row changes to saveAccessChanges, while remove deletes by
 * IKEY. Each writing method first asks mayControlDoors and stops with its error if that refuses.
 */
#include "access/doormodes.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>

namespace qorid {

namespace {

// 1440. As an end, it stands for midnight at the close of the day, not 00:00 at its start.
constexpr int kMinutesPerDay = 24 * 60;
const QString kEndOfDayText = QStringLiteral("24:00");

// Minutes since midnight of a typed time; an end of 00:00 (or 24:00) is the
// end of the day.
std::optional<int> typedMinutes(const QString &text, bool isEnd)
{
    const QString trimmed = text.trimmed();
    // Only an end may read 24:00. A start of 24:00 fails both formats below and gives nothing.
    if (isEnd && trimmed == kEndOfDayText)
        return kMinutesPerDay;
    // H:mm is tried before H:mm:ss, and seconds are dropped, so "7:30:45" gives 450.
    QTime time = QTime::fromString(trimmed, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(trimmed, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    const int minutes = time.hour() * 60 + time.minute();
    // An end of 0:00 becomes 1440, so 22:00 to 0:00 gives 1320 to 1440 rather than a period
    // running backwards.
    return isEnd && minutes == 0 ? kMinutesPerDay : minutes;
}

QString minutesText(int minutes)
{
    // Any value of 1440 or more prints as "24:00". Smaller values get zero-padded hours, so 450
    // prints "07:30".
    if (minutes >= kMinutesPerDay)
        return kEndOfDayText;
    return QTime(minutes / 60, minutes % 60).toString(QStringLiteral("hh:mm"));
}

QDateTime storedTime(int minutes) { return minutes >= kMinutesPerDay ? endOfDay() : timeOfDay(QTime(minutes / 60, minutes % 60)); }

// The text of a stored DSTART or DEND; empty when it is not a time.
QString storedText(const QVariant &value)
{
    const auto stored = readTimeOfDay(value);
    if (!stored)
        return {};
    // A stored end of day prints as "24:00", which typedMinutes reads back as 1440 only in an end
    // cell.
    return stored->endOfDay ? kEndOfDayText : stored->time.toString(QStringLiteral("hh:mm"));
}

QString typeName(const QVariant &stored)
{
    const int type = stored.toInt();
    // An ITYPE outside the three names gives an empty type, which typeIndex later treats as
    // unknown.
    return type >= 0 && type < doorModeTypeNames().size() ? doorModeTypeNames().at(type) : QString();
}

int dayIndex(const QString &day)
{
    for (int i = 0; i < doorModeWeekDays().size(); ++i) {
        if (sameName(doorModeWeekDays().at(i), day))
            return i;
    }
    // An unknown day gives 7, one past Sunday. It therefore sorts after Sunday in load(), and
    // saveRow detects it with >= size().
    return int(doorModeWeekDays().size());
}

int typeIndex(const QString &type)
{
    for (int i = 0; i < doorModeTypeNames().size(); ++i) {
        if (sameName(doorModeTypeNames().at(i), type))
            return i;
    }
    return -1;
}

bool samePeriodDay(const DoorModeRow &a, const DoorModeRow &b)
{
    // Rows are matched by controller number when both have one. A row whose unitId is 0 falls back
    // to comparing names.
    const bool sameUnit = a.unitId != 0 && b.unitId != 0 ? a.unitId == b.unitId : sameName(a.unitName, b.unitName);
    return sameUnit && sameName(a.weekDay, b.weekDay);
}

Result<std::map<qint64, QString>> controllerNames(const Database &db)
{
    auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO")));
    if (!q)
        return makeError(q.error());
    std::map<qint64, QString> names;
    while (q->next())
        names[q->value(0).toLongLong()] = q->value(1).toString();
    return names;
}

} // namespace

const QStringList &doorModeTypeNames()
{
    static const QStringList names{QStringLiteral("Normal"), QStringLiteral("Force Open"), QStringLiteral("Force Closed")};
    return names;
}

const QStringList &doorModeWeekDays()
{
    static const QStringList days{QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                  QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    return days;
}

std::optional<QString> checkNewDoorMode(const NewDoorMode &mode)
{
    // An end of 00:00 is midnight at the end of the day, so 22:00 to 00:00
    // is a valid period; a period of no length is not.
    const int start = mode.start.hour() * 60 + mode.start.minute();
    const int end = mode.end == QTime(0, 0) ? kMinutesPerDay : mode.end.hour() * 60 + mode.end.minute();
    // Seconds are ignored, so a start of 09:00:30 and an end of 09:00:50 are both 540 and fail
    // here. The checks run in order, so only the first failing message is returned.
    if (end <= start)
        return kStartAfterEnd;
    if (!mode.controller)
        return kNoClock;
    if (typeIndex(mode.type) < 0)
        return kNoType;
    return std::nullopt;
}

QString overlapMessage(const QString &weekDay)
{
    return QStringLiteral("There is an overlap on ") + weekDay + QStringLiteral(". No entry for that day will be saved.");
}

std::optional<QString> overlappingDay(const std::vector<DoorModeRow> &grid, size_t index)
{
    const DoorModeRow &row = grid.at(index);
    const auto start = typedMinutes(row.start, false);
    const auto end = typedMinutes(row.end, true);
    // If this row's own times cannot be read, nothing is compared. Other rows with unreadable
    // times are skipped below.
    if (!start || !end)
        return std::nullopt;
    // Every other row of the same unit and day is compared, and the first conflict returns this
    // row's own day.
    for (size_t other = 0; other < grid.size(); ++other) {
        if (other == index || !samePeriodDay(grid[other], row))
            continue;
        const auto otherStart = typedMinutes(grid[other].start, false);
        const auto otherEnd = typedMinutes(grid[other].end, true);
        // Two periods conflict when they share a minute, including the case
        // of one lying wholly inside the other.
        if (otherStart && otherEnd && periodsOverlap(*start, *end, *otherStart, *otherEnd))
            return row.weekDay;
    }
    return std::nullopt;
}

Result<std::vector<DoorModeRow>> DoorModes::load() const
{
    const Database &db = controllerDatabase(m_context);
    // Names are read first so each mode can show its controller's name. A failed name query fails
    // the whole load.
    const auto names = controllerNames(db);
    if (!names)
        return makeError(names.error());
    auto q = db.query(doorModesQuery().select);
    if (!q)
        return makeError(q.error());
    std::vector<DoorModeRow> rows;
    while (q->next()) {
        const QSqlRecord record = q->record();
        DoorModeRow row;
        row.unitId = record.value(QStringLiteral("ICLOCKID")).toLongLong();
        const auto name = names->find(row.unitId);
        // A mode of a controller that is gone still shows, under its number.
        row.unitName = name != names->end() ? name->second : QString::number(row.unitId);
        row.key = record.value(QStringLiteral("IKEY")).toLongLong();
        row.start = storedText(record.value(QStringLiteral("DSTART")));
        row.end = storedText(record.value(QStringLiteral("DEND")));
        row.weekDay = record.value(QStringLiteral("ADAYOFWEEK")).toString();
        row.type = typeName(record.value(QStringLiteral("ITYPE")));
        rows.push_back(std::move(row));
    }
    // Sorts by name ignoring case, then by day from Monday with unknown days last, then by start
    // minutes, reading an unreadable start as 0. stable_sort keeps the query's order among equal
    // keys.
    std::stable_sort(rows.begin(), rows.end(), [](const DoorModeRow &a, const DoorModeRow &b) {
        const int byName = QString::compare(a.unitName, b.unitName, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        if (dayIndex(a.weekDay) != dayIndex(b.weekDay))
            return dayIndex(a.weekDay) < dayIndex(b.weekDay);
        return typedMinutes(a.start, false).value_or(0) < typedMinutes(b.start, false).value_or(0);
    });
    return rows;
}

Result<std::vector<DoorController>> DoorModes::controllers() const
{
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO order by NAME, NUMBER")));
    if (!q)
        return makeError(q.error());
    std::vector<DoorController> list;
    while (q->next())
        list.push_back({q->value(0).toLongLong(), q->value(1).toString()});
    return list;
}

Result<RowSave> DoorModes::saveRow(const std::vector<DoorModeRow> &grid, size_t index) const
{
    // Permission is checked first, so a refused user gets an error even for a row with no unit
    // name.
    if (Status allowed = mayControlDoors(m_context); !allowed)
        return makeError(allowed.error());
    RowSave result{RowSaveOutcome::Ignored, {}, grid.at(index)};
    // A row with no unit name comes back untouched as Ignored, without any query.
    if (result.row.unitName.isEmpty())
        return result;
    // The row is read again by IKEY so the change applies to the current stored record. A missing
    // row is an error, not Ignored.
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select * from CLOCK_DOOR_MODES where IKEY = ?"), {result.row.key}));
    if (!q)
        return makeError(q.error());
    if (!q->next())
        return makeError(QStringLiteral("The door mode of %1 on %2 no longer exists: another workstation has deleted it.")
                             .arg(result.row.unitName, result.row.weekDay));
    const QSqlRecord stored = q->record();
    // Finishing the query closes the read before saveAccessChanges writes.
    q->finish();

    // A time that cannot be read keeps the stored value, and the cell shows it.
    DoorModeRow &row = result.row;
    // Each time falls back from the typed text to the stored value, then to 00:00 for a start or
    // the end of the day for an end. For example, a typed start "9:7x" over a stored 08:15 becomes
    // 495, and the cell reads "08:15".
    const auto start = typedMinutes(row.start, false).value_or(typedMinutes(storedText(stored.value(QStringLiteral("DSTART"))), false).value_or(0));
    const auto end =
        typedMinutes(row.end, true).value_or(typedMinutes(storedText(stored.value(QStringLiteral("DEND"))), true).value_or(kMinutesPerDay));
    row.start = minutesText(start);
    row.end = minutesText(end);
    // An unknown day or type is replaced by the stored one.
    if (dayIndex(row.weekDay) >= doorModeWeekDays().size())
        row.weekDay = stored.value(QStringLiteral("ADAYOFWEEK")).toString();
    if (typeIndex(row.type) < 0)
        row.type = typeName(stored.value(QStringLiteral("ITYPE")));

    // The overlap test runs on a copy of the grid holding the resolved row, so it sees the times
    // that would be written rather than the typed text.
    std::vector<DoorModeRow> resolved = grid;
    resolved[index] = row;
    if (const auto day = overlappingDay(resolved, index)) {
        // On an overlap nothing is written, but the resolved row is still returned.
        result.outcome = RowSaveOutcome::Overlap;
        result.message = overlapMessage(*day);
        return result;
    }
    // The start here is always below 1440, because a stored "24:00" start fails typedMinutes and
    // falls back to 0. An unknown type is written as ITYPE 0.
    const FieldValues values{{QStringLiteral("DSTART"), timeOfDay(QTime(start / 60, start % 60))},
                             {QStringLiteral("DEND"), storedTime(end)},
                             {QStringLiteral("ADAYOFWEEK"), row.weekDay},
                             {QStringLiteral("ITYPE"), std::max(0, typeIndex(row.type))}};
    if (Status saved = saveAccessChanges(m_context, doorModesQuery(), {modifyRow(doorModesQuery(), stored, values)}); !saved)
        return makeError(saved.error());
    result.outcome = RowSaveOutcome::Saved;
    return result;
}

Result<AddedDoorModes> DoorModes::add(const NewDoorMode &mode, const std::vector<DoorModeRow> &grid) const
{
    if (Status allowed = mayControlDoors(m_context); !allowed)
        return makeError(allowed.error());
    const auto list = controllers();
    if (!list)
        return makeError(list.error());
    // A controller number not in the list keeps its digits as the name.
    QString unitName = QString::number(*mode.controller);
    for (const DoorController &controller : *list) {
        if (controller.number == *mode.controller)
            unitName = controller.name;
    }
    // mode.controller and a known type are used below without checks: the first is dereferenced,
    // and typeIndex(mode.type) indexes the list.
    const int start = mode.start.hour() * 60 + mode.start.minute();
    const int end = mode.end == QTime(0, 0) ? kMinutesPerDay : mode.end.hour() * 60 + mode.end.minute();

    AddedDoorModes added;
    std::vector<DoorModeRow> candidate = grid;
    std::vector<RowChange> changes;
    // Each day is tested against a grid that grows with the rows already accepted, so a day ticked
    // twice conflicts with its own earlier row.
    for (const QString &day : mode.days) {
        DoorModeRow row{unitName, *mode.controller, 0, minutesText(start), minutesText(end), day, doorModeTypeNames().at(typeIndex(mode.type))};
        candidate.push_back(row);
        if (overlappingDay(candidate, candidate.size() - 1)) {
            candidate.pop_back();
            added.overlaps << overlapMessage(day);
            continue;
        }
        // A key is drawn from iUnique only for a row that passes the overlap test. If drawing
        // fails, nothing is saved.
        const auto key = m_context.records().nextNumber(QStringLiteral("iUnique"));
        if (!key)
            return makeError(key.error());
        row.key = *key;
        // The candidate's copy also gets the key, so later days compare against the final row.
        candidate.back() = row;
        changes.push_back(insertRow(doorModesQuery(),
                                    {{QStringLiteral("ICLOCKID"), row.unitId},
                                     {QStringLiteral("IKEY"), row.key},
                                     {QStringLiteral("DSTART"), timeOfDay(QTime(start / 60, start % 60))},
                                     {QStringLiteral("DEND"), storedTime(end)},
                                     {QStringLiteral("ADAYOFWEEK"), row.weekDay},
                                     {QStringLiteral("ITYPE"), typeIndex(row.type)}}));
        added.rows.push_back(row);
    }
    // All inserts go in one saveAccessChanges call. When every day overlaps, an empty change list
    // is still passed.
    if (Status saved = saveAccessChanges(m_context, doorModesQuery(), std::move(changes)); !saved)
        return makeError(saved.error());
    return added;
}

Status DoorModes::remove(qint64 key) const
{
    if (Status allowed = mayControlDoors(m_context); !allowed)
        return allowed;
    auto q = controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select * from CLOCK_DOOR_MODES where IKEY = ?"), {key}));
    if (!q)
        return makeError(q.error());
    // Every row with this IKEY is gathered and handed to deleteRows, so a key with no row gives an
    // empty list.
    std::vector<QSqlRecord> rows;
    while (q->next())
        rows.push_back(q->record());
    q->finish();
    return saveAccessChanges(m_context, doorModesQuery(), deleteRows(doorModesQuery(), rows));
}

} // namespace qorid
