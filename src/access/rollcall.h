#pragma once
// The emergency roll-call: who is in the building, worked out from each
// card-holder's last entry and last exit among the recent clockings of the
// controllers (EMPACC) and the card presentations (CONTROLLER_LOGIN_INFO).
// Units count as entries or exits by the In/Out type given to them in
// EmergencyAccess.ini (global system directory): section = unit ID,
// key = reader side, value "In", "Out" or empty.

#include "platform/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace qorid {

class AppContext;
class Settings;

// The report's settings in EmergencyAccess.ini.
struct RollCallSettings {
    bool groupByFirst = true;                        // [Printer] Group
    bool groupByBoth = true;                         // [Printer] Both
    bool printDateTime = true;                       // [Printer] PrintDateTime
    bool defaultReport = true;                       // [Printer] DefaultEmerReport
    int minuteLimit = 720;                           // [Printer] Hours: clockings older are ignored; 0 = no limit
    bool securityUnits = false;                      // [Printer] Security
    bool visitors = false;                           // [Printer] Visitor
    QStringList coveringPage;                        // [PrinterBody-Emergency] 0, 1, ...
    QString display1 = QStringLiteral("division");   // [settings] display1
    QString display2 = QStringLiteral("department"); // [settings] display2
    QString sort;                                    // [settings] sort; empty: display1,display2

    static RollCallSettings read(const Settings &settings);
    // The [Printer] keys and the covering page (rewritten as a whole).
    Status write(const Settings &settings) const;
};

inline const QString kInType = QStringLiteral("In");
inline const QString kOutType = QStringLiteral("Out");

// One row of "Units and Settings".
struct RollCallUnit {
    QString name;
    QString id;   // unit number as text
    QString side; // reader side as text
    QString type; // "In", "Out" or empty

    bool operator==(const RollCallUnit &) const = default;
};

// One row of "Clockings".
struct RollCallClocking {
    QString staffNo;
    QDateTime at;
    QString clockId;
    QString side;
    QString type;
    QString location;
};

// One row of "In/Out Report".
struct PresenceRow {
    QString staffNo;
    QString forenames;
    QString surname;
    QString display1;
    QString display2;
    QDateTime in;  // the last entry
    QDateTime out; // the last exit
    QString at;    // where the last of them was
    bool inside = false;
};

// One row of "Emergency Report".
struct RollCallRow {
    QString staffNo;
    QString forenames;
    QString surname;
    QString display1; // "Division"
    QString display2; // "Department"
    QString in;       // "dd/mm/yyyy hh:nn"
    QString at;
    QString lastSeen; // the reader and time of the latest access today, any reader ("Laboratory Side A 10:42")

    bool operator==(const RollCallRow &) const = default;
};

struct RollCallReport {
    std::vector<RollCallClocking> clockings;
    std::vector<PresenceRow> presence;
    std::vector<RollCallRow> rollCall;
    // Settings that could not be used and what was used instead.
    QStringList notes;
};

// How In and Out times are shown.
QString rollCallTimeText(const QDateTime &time);

// Each card-holder's latest clocking of `day` at any reader, as "Last seen"
// shows it: the reader's name (or its unit and side) and the time.
std::map<QString, QString> lastSeenOn(const std::vector<RollCallClocking> &clockings, const QDate &day);

// The "In/Out Report" grid, as the window shows and exports it: the column
// captions and one row's cells.
QStringList presenceHeaders();
QStringList presenceCells(const PresenceRow &row);

// Fills In, Out, At and the status of the card-holder rows from the
// clockings (each with its type and location already looked up).
void settlePresence(std::vector<PresenceRow> &presence, const std::vector<RollCallClocking> &clockings);

// The type and location of a clocking at unit `clockId`, side `side`: the
// first unit with that ID and side, failing that the first with that ID.
const RollCallUnit *findRollCallUnit(const std::vector<RollCallUnit> &units, const QString &clockId, const QString &side);

class RollCall {
public:
    explicit RollCall(AppContext &context) : m_context(context) {}

    // The unit table: installed sides, biometric units on line, and with
    // `securityUnits` the two security readers -3 and -4.
    Result<std::vector<RollCallUnit>> units(bool securityUnits) const;
    // Writes every unit's type to EmergencyAccess.ini.
    Status saveUnitTypes(const std::vector<RollCallUnit> &units) const;

    // The whole report as of `now`.
    Result<RollCallReport> build(const RollCallSettings &settings, const std::vector<RollCallUnit> &units,
                                 const QDateTime &now = QDateTime::currentDateTime()) const;

private:
    Result<std::vector<PresenceRow>> cardHolders(const RollCallSettings &settings, const QDate &today, QStringList &notes) const;
    Result<std::vector<RollCallClocking>> clockings(const RollCallSettings &settings, const std::vector<RollCallUnit> &units,
                                                    const QDateTime &now) const;
    Status appendVisitors(std::vector<RollCallRow> &rows) const;

    AppContext &m_context;
};

} // namespace qorid
