#pragma once
// Emergency door control: forcing doors open, closed or back to normal at
// once. The controller service obeys CONTROLLER_INFO.DOOR_OVERRIDE_MODE
// whenever DOOR_OVERRIDE_MODIFIED is 1; a row in DOOR_EMER tells every
// workstation that an emergency override is in force until someone ends it.
// Which reader sides the plain actions drive is kept in Glbemer.ini
// [Door Control], one key per side: controller number followed directly by
// the reader side ("121" for controller 12 side 1).

#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

class AppContext;

// The values of DOOR_OVERRIDE_MODE.
enum class DoorOverride {
    Normal = 0,
    ForceOpen = 1,
    ForceClosed = 2
};

// Which sides an action drives.
enum class EmergencyScope {
    AllowedSides, // "Force Open", "Forced Closed", "Normal"
    AllSides      // "Force All Open", "Forced All Closed", "Set all to Normal"
};

// One installed reader side, as the emergency window lists it.
struct EmergencySide {
    qint64 unitId = 0;     // INSTALLED_CLOCKS.ICLOCKID
    qint64 controller = 0; // CLOCK_NUMBER
    QString controllerName;
    int readerSide = 0;
    bool allowed = true;
    QString displayName;

    bool operator==(const EmergencySide &) const = default;
};

class EmergencyDoors {
public:
    explicit EmergencyDoors(AppContext &context) : m_context(context) {}

    // The installed sides, sorted by display name, with their Glbemer.ini
    // state (allowed unless the file says otherwise). Sides whose controller
    // no longer exists are deleted on the way.
    Result<std::vector<EmergencySide>> open() const;

    // Whether a marker row exists in DOOR_EMER.
    Result<bool> emergencyInForce() const;

    // Writes `mode` for the controllers of the sides in scope and raises the
    // marker, all in one transaction: either every controller is set and
    // the marker raised, or nothing changes. The marker is raised even when
    // no side is in scope. Answers the controller numbers set, each once,
    // in the order of `sides`.
    Result<std::vector<qint64>> apply(const std::vector<EmergencySide> &sides, DoorOverride mode, EmergencyScope scope) const;

    // The same for one controller (the unit label menu of the floor plan).
    Status applyToController(qint64 controller, DoorOverride mode) const;

    // "End Emergency": removes every marker row. The override modes already
    // written stay as they are, unless `doors` asks to set every door that
    // is not on normal back to normal in the same transaction.
    enum class ForcedDoors {
        Leave,
        SetNormal
    };
    Status endEmergency(ForcedDoors doors = ForcedDoors::Leave) const;

    // Writes each side's "Allowed" state to Glbemer.ini.
    Status saveAllowed(const std::vector<EmergencySide> &sides) const;

private:
    Status setModes(const std::vector<qint64> &controllers, DoorOverride mode) const;

    AppContext &m_context;
};

// The Glbemer.ini key of a side: "121" for controller 12 side 1.
QString emergencySideKey(qint64 controller, int readerSide);

// Whether the logged-in user is a restricted user (wsres.ini, the section
// of the user's security code, Res). Restricted users have neither the
// emergency door control nor the roll-call window.
bool isRestrictedUser(const AppContext &context);

// What a restricted user is told when reaching a function they do not have.
inline const QString kRestrictedFunction = QStringLiteral("You are a restricted user and cannot use %1.");

} // namespace qorid
