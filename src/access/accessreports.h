#pragma once
// The access console's reports: recent accesses, people with access, failed
// entry attempts, current locations, people with active access, active with
// no recent access, clockings with no access first, and the full access
// breakdown. Each returns the grid's columns and rows; the console shows
// them, prints them and exports them.

#include "access/accessexplain.h"
#include "access/consoletree.h"
#include "access/progresssink.h"
#include "platform/inifile.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

class AppContext;
class Database;
class IniFile;

struct ReportColumn {
    QString title;
    int width = 100;
};

struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<QStringList> rows;
    // Whether "Number of Records to Display" applies to this report.
    bool recordCountShown = true;
    // Said to the operator instead of a grid (report 17 without access units).
    QString message;
};

// The access units of report 17: the controllers and whether global.ini
// [ReportUnitSelect] marks each as an access unit ("Set Acc Units").
struct ReportUnitChoice {
    int number = 0;
    QString name;
    bool accessUnit = false;
};

// The place of a day entry in a week that runs Monday to Sunday ("ALL"
// first, anything unknown last), whatever case it is written in.
int weekDayOrder(const QString &day);

// A card's time windows as its Access view lists them: by unit, reader
// side, day of the week (Monday first) and start, not in compiled order.
std::vector<ExplainedWindow> windowsByWeek(std::vector<ExplainedWindow> windows);

// Column widths that fill `available` in the proportions of `natural` (the
// contents' widths): wider columns on a wide page, narrower (elided) ones
// on a narrow page.
std::vector<int> fitColumnWidths(const std::vector<int> &natural, int available);

// The heading of a printed report: its name, the unit it covers (all units
// when `unitName` is empty), the period it looks at, and when it was printed.
QString reportHeading(ConsoleFunction function, const QString &reportName, const QString &unitName, const QDate &reportDate,
                      const QDateTime &printedAt);
// "1 row", "12 rows".
QString rowCountText(std::size_t rows);

inline const QString kNoAccessUnits = QStringLiteral("You need to set up which units are the Access ones first");

class AccessReports {
public:
    AccessReports(const Database &globalProd, const Database &cardHolders, const Database &system, IniFile globalIni);

    // Reports 0 and 2 for a unit, or all units when scope.allUnits(); at most
    // maxRows events are read, then rows of people or units not found go.
    Result<ReportTable> recentAccesses(const ConsoleNodeRecord &scope, int maxRows, bool failedOnly) const;
    // Report 1.
    Result<ReportTable> peopleWithAccess(const ConsoleNodeRecord &scope) const;
    // Report 3: the latest event of the last 14 days of everyone who has not
    // left, with In or Out from tempIn.
    Result<ReportTable> currentLocations(ProgressSink &progress, const QDate &today = QDate::currentDate()) const;
    // Report 15.
    Result<ReportTable> activeAccess(ProgressSink &progress) const;
    // Report 16: active card-holders without an access or clocking since `since`.
    Result<ReportTable> activeWithoutRecentAccess(const QDate &since, ProgressSink &progress) const;
    // Report 17: card-holders whose first clocking on `day` was not at an access unit.
    Result<ReportTable> clockingsWithoutAccessFirst(const QDate &day, ProgressSink &progress) const;
    // Every active card with the units and time windows it opens, from the
    // compiled tables (CLKEMP, ACCCTL).
    Result<ReportTable> fullAccessBreakdown(ProgressSink &progress) const;

    // global.ini [ReportUnitDate] ProcessDate (default today).
    QDate processDate() const;
    Status setProcessDate(const QDate &date) const;
    Result<std::vector<ReportUnitChoice>> reportUnits() const;
    Status setReportUnits(const std::vector<ReportUnitChoice> &units) const;

private:
    const Database &m_prod;
    const Database &m_cardHolders;
    const Database &m_system;
    IniFile m_globalIni;
};

// The Type text of report 1 from ACCESS_USER and TIME_USER.
QString accessTypeText(int accessUser, int timeUser);

} // namespace qorid
