#pragma once
// The units the group and template editors offer: sides of standard
// controllers, whole standard controllers, multi-access readers, unit groups
// and biometric units, built from the controllers and their installed sides.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

// Candidate types as AccGroup.ATYPE stores them.
inline const QString kUnitType = QStringLiteral("Unit");
inline const QString kClockType = QStringLiteral("Clock");
inline const QString kMultiAccessType = QStringLiteral("MAU");
inline const QString kGroupType = QStringLiteral("Group");
inline const QString kBiometricType = QStringLiteral("Biometric");

// Sides as the editors show them.
inline const QString kSideA = QStringLiteral("A");
inline const QString kSideB = QStringLiteral("B");
inline const QString kBothSides = QStringLiteral("Both");

struct UnitCandidate {
    QString unitId;      // controller number, group name or biometric unit number
    QString unitName;    // controller name (or group / biometric unit name)
    QString side;        // "A", "B", "Both", a reader value "1".."32", or "0"
    QString type;        // "Unit", "Clock", "MAU", "Group", "Biometric"
    QString members;     // of a unit group: " 12S1 14S0" (unit and port per member)
    QString displayName; // what the lists show

    bool operator==(const UnitCandidate &) const = default;
};

enum class CandidateScope {
    UnitGroups, // standard sides and whole controllers; every controller counts as standard
    Templates   // also multi-access readers, unit groups and biometric units
};

// The candidates in the order of the controllers (by number) and their
// sides, then the unit groups and the biometric units.
Result<std::vector<UnitCandidate>> readUnitCandidates(const Database &globalProd, CandidateScope scope);

// The stored port of a side: 0 both, 1 side A, 2 side B.
int portOfSide(const QString &side);
// The side a stored port stands for: "Both" for 0, "A" for 1, "B" otherwise.
QString sideOfPort(int port);

// Whether a unit group's member list names `unitId` (with any port).
bool membersName(const QString &members, const QString &unitId);

} // namespace qorid
