#pragma once
// The access console's tree of units and functions, and who may use what.
//
// Every node carries a record: the unit it stands for (standard reader side
// or biometric unit) or the function it runs. The per-user restriction of
// wsres.ini decides which standard sides a user sees, and a restricted user
// gets no reports over all units and no configuration: ConsoleRights
// answers for every path into a function (tree, unit label, shortcut), so
// the rule does not rest on what the window hides.

#include "platform/result.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qorid {

class AppContext;
class Database;
class Settings;
struct LoggedInUser;

// The function codes of the console's nodes.
enum class ConsoleFunction {
    RecentAccesses = 0,
    PeopleWithAccess = 1,
    FailedAttempts = 2,
    CurrentLocations = 3,
    AccessTemplates = 4,
    UnitGroups = 5,
    TimeRules = 6,
    InstalledUnits = 7,
    DoorControl = 8,
    EmployeeAccess = 9,
    EmergencyDoorControl = 10,
    ViewEmergencyReport = 11,
    BiometricUnitsConfiguration = 12,
    BiometricCardManagement = 13,
    FullAccessBreakdown = 14,
    ActiveAccess = 15,
    ActiveNoRecentAccess = 16,
    ClockingsNoAccessFirst = 17,
};

// 0 a standard reader side, 1 a fingerprint unit (AnvizUnits), 2 a
// biometric terminal (BIOUNITS).
enum class UnitKind {
    Standard = 0,
    Fingerprint = 1,
    Terminal = 2
};

// The status a unit label and its tree icon show.
enum class UnitStatus {
    Inactive, // standard: controller not active or unknown (yellow)
    Active,   // standard: active (lime)
    Fault,    // standard: active with STATUS "ERROR" (light red)
    Online,   // biometric: on line (lime)
    Offline,  // biometric: off line (yellow)
};
QColor statusColour(UnitStatus status);

// Which unit a node or label stands for; all-units report nodes have
// unitNumber, unitId and readerSide -1.
struct ConsoleNodeRecord {
    int unitNumber = -1;
    qint64 unitId = -1;
    int readerSide = -1;
    bool isUnit = false;
    std::optional<ConsoleFunction> function;
    UnitKind kind = UnitKind::Standard;

    bool allUnits() const { return unitNumber == -1 && !isUnit; }
};

struct ConsoleNode {
    QString text;
    ConsoleNodeRecord record;
    std::optional<UnitStatus> status;
    std::vector<ConsoleNode> children;
};

// The status of a standard side from its controller's row values.
// A controller's row of CONTROLLER_INFO as the status colours read it.
struct ControllerState {
    int conActive = 0;
    QString status;
};

// Every controller's state by its NUMBER.
Result<std::map<int, ControllerState>> readControllerStates(const Database &db);

UnitStatus standardStatus(bool controllerFound, int conActive, const QString &status);
// The status of a standard side of controller `number` among `states`; a
// controller missing from them (its row vanished) is not active.
UnitStatus standardStatus(const std::map<int, ControllerState> &states, int number);

class ConsoleRights {
public:
    // Reads Res for the user's security code from wsres.ini.
    ConsoleRights(const Settings &settings, const LoggedInUser &user);

    bool restricted() const { return m_restricted; }
    // wsres.ini [<ICLOCKID>R<READER_SIDE>] <security code>: "Y" (the
    // default) lets the user see the side.
    bool sideVisible(qint64 unitId, int readerSide) const;
    // Whether the user may run `function` for `scope`: a restricted user only
    // the reports of a unit of their own and the emergency report. The error
    // is the text for the operator.
    Status allows(ConsoleFunction function, const ConsoleNodeRecord &scope) const;
    // Whether the user may change the areas and what is placed on them
    // (areas, their pictures, unit labels): a restricted user may not.
    Status mayChangePlans() const;

private:
    const Settings &m_settings;
    QString m_securityCode;
    bool m_restricted = false;
};

inline const QString kNotAllowedForUser = QStringLiteral("You are not allowed to use this function of the access console");
inline const QString kPlansNotForUser = QStringLiteral("A restricted user cannot change the areas or the units placed on them");

// The tree: "Standard Units" (sides the user may see, with their reports),
// "Biometric Units", then for an unrestricted user the "Reports" and "Unit
// Configuration" branches and the function nodes, and last "View Emergency
// Report".
Result<std::vector<ConsoleNode>> buildConsoleTree(const Database &globalProd, const ConsoleRights &rights);

} // namespace qorid
