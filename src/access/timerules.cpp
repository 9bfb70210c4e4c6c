/*
 * Keeps the time rule logic apart from the dialog. validateRuleLine turns dialog input into a
 * request in minutes, and conflictingLine judges a new line against a rule's stored lines.
 * TimeRules reads AccRule directly and writes it through timeRulesQuery and saveAccessChanges.
 * Every change first checks mayConfigureAccess, and every new line draws its IKEY from the iUnique
 * counter. After each successful insert the rule's number is written to Acctime.ini under the
 * rule's name.
 */
#include "access/timerules.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QSqlQuery>

namespace qorid {

namespace {

const QString kRuleFile = QStringLiteral("Acctime.ini");
const QString kRuleSection = QStringLiteral("Timerule");

// Seconds are dropped, so 09:30:45 gives 570.
int minutesOf(const QTime &time) { return time.hour() * 60 + time.minute(); }

// An unreadable stored time counts as minute 0, and the end-of-day flag maps to 1440, so a line
// ending at midnight compares after every other time.
int storedMinutes(const QVariant &stored)
{
    const auto time = readTimeOfDay(stored);
    if (!time)
        return 0;
    return time->endOfDay ? kEndOfDayMinutes : minutesOf(time->time);
}

// This is the reverse of storedMinutes: 1440 or more is stored as the end of the day, and
// otherwise 1050 becomes 17:30.
QDateTime storedTime(int minutes)
{
    if (minutes >= kEndOfDayMinutes)
        return endOfDay();
    return timeOfDay(QTime(minutes / 60, minutes % 60));
}

} // namespace

Result<RuleLineRequest> validateRuleLine(const LineDialogInput &input)
{
    RuleLineRequest request;
    // Choosing all days gives the single entry ALL, not the seven week days.
    if (input.allDays) {
        request.days = QStringList{kAllDays};
    } else {
        // Days are taken in kWeekDays order rather than the set's order, so lines are created
        // starting with Monday.
        for (const QString &day : kWeekDays) {
            if (input.tickedDays.contains(day))
                request.days << day;
        }
    }
    // The text is shown to the operator exactly as written here.
    if (request.days.isEmpty())
        return makeError(QStringLiteral("You must selected at least one Day"));
    request.allDay = input.allDay;
    if (!input.allDay) {
        if (!input.from.isValid() || !input.to.isValid())
            return makeError(QStringLiteral("The From and To times must be times of day (hh:nn)."));
        // A period ending at 00:00 ends at midnight at the end of the day,
        // stored as 24:00, as the door modes take it.
        const int from = minutesOf(input.from);
        // 18:00 to 00:00 gives 1080 to 1440 and is accepted, while 18:00 to 17:00 gives 1080 to
        // 1020 and is refused; equal times pass.
        const int to = input.to == QTime(0, 0) ? kEndOfDayMinutes : minutesOf(input.to);
        if (to < from)
            return makeError(QStringLiteral("The From time can not be greater than the To time."));
        request.fromMinutes = from;
        request.toMinutes = to;
    }
    request.pinRequired = input.pinRequired;
    return request;
}

// The lines are checked in the order given (key order when they come from lines()), and the first
// match is returned.
std::optional<RuleLine> conflictingLine(const std::vector<RuleLine> &existing, const QString &day, const RuleLineRequest &request)
{
    for (const RuleLine &line : existing) {
        if (!sameName(line.day, day) && !sameName(line.day, kAllDays))
            continue;
        // An all-day request conflicts with any line of its day, just as an all-day stored line
        // does.
        if (line.allDay || request.allDay || periodsOverlap(request.fromMinutes, request.toMinutes, line.startMinutes, line.endMinutes))
            return line;
    }
    return std::nullopt;
}

bool lineConflicts(const std::vector<RuleLine> &existing, const QString &day, const RuleLineRequest &request)
{
    return conflictingLine(existing, day, request).has_value();
}

QString dayText(const QString &day)
{
    if (sameName(day, kAllDays))
        return QStringLiteral("All days");
    const QString trimmed = day.trimmed();
    // "MONDAY" becomes "Monday", and surrounding spaces are dropped first.
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower();
}

QString minutesText(int minutes)
{
    // 545 gives "09:05" and 1440 gives "24:00", because the hours are not wrapped.
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

Result<QStringList> TimeRules::open()
{
    // Every line gets a key before listing, because deleteLine finds a line by rule number plus
    // key.
    if (Status keyed = controllerDatabase(m_context).execute(SqlQuery(QStringLiteral("update accRule set ikey = 1 where ikey is null"))); !keyed)
        return makeError(keyed.error());
    return ruleNames();
}

Result<QStringList> TimeRules::ruleNames() const
{
    // Rule names are listed distinct and sorted by the first (only) column.
    return readTexts(controllerDatabase(m_context), SqlQuery(QStringLiteral("select distinct aruleName  from accRule order by 1")));
}

Result<std::vector<RuleLine>> TimeRules::lines(const QString &ruleName) const
{
    // The column order here matches the field order of RuleLine, which the push_back below relies
    // on.
    auto q =
        controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select IRULENUM, IKEY, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ from accRule "
                                                                    "where upper(aruleName) = upper(?) order by IKEY"),
                                                     {ruleName}));
    if (!q)
        return makeError(q.error());
    std::vector<RuleLine> lines;
    while (q->next()) {
        lines.push_back({q->value(0).toLongLong(), q->value(1).toLongLong(), q->value(2).toString(), readFlag(q->value(3)),
                         storedMinutes(q->value(4)), storedMinutes(q->value(5)), readFlag(q->value(6))});
    }
    return lines;
}

Status TimeRules::createRule(const QString &name, const RuleLineRequest &request)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    // Names are compared with sameName against every stored rule, so the check needs a fresh read
    // of the names.
    const auto names = ruleNames();
    if (!names)
        return makeError(names.error());
    for (const QString &existing : *names) {
        if (sameName(existing, name))
            return makeError(kNameInUse);
    }
    // A new rule always draws a fresh counter number and does not read Acctime.ini.
    const auto number = m_context.records().nextNumber(QStringLiteral("iUnique"));
    if (!number)
        return makeError(number.error());
    return insertLines(name, *number, request.days, request);
}

Result<TimeRules::LinesAdded> TimeRules::addLines(const QString &ruleName, const RuleLineRequest &request)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return makeError(allowed.error());
    const auto existing = lines(ruleName);
    if (!existing)
        return makeError(existing.error());
    LinesAdded result;
    QStringList days;
    // Each day is judged only against the stored lines, not against other days in the same
    // request.
    for (const QString &day : request.days) {
        const auto conflict = conflictingLine(*existing, day, request);
        if (!conflict) {
            days << day;
            continue;
        }
        // This produces messages such as "Monday is left out: it overlaps the line Monday
        // 18:00-24:00.", or "all day" when the stored line covers the whole day.
        const QString period =
            conflict->allDay ? QStringLiteral("all day") : minutesText(conflict->startMinutes) + QLatin1Char('-') + minutesText(conflict->endMinutes);
        result.leftOut << QStringLiteral("%1 is left out: it overlaps the line %2 %3.").arg(dayText(day), dayText(conflict->day), period);
    }
    // When every day is left out, the result is success with added 0 and nothing is written.
    if (days.isEmpty())
        return result;
    const auto number = ruleNumberFor(ruleName, *existing);
    if (!number)
        return makeError(number.error());
    if (Status inserted = insertLines(ruleName, *number, days, request); !inserted)
        return makeError(inserted.error());
    result.added = int(days.size());
    return result;
}

// The rule's own number, so that every line of a rule shares it (templates
// refer to one number): from its lines, else from Acctime.ini, else new.
Result<qint64> TimeRules::ruleNumberFor(const QString &ruleName, const std::vector<RuleLine> &existing)
{
    // Every line of a rule is inserted with one number, so the first line's number stands for all
    // of them.
    if (!existing.empty())
        return existing.front().ruleNumber;
    // A counter number is drawn even when Acctime.ini holds a number for the name; it only serves
    // as the default passed to readInteger.
    const auto fresh = m_context.records().nextNumber(QStringLiteral("iUnique"));
    if (!fresh)
        return makeError(fresh.error());
    return qint64(m_context.settings().globalFile(kRuleFile).readInteger(kRuleSection, ruleName, int(*fresh)));
}

Status TimeRules::insertLines(const QString &ruleName, qint64 ruleNumber, const QStringList &days, const RuleLineRequest &request)
{
    // A counter failure part way returns before anything is saved, because all rows go to one
    // saveAccessChanges call.
    std::vector<RowChange> rows;
    for (const QString &day : days) {
        const auto key = m_context.records().nextNumber(QStringLiteral("iUnique"));
        if (!key)
            return makeError(key.error());
        // All-day lines still store 00:00 and the end of the day, so TSTART and TEND are never
        // left empty.
        rows.push_back(insertRow(timeRulesQuery(),
                                 {{QStringLiteral("ARULENAME"), ruleName},
                                  {QStringLiteral("IRULENUM"), ruleNumber},
                                  {QStringLiteral("ADAYOFWEEK"), day},
                                  {QStringLiteral("LALLDAY"), flagText(request.allDay, FlagSpelling::Upper)},
                                  {QStringLiteral("TSTART"), storedTime(request.allDay ? 0 : request.fromMinutes)},
                                  {QStringLiteral("TEND"), storedTime(request.allDay ? kEndOfDayMinutes : request.toMinutes)},
                                  {QStringLiteral("LPINREQ"), flagText(request.pinRequired, FlagSpelling::Upper)},
                                  {QStringLiteral("IKEY"), *key}}));
    }
    // Rows are built with insertRow on timeRulesQuery, so they are saved against AccRule with its
    // row key of rule number and IKEY.
    if (Status saved = saveAccessChanges(m_context, timeRulesQuery(), std::move(rows)); !saved)
        return saved;
    // The ini entry is written after the save, so if writing it fails the lines are already stored
    // and that error is returned.
    return m_context.settings().globalFile(kRuleFile).writeInteger(kRuleSection, ruleName, int(ruleNumber));
}

Status TimeRules::deleteLine(qint64 ruleNumber, qint64 key)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    // The row is read first so that deleteRow gets the stored record, and a line removed elsewhere
    // produces its own message.
    auto q =
        controllerDatabase(m_context).query(SqlQuery(QStringLiteral("select * from accRule where IRULENUM = ? and IKEY = ?"), {ruleNumber, key}));
    if (!q)
        return makeError(q.error());
    if (!q->next())
        return makeError(QStringLiteral("The rule line was not found: another workstation has changed or removed it"));
    // One statement removes the line, found by rule number and key.
    std::vector<RowChange> rows{deleteRow(timeRulesQuery(), q->record())};
    // finish releases this read before saveAccessChanges runs its own statements.
    q->finish();
    return saveAccessChanges(m_context, timeRulesQuery(), std::move(rows));
}

} // namespace qorid
