/*
 * Builds the access-control reports as tables of text cells with column titles and widths, plus
 * the helpers that size, head and count them and the settings stored in the global INI file. Each
 * report reads what it needs: names from T_HRLNK in the system database, people from master in the
 * card-holder database, and events, rights and unit names from the production database. It joins
 * these in memory through maps keyed by staff number or unit. The two dated reports first store
 * their date as the process date, and the per-person reports restart the progress sink with the
 * number of people and step it once per person.
 */
#include "access/accessreports.h"

#include "access/accesscompiler.h"
#include "access/accessexplain.h"
#include "platform/db/database.h"
#include "platform/inifile.h"
#include "platform/textflag.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace qorid {

// Maps the ACCESS_USER and TIME_USER flags of a rights row to the Type column; any other pair,
// such as 0 and 0, gives an empty string.
QString accessTypeText(int accessUser, int timeUser)
{
    if (accessUser == 0 && timeUser == 1)
        return QStringLiteral("Time Only");
    if (accessUser == 1 && timeUser == 1)
        return QStringLiteral("Access & Time Only");
    if (accessUser == 1 && timeUser == 0)
        return QStringLiteral("Access Only");
    return {};
}

namespace {

// Event flags are compared with upper() of the column, so "true" and "True" match this value as
// well.
const QString kTrue = QStringLiteral("TRUE");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

struct Name {
    QString forenames;
    QString surname;
};

// T_HRLNK by staff number (exact).
Result<std::map<QString, Name>> readNames(const Database &system)
{
    // Keyed by the staff number exactly as stored; emplace keeps the first row when a staff number
    // repeats, so later rows for it are ignored.
    auto q = system.query(SqlQuery(QStringLiteral("select STAFFNO, AFORENAMES, ASURNAME from T_HRLNK")));
    if (!q)
        return makeError(q.error());
    std::map<QString, Name> names;
    while (q->next())
        names.emplace(q->value(0).toString(), Name{q->value(1).toString(), q->value(2).toString()});
    return names;
}

// Unit names by (number, reader side), with the first side of each number
// for events whose side is not found.
struct UnitNames {
    // Emplace keeps the first name for a key, so for byNumber the first side added for a number
    // wins; names added by a later call for an existing number do not overwrite it.
    std::map<std::pair<int, int>, QString> bySide;
    std::map<int, QString> byNumber;

    void add(int number, int side, const QString &name)
    {
        bySide.emplace(std::pair{number, side}, name);
        byNumber.emplace(number, name);
    }
    // Falls back to any name of the number when the exact side is missing, and gives an empty
    // string when the number is unknown; an empty unit name can later make a row be dropped.
    QString find(int number, int side) const
    {
        if (const auto s = bySide.find({number, side}); s != bySide.end())
            return s->second;
        const auto n = byNumber.find(number);
        return n == byNumber.end() ? QString() : n->second;
    }
};

// The statement must return name, number and side in that column order; a failing query stops the
// caller's report with its error.
Status addUnitNames(const Database &db, const SqlQuery &statement, UnitNames &names)
{
    auto q = db.query(statement);
    if (!q)
        return makeError(q.error());
    while (q->next())
        names.add(q->value(1).toInt(), q->value(2).toInt(), q->value(0).toString());
    return Status::success();
}

// Ordered by ICLOCKID so the first side of a clock number is the one byNumber keeps; the
// fingerprint and terminal statements give side 0 for every unit.
const SqlQuery kSideNames(QStringLiteral("select ACCESS_SIDE_NAME, CLOCK_NUMBER, READER_SIDE from INSTALLED_CLOCKS order by ICLOCKID"));
const SqlQuery kFingerprintNames(QStringLiteral("select ANAME, CLOCKID, 0 from ANVIZUNITS order by CLOCKID"));
const SqlQuery kTerminalNames(QStringLiteral("select ANAME, CLOCKID, 0 from BIOUNITS order by CLOCKID"));

// Turns a stored reader side into a number, treating anything that is not a whole number as side
// 0: " 2 " gives 2, while "A" or null gives 0.
int sideNumber(const QVariant &value)
{
    bool ok = false;
    const int side = value.toString().trimmed().toInt(&ok);
    return ok ? side : 0;
}

QString yesNo(const QVariant &flag) { return readFlag(flag) ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Only the date part of DACCESS is used, and the time is appended as stored, so the cell reads as
// the date, a space and ATIME.
QString accessedAt(const QVariant &date, const QVariant &time)
{
    return date.toDateTime().date().toString(kDateFormat) + QLatin1Char(' ') + time.toString();
}

// Erases a row when any listed column is empty; QStringList::value gives an empty string past the
// end, so a row too short to hold a column is dropped as well.
void dropRowsWithout(std::vector<QStringList> &rows, std::initializer_list<int> columns)
{
    std::erase_if(rows,
                  [&](const QStringList &row) { return std::any_of(columns.begin(), columns.end(), [&](int c) { return row.value(c).isEmpty(); }); });
}

struct Person {
    QString staffNo;
    QString forenames;
    QString surname;
    QString department;
    QString division;
    QDateTime left;

    // A person with no leaving date is never a leaver, and one whose leaving date is still ahead
    // of now is not one yet.
    bool isLeaver(const QDateTime &now) const { return left.isValid() && left < now; }
};

// Rows come ordered by staff number, and the per-person reports keep that order while they step
// the progress sink.
Result<std::vector<Person>> readPeople(const Database &cardHolders)
{
    auto q = cardHolders.query(
        SqlQuery(QStringLiteral("select staffno, forenames, surname, department, division, dateofleaving from master order by staffno")));
    if (!q)
        return makeError(q.error());
    std::vector<Person> people;
    while (q->next())
        people.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(), q->value(4).toString(),
                          q->value(5).isNull() ? QDateTime() : q->value(5).toDateTime()});
    return people;
}

// The template of each staff number's first card (staff number compared
// without case).
Result<std::map<QString, QString>> readFirstCardTemplates(const Database &prod)
{
    // Emplace keeps only the first row returned for each upper-cased staff number, so a staff
    // number with several cards is judged by that one card.
    auto q = prod.query(SqlQuery(QStringLiteral("select STAFFNO, AACCGROUP, EMP_NUM from CONTROLLER_EMP_INFO")));
    if (!q)
        return makeError(q.error());
    std::map<QString, QString> templates;
    while (q->next())
        templates.emplace(q->value(0).toString().toUpper(), q->value(1).toString());
    return templates;
}

// A template counts as active unless it is blank or reads "NO ACCESS" in any case, with
// surrounding spaces ignored.
bool isActiveTemplate(const QString &name)
{
    return !name.trimmed().isEmpty() && name.trimmed().compare(QLatin1String("NO ACCESS"), Qt::CaseInsensitive) != 0;
}

void stepPerson(ProgressSink &progress, const Person &person)
{
    progress.setLabel(QStringLiteral("Processing Employee : ") + person.staffNo);
    progress.step();
}

void startPeople(ProgressSink &progress, std::size_t count)
{
    progress.setCaption(QStringLiteral("Assembling List"));
    progress.restart(qint64(count));
}

// The first five columns shared by the per-person reports; personCells fills them in this same
// order.
std::vector<ReportColumn> personColumns()
{
    return {{QStringLiteral("Emp. Num."), 70},
            {QStringLiteral("Forenames"), 120},
            {QStringLiteral("Surname"), 120},
            {QStringLiteral("Department"), 100},
            {QStringLiteral("Division"), 100}};
}

QStringList personCells(const Person &p) { return {p.staffNo, p.forenames, p.surname, p.department, p.division}; }

// Staff numbers are compared as text, so "10" sorts before "9"; the sort is stable, so equal
// numbers keep their order.
void sortRows(std::vector<QStringList> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a.value(0) < b.value(0); });
}

// Midnight at the start of the day, used as the bound for DACCESS comparisons.
QVariant startOf(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

// "(?,?,?)" for `count` bound values.
QString placeholders(std::size_t count)
{
    // A count of 3 gives "(?,?,?)" and a count of 0 gives "()".
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

// The INI file is moved in and kept for the process date and the report unit choices.
AccessReports::AccessReports(const Database &globalProd, const Database &cardHolders, const Database &system, IniFile globalIni)
    : m_prod(globalProd), m_cardHolders(cardHolders), m_system(system), m_globalIni(std::move(globalIni))
{
}

Result<ReportTable> AccessReports::recentAccesses(const ConsoleNodeRecord &scope, int maxRows, bool failedOnly) const
{
    ReportTable table;
    table.columns = {{QStringLiteral("Emp. Num."), 70},     {QStringLiteral("Forenames"), 120},   {QStringLiteral("Surname"), 120},
                     {QStringLiteral("Unit Name"), 100},    {QStringLiteral("Accessed At"), 100}, {QStringLiteral("Allowed Access"), 100},
                     {QStringLiteral("Time Recorded"), 100}};
    // Names are read first, so a failing name query stops the report before any event is read.
    const auto names = readNames(m_system);
    if (!names)
        return makeError(names.error());
    UnitNames units;
    // Reader-side names apply to all units or a standard unit; only for these is the event's side
    // used when looking up the unit name.
    const bool standard = scope.allUnits() || scope.kind == UnitKind::Standard;
    if (standard) {
        if (Status s = addUnitNames(m_prod, kSideNames, units); !s)
            return makeError(s.error());
    }
    // Fingerprint names are added when all units are shown and not only failed events, or when the
    // scope is a fingerprint unit; when all units are shown, side names are added first and win
    // for a shared number.
    if ((scope.allUnits() && !failedOnly) || scope.kind == UnitKind::Fingerprint) {
        if (Status s = addUnitNames(m_prod, kFingerprintNames, units); !s)
            return makeError(s.error());
    }
    if (!scope.allUnits() && scope.kind == UnitKind::Terminal) {
        if (Status s = addUnitNames(m_prod, kTerminalNames, units); !s)
            return makeError(s.error());
    }

    // Conditions and bound values are appended in step, so the values match the "?" marks in the
    // order the conditions are joined.
    QStringList conditions;
    QVariantList values;
    if (failedOnly) {
        conditions << QStringLiteral("upper(LACCESSGRANTED) = ?");
        values << QStringLiteral("FALSE");
    }
    if (!scope.allUnits()) {
        conditions << QStringLiteral("ICLOCKNO = ?");
        values << scope.unitNumber;
        if (scope.kind == UnitKind::Standard) {
            conditions << QStringLiteral("READER_SIDE_RIGHTS = ?");
            values << QString::number(scope.readerSide);
        }
    }
    QString text = QStringLiteral("select STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DACCESS, ATIME, LACCESSGRANTED, LCLOCKIN from EMPACC");
    if (!conditions.isEmpty())
        text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    text += QStringLiteral(" order by DACCESS desc, TACCESS desc");
    auto q = m_prod.query(SqlQuery(text, values));
    if (!q)
        return makeError(q.error());
    // The row limit counts rows before the filter below, so the table can hold fewer than maxRows
    // rows once rows without a forename or unit name are removed.
    while (int(table.rows.size()) < maxRows && q->next()) {
        const QString staffNo = q->value(0).toString();
        const auto name = names->find(staffNo);
        const int unit = q->value(1).toInt();
        // Outside the standard case every event is looked up with side 0, which for fingerprint
        // and terminal names is the side they were stored with.
        const QString unitName = standard ? units.find(unit, sideNumber(q->value(2))) : units.find(unit, 0);
        table.rows.push_back({staffNo, name == names->end() ? QString() : name->second.forenames,
                              name == names->end() ? QString() : name->second.surname, unitName, accessedAt(q->value(3), q->value(4)),
                              yesNo(q->value(5)), yesNo(q->value(6))});
    }
    // Removes rows whose staff number has no forenames in T_HRLNK or whose unit has no known name.
    dropRowsWithout(table.rows, {1, 3});
    return table;
}

Result<ReportTable> AccessReports::peopleWithAccess(const ConsoleNodeRecord &scope) const
{
    ReportTable table;
    table.recordCountShown = false;
    table.columns = {{QStringLiteral("Emp. Num."), 70},
                     {QStringLiteral("Forenames"), 120},
                     {QStringLiteral("Surname"), 120},
                     {QStringLiteral("Unit Name"), 100},
                     {QStringLiteral("Type"), 100}};
    const auto names = readNames(m_system);
    if (!names)
        return makeError(names.error());
    // An unknown staff number gives empty names, which makes the row be dropped at the end.
    const auto nameOf = [&](const QString &staffNo) {
        const auto n = names->find(staffNo);
        return n == names->end() ? Name{} : n->second;
    };

    // For a single standard unit two statements run: one for rows of its reader side and one for
    // rows with side "0", so the result lists the side's rows first, then the unit-wide ones.
    const bool standardScope = scope.allUnits() || scope.kind == UnitKind::Standard;
    if (standardScope) {
        UnitNames sides;
        if (Status s = addUnitNames(m_prod, kSideNames, sides); !s)
            return makeError(s.error());
        // Controller names serve rows with side 0 or with a side that has no name; with all units
        // shown, fingerprint names are added here too for numbers that are not controllers.
        UnitNames controllers;
        if (Status s = addUnitNames(m_prod, SqlQuery(QStringLiteral("select NAME, NUMBER, 0 from CONTROLLER_INFO")), controllers); !s)
            return makeError(s.error());
        if (scope.allUnits()) {
            if (Status s = addUnitNames(m_prod, kFingerprintNames, controllers); !s)
                return makeError(s.error());
        }
        const QString base = QStringLiteral("select CONTROLLER_EMP_INFO.STAFFNO, CONTROLLER_EMP_ACCESS_INFO.CONTROLLER_NUM, "
                                            "CONTROLLER_EMP_ACCESS_INFO.READER_SIDE_RIGHTS, CONTROLLER_EMP_ACCESS_INFO.ACCESS_USER, "
                                            "CONTROLLER_EMP_ACCESS_INFO.TIME_USER from CONTROLLER_EMP_ACCESS_INFO, CONTROLLER_EMP_INFO "
                                            "where CONTROLLER_EMP_ACCESS_INFO.EMP_NUM = CONTROLLER_EMP_INFO.EMP_NUM");
        std::vector<SqlQuery> statements;
        if (scope.allUnits()) {
            statements.push_back(SqlQuery(base + QStringLiteral(" order by CONTROLLER_EMP_INFO.STAFFNO")));
        } else {
            const QString unit = QStringLiteral(" and CONTROLLER_NUM = ? and READER_SIDE_RIGHTS = ? order by CONTROLLER_EMP_INFO.STAFFNO");
            statements.push_back(SqlQuery(base + unit, {scope.unitNumber, QString::number(scope.readerSide)}));
            statements.push_back(SqlQuery(base + unit, {scope.unitNumber, QStringLiteral("0")}));
        }
        for (const SqlQuery &statement : statements) {
            auto q = m_prod.query(statement);
            if (!q)
                return makeError(q.error());
            while (q->next()) {
                const Name name = nameOf(q->value(0).toString());
                const int unit = q->value(1).toInt();
                const int side = sideNumber(q->value(2));
                // Side 0 never takes a reader-side name, so unit-wide rights show the controller's
                // name rather than one side's name.
                QString unitName = side == 0 ? QString() : sides.bySide.count({unit, side}) ? sides.bySide.at({unit, side}) : QString();
                if (unitName.isEmpty())
                    unitName = controllers.find(unit, 0);
                table.rows.push_back(
                    {q->value(0).toString(), name.forenames, name.surname, unitName, accessTypeText(q->value(3).toInt(), q->value(4).toInt())});
            }
        }
    }
    // Fingerprint or terminal rights are read from their own security table; with all units shown
    // the fingerprint table is read, and the Type column shows the stored ASECURITY text.
    if (scope.allUnits() || scope.kind != UnitKind::Standard) {
        const bool terminal = !scope.allUnits() && scope.kind == UnitKind::Terminal;
        UnitNames units;
        if (Status s = addUnitNames(m_prod, terminal ? kTerminalNames : kFingerprintNames, units); !s)
            return makeError(s.error());
        QString text = terminal ? QStringLiteral("select STAFFNO, CLOCKID, ASECURITY from BIOSEC where upper(ASECURITY) <> ?")
                                : QStringLiteral("select STAFFNO, CLOCKID, ASECURITY from FPANZSEC where upper(ASECURITY) <> ?");
        QVariantList values{QStringLiteral("NO ACCESS")};
        if (!scope.allUnits()) {
            text += QStringLiteral(" and CLOCKID = ?");
            values << scope.unitNumber;
        }
        auto q = m_prod.query(SqlQuery(text + QStringLiteral(" order by STAFFNO"), values));
        if (!q)
            return makeError(q.error());
        while (q->next()) {
            const Name name = nameOf(q->value(0).toString());
            table.rows.push_back({q->value(0).toString(), name.forenames, name.surname, units.find(q->value(1).toInt(), 0), q->value(2).toString()});
        }
    }
    // Rows from both sources are filtered once, dropping staff numbers without forenames; the rows
    // are not sorted again, so the standard rows stay ahead of the others.
    dropRowsWithout(table.rows, {1});
    return table;
}

Result<ReportTable> AccessReports::currentLocations(ProgressSink &progress, const QDate &today) const
{
    ReportTable table;
    table.recordCountShown = false;
    table.columns = personColumns();
    // The event columns follow the five person columns and come before Status, matching how each
    // row is put together below.
    for (const char *title : {"Unit Name", "Accessed At", "Allowed Access", "Time Recorded"})
        table.columns.push_back({QString::fromUtf8(title), 100});
    table.columns.push_back({QStringLiteral("Status"), 100});
    const auto people = readPeople(m_cardHolders);
    if (!people)
        return makeError(people.error());
    std::map<QString, QString> locations;
    {
        // Ordered by AIN with emplace keeping the first row, so each staff number's location is
        // taken from its first tempIn row in that order.
        auto q = m_cardHolders.query(SqlQuery(QStringLiteral("select STAFFNO, ALOCATION from tempIn order by AIN")));
        if (!q)
            return makeError(q.error());
        while (q->next())
            locations.emplace(q->value(0).toString(), q->value(1).toString());
    }
    UnitNames units;
    if (Status s = addUnitNames(m_prod, kSideNames, units); !s)
        return makeError(s.error());
    // Only granted accesses or clock-ins from the last 14 days count; reportHeading shows the same
    // 14-day period.
    const QVariant since = startOf(today.addDays(-14));
    auto q =
        m_prod.query(SqlQuery(QStringLiteral("select STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DACCESS, ATIME, LACCESSGRANTED, LCLOCKIN from EMPACC "
                                             "where (upper(LACCESSGRANTED) = ? and DACCESS > ?) or (upper(LCLOCKIN) = ? and DACCESS > ?) "
                                             "order by STAFFNO, DACCESS desc, TACCESS desc"),
                              {kTrue, since, kTrue, since}));
    if (!q)
        return makeError(q.error());
    // The query orders each staff number's events newest first, so the first one kept is the
    // latest.
    std::map<QString, QStringList> latest; // the first event of each staff number
    while (q->next()) {
        const QString staffNo = q->value(0).toString();
        if (!latest.count(staffNo))
            latest.emplace(staffNo,
                           QStringList{units.find(q->value(1).toInt(), sideNumber(q->value(2))), accessedAt(q->value(3), q->value(4)),
                                       yesNo(q->value(5)), yesNo(q->value(6))});
    }
    startPeople(progress, people->size());
    const QDateTime now = QDateTime::currentDateTime();
    for (const Person &person : *people) {
        stepPerson(progress, person);
        const auto event = latest.find(person.staffNo);
        // Leavers and people with no counted event in the window are left out, but the progress
        // sink is still stepped for them.
        if (person.isLeaver(now) || event == latest.end())
            continue;
        QStringList row = personCells(person) + event->second;
        const auto location = locations.find(person.staffNo);
        // Status is "Out" when the location reads OUT in any case, "In" for any other location
        // text, and empty when the person has no tempIn row.
        row << (location == locations.end()                                                              ? QString()
                    : location->second.trimmed().compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Out")
                                                                                                         : QStringLiteral("In"));
        table.rows.push_back(row);
    }
    sortRows(table.rows);
    return table;
}

Result<ReportTable> AccessReports::activeAccess(ProgressSink &progress) const
{
    ReportTable table;
    table.recordCountShown = false;
    table.columns = personColumns();
    const auto people = readPeople(m_cardHolders);
    if (!people)
        return makeError(people.error());
    const auto templates = readFirstCardTemplates(m_prod);
    if (!templates)
        return makeError(templates.error());
    startPeople(progress, people->size());
    const QDateTime now = QDateTime::currentDateTime();
    for (const Person &person : *people) {
        stepPerson(progress, person);
        // The person's staff number is upper-cased to match how readFirstCardTemplates keyed the
        // cards.
        const auto card = templates->find(person.staffNo.toUpper());
        if (!person.isLeaver(now) && card != templates->end() && isActiveTemplate(card->second))
            table.rows.push_back(personCells(person));
    }
    sortRows(table.rows);
    return table;
}

Result<ReportTable> AccessReports::activeWithoutRecentAccess(const QDate &since, ProgressSink &progress) const
{
    // The date is stored as the process date before anything is read, so it stays stored even if
    // the report then fails.
    if (Status stored = setProcessDate(since); !stored)
        return makeError(stored.error());
    // Reuses the active-access list, which also drives the progress sink; its rows are already
    // sorted by staff number.
    auto active = activeAccess(progress);
    if (!active)
        return active;
    ReportTable table;
    table.recordCountShown = false;
    table.columns = personColumns();
    table.columns.push_back({QStringLiteral("Last Accessed"), 100});
    // Per staff number, the latest counted event date and a 1 when any counted event falls on or
    // after the start of the since day.
    auto q = m_prod.query(SqlQuery(QStringLiteral("select STAFFNO, max(DACCESS), max(case when DACCESS >= ? then 1 else 0 end) from EMPACC "
                                                  "where (upper(LACCESSGRANTED) = ? or upper(LCLOCKIN) = ?) group by STAFFNO"),
                                   {startOf(since), kTrue, kTrue}));
    if (!q)
        return makeError(q.error());
    std::map<QString, std::pair<QString, bool>> events; // last access, and whether one is recent
    while (q->next())
        events.emplace(q->value(0).toString(), std::pair{q->value(1).toDateTime().date().toString(kDateFormat), q->value(2).toInt() == 1});
    // People with a recent event are skipped; the rest get their last event date, or an empty cell
    // if they have no counted event at all.
    for (QStringList &row : active->rows) {
        const auto event = events.find(row.value(0));
        if (event != events.end() && event->second.second)
            continue;
        row << (event == events.end() ? QString() : event->second.first);
        table.rows.push_back(row);
    }
    return table;
}

Result<ReportTable> AccessReports::clockingsWithoutAccessFirst(const QDate &day, ProgressSink &progress) const
{
    ReportTable table;
    table.recordCountShown = false;
    table.columns = personColumns();
    table.columns.push_back({QStringLiteral("First Clocking"), 250});
    table.columns.push_back({QStringLiteral("Clock Used"), 100});
    // Stored before the units are read, so the day stays stored even when no access units are
    // chosen.
    if (Status stored = setProcessDate(day); !stored)
        return makeError(stored.error());
    const auto choices = reportUnits();
    if (!choices)
        return makeError(choices.error());
    QVariantList accessUnits;
    std::map<int, QString> controllerNames;
    // Access units are the controllers ticked in the INI file; all controllers are kept by number
    // so the clock used can be named.
    for (const ReportUnitChoice &unit : *choices) {
        controllerNames.emplace(unit.number, unit.name);
        if (unit.accessUnit)
            accessUnits << unit.number;
    }
    // With no access unit chosen, the "in" and "not in" lists would be empty, so the report
    // returns only the message.
    if (accessUnits.isEmpty()) {
        table.message = kNoAccessUnits;
        return table;
    }
    // The bound values below follow the "?" order of this text: two TRUE flags, the unit list
    // filling the placeholders, then the start of the day and of the next day.
    const QString events = QStringLiteral("select STAFFNO, ICLOCKNO, DTIMESTAMP from EMPACC where (upper(LACCESSGRANTED) = ? or upper(LCLOCKIN) = ?) "
                                          "and ICLOCKNO %1 %2 and DACCESS >= ? and DACCESS < ? order by STAFFNO, DTIMESTAMP");
    const QVariantList dayValues{startOf(day), startOf(day.addDays(1))};
    const auto run = [&](const QString &in) {
        return m_prod.query(
            SqlQuery(events.arg(in, placeholders(std::size_t(accessUnits.size()))), QVariantList{kTrue, kTrue} + accessUnits + dayValues));
    };
    // Anyone with any counted event at an access unit that day is excluded, whatever its time.
    std::set<QString> withAccess;
    auto access = run(QStringLiteral("in"));
    if (!access)
        return makeError(access.error());
    while (access->next())
        withAccess.insert(access->value(0).toString());
    // Events are ordered by staff number and timestamp, and emplace keeps the first, so this holds
    // each person's earliest clocking at a non-access unit.
    std::map<QString, std::pair<int, QDateTime>> firstOther;
    auto other = run(QStringLiteral("not in"));
    if (!other)
        return makeError(other.error());
    while (other->next())
        firstOther.emplace(other->value(0).toString(), std::pair{other->value(1).toInt(), other->value(2).toDateTime()});
    const auto people = readPeople(m_cardHolders);
    if (!people)
        return makeError(people.error());
    startPeople(progress, people->size());
    for (const Person &person : *people) {
        stepPerson(progress, person);
        const auto clocking = firstOther.find(person.staffNo);
        if (withAccess.count(person.staffNo) || clocking == firstOther.end())
            continue;
        const auto controller = controllerNames.find(clocking->second.first);
        // Because + binds tighter than <<, the text and the timestamp form one First Clocking
        // cell, followed by the controller's name or an empty cell.
        table.rows.push_back(personCells(person) << QStringLiteral("Clocked without access at ")
                                 + clocking->second.second.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                                 << (controller == controllerNames.end() ? QString() : controller->second));
    }
    return table;
}

Result<ReportTable> AccessReports::fullAccessBreakdown(ProgressSink &progress) const
{
    ReportTable table;
    table.recordCountShown = false;
    table.columns = {{QStringLiteral("Card Number"), 80}, {QStringLiteral("Emp. Num."), 70},   {QStringLiteral("Forenames"), 120},
                     {QStringLiteral("Surname"), 120},    {QStringLiteral("Template"), 120},   {QStringLiteral("Unit"), 50},
                     {QStringLiteral("Unit Name"), 120},  {QStringLiteral("Reader Side"), 80}, {QStringLiteral("Day"), 90},
                     {QStringLiteral("Start"), 60},       {QStringLiteral("End"), 60},         {QStringLiteral("PIN"), 50}};
    const auto names = readNames(m_system);
    if (!names)
        return makeError(names.error());
    const auto labels = readUnitLabels(m_prod);
    if (!labels)
        return makeError(labels.error());
    // Cards with an inactive template are left out by the lookup below, so their ACCCTL rows never
    // reach the table.
    std::map<QString, QString> activeCards;
    {
        auto q = m_prod.query(SqlQuery(QStringLiteral("select EMP_NUM, AACCGROUP from CONTROLLER_EMP_INFO")));
        if (!q)
            return makeError(q.error());
        while (q->next()) {
            if (isActiveTemplate(q->value(1).toString()))
                activeCards.emplace(q->value(0).toString(), q->value(1).toString());
        }
    }
    auto q = m_prod.query(SqlQuery(QStringLiteral("select EMP_NUM, STAFFNO, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, TSTART, TEND, LPINREQ "
                                                  "from ACCCTL order by EMP_NUM, IKEY")));
    if (!q)
        return makeError(q.error());
    // The total counts active cards; a card steps the sink once when its first row appears, which
    // holds because the rows are ordered by EMP_NUM, and active cards without ACCCTL rows never
    // step it.
    progress.setCaption(QStringLiteral("Assembling List"));
    progress.restart(qint64(activeCards.size()));
    QString lastCard;
    while (q->next()) {
        const QString card = q->value(0).toString();
        const auto active = activeCards.find(card);
        if (active == activeCards.end())
            continue;
        if (card != lastCard) {
            progress.setLabel(QStringLiteral("Processing Card : ") + card);
            progress.step();
            lastCard = card;
        }
        const QString staffNo = q->value(1).toString();
        const auto name = names->find(staffNo);
        // A unit missing from the labels gives an empty name and single-reader rights text.
        const UnitLabel label = labels->value(q->value(2).toLongLong());
        // A time that cannot be shown gives an empty cell instead of failing the report.
        const auto start = windowTimeText(compilationText(q->value(5)));
        const auto end = windowTimeText(compilationText(q->value(6)));
        table.rows.push_back({card, staffNo, name == names->end() ? QString() : name->second.forenames,
                              name == names->end() ? QString() : name->second.surname, active->second, q->value(2).toString(), label.name,
                              rightsText(q->value(3).toString(), label.multiAccess), q->value(4).toString(), start ? *start : QString(),
                              end ? *end : QString(), readFlag(q->value(7)) ? QStringLiteral("Yes") : QStringLiteral("No")});
    }
    // Each card's windows by unit, side and day of the week (Monday first),
    // then start, rather than in the order they were compiled.
    std::stable_sort(table.rows.begin(), table.rows.end(), [](const QStringList &a, const QStringList &b) {
        // Units compare as numbers and days by weekDayOrder, while card, side and start compare as
        // text.
        return std::tuple(a.value(0), a.value(5).toLongLong(), a.value(7), weekDayOrder(a.value(8)), a.value(9))
            < std::tuple(b.value(0), b.value(5).toLongLong(), b.value(7), weekDayOrder(b.value(8)), b.value(9));
    });
    return table;
}

// ALL gives 0, MONDAY 1 through SUNDAY 7, ignoring case and surrounding spaces; any other text
// gives 8, so unknown days sort after Sunday.
int weekDayOrder(const QString &day)
{
    static const QStringList week{QStringLiteral("ALL"),      QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"),  QStringLiteral("WEDNESDAY"),
                                  QStringLiteral("THURSDAY"), QStringLiteral("FRIDAY"), QStringLiteral("SATURDAY"), QStringLiteral("SUNDAY")};
    const int index = int(week.indexOf(day.trimmed().toUpper()));
    return index < 0 ? int(week.size()) : index;
}

// Takes the windows by value and returns them sorted by unit, rights, day of the week and start,
// keeping the given order for ties.
std::vector<ExplainedWindow> windowsByWeek(std::vector<ExplainedWindow> windows)
{
    std::stable_sort(windows.begin(), windows.end(), [](const ExplainedWindow &a, const ExplainedWindow &b) {
        return std::tuple(a.unit, a.rights, weekDayOrder(a.day), a.start) < std::tuple(b.unit, b.rights, weekDayOrder(b.day), b.start);
    });
    return windows;
}

// Scales each width in proportion to its share of the total, and gives the last column whatever is
// left so the widths add up to available; the product is taken in long long so large widths do not
// overflow.
std::vector<int> fitColumnWidths(const std::vector<int> &natural, int available)
{
    long long total = 0;
    for (const int width : natural)
        total += std::max(width, 0);
    // An empty list, an all-zero total or no space returns the widths unchanged.
    if (total <= 0 || available <= 0)
        return natural;
    std::vector<int> fitted;
    int used = 0;
    for (std::size_t c = 0; c < natural.size(); ++c) {
        // For {70, 120, 120} and 200: the total is 310, 70*200/310 gives 45, 120*200/310 gives 77,
        // and the last column gets 200-122 = 78.
        const int width = c + 1 == natural.size() ? available - used : int(std::max(natural[c], 0) * (long long)available / total);
        fitted.push_back(width);
        used += width;
    }
    return fitted;
}

QString reportHeading(ConsoleFunction function, const QString &reportName, const QString &unitName, const QDate &reportDate,
                      const QDateTime &printedAt)
{
    const QString date = QStringLiteral("dd/MM/yyyy");
    QString period;
    switch (function) {
    case ConsoleFunction::CurrentLocations:
        // The period is measured back from the print date, not from the date the report was run
        // for.
        period = QStringLiteral("%1 to %2").arg(printedAt.date().addDays(-14).toString(date), printedAt.date().toString(date));
        break;
    case ConsoleFunction::ActiveNoRecentAccess: period = QStringLiteral("no access since ") + reportDate.toString(date); break;
    case ConsoleFunction::ClockingsNoAccessFirst: period = QStringLiteral("on ") + reportDate.toString(date); break;
    default: break;
    }
    // Parts are joined with " - ": report name, unit name or "All units", the period when there is
    // one, and the print time.
    QStringList parts{reportName, unitName.isEmpty() ? QStringLiteral("All units") : unitName};
    if (!period.isEmpty())
        parts << period;
    parts << QStringLiteral("printed ") + printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return parts.join(QStringLiteral(" - "));
}

// One row gives "1 row"; zero or several give "%1 rows".
QString rowCountText(std::size_t rows) { return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows); }

QDate AccessReports::processDate() const
{
    // The date is read in the format setProcessDate writes; a missing or unreadable value gives
    // today.
    const QDate stored = QDate::fromString(m_globalIni.readString(QStringLiteral("ReportUnitDate"), QStringLiteral("ProcessDate")), kDateFormat);
    return stored.isValid() ? stored : QDate::currentDate();
}

Status AccessReports::setProcessDate(const QDate &date) const
{
    return m_globalIni.writeString(QStringLiteral("ReportUnitDate"), QStringLiteral("ProcessDate"), date.toString(kDateFormat));
}

Result<std::vector<ReportUnitChoice>> AccessReports::reportUnits() const
{
    auto q = m_prod.query(SqlQuery(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO order by NUMBER")));
    if (!q)
        return makeError(q.error());
    std::vector<ReportUnitChoice> units;
    while (q->next()) {
        const int number = q->value(0).toInt();
        // A controller counts as an access unit only when its number is set true under
        // ReportUnitSelect; a missing key gives false.
        units.push_back({number, q->value(1).toString(), m_globalIni.readBool(QStringLiteral("ReportUnitSelect"), QString::number(number), false)});
    }
    return units;
}

Status AccessReports::setReportUnits(const std::vector<ReportUnitChoice> &units) const
{
    // All choices are written in one edit; controllers absent from the list keep whatever entry
    // they already had.
    return m_globalIni.edit([&](IniDocument &ini) {
        for (const ReportUnitChoice &unit : units)
            ini.writeString(QStringLiteral("ReportUnitSelect"), QString::number(unit.number),
                            unit.accessUnit ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

} // namespace qorid
