#pragma once
// What every workstation should see of an emergency: whether the marker of
// DOOR_EMER is raised and which doors the controllers hold forced open or
// closed (CONTROLLER_INFO.DOOR_OVERRIDE_MODE not normal). The override
// modes outlive the marker, so both are read.

#include "access/emergencydoors.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

class Database;

// A controller whose door is not on normal.
struct ForcedDoor {
    qint64 controller = 0;
    QString name; // the controller's NAME, the door the operator knows
    int mode = 0; // DOOR_OVERRIDE_MODE: 1 open, 2 closed, anything else unknown

    bool operator==(const ForcedDoor &) const = default;
};

struct EmergencyState {
    bool markerRaised = false;
    std::vector<ForcedDoor> forced; // by controller number

    // Whether anything should be shown: a marker or a door not on normal.
    bool visible() const { return markerRaised || !forced.empty(); }
};

Result<EmergencyState> readEmergencyState(const Database &db);

// The banner's text ("Emergency in force. Forced open: Main Entrance,
// Laboratory."); empty when there is nothing to show.
QString emergencyBannerText(const EmergencyState &state);

// The doors of `forced` in `mode`, named and joined with ", ".
QString doorNames(const std::vector<ForcedDoor> &forced, int mode);

// What "End Emergency" asks when doors are still forced: "2 doors are still
// forced open: Main Entrance, Laboratory. Set them to Normal and end the
// emergency?"; the closed doors are named the same way.
QString stillForcedQuestion(const std::vector<ForcedDoor> &forced);

// The same facts as a statement, for the command line and the window's
// status after the doors were left as they are.
QString stillForcedStatement(const std::vector<ForcedDoor> &forced);

} // namespace qorid
