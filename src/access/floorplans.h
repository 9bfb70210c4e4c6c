#pragma once
// The console's areas: floor plans kept in access\floor.ini (one section per
// area, key image = the picture's file name in the folder access\ of the
// global system directory), and the units placed on them (ALEVEL, IX, IY of
// INSTALLED_CLOCKS, ANVIZUNITS and BIOUNITS).
//
// A picture never lives outside access\: only the file-name part of what
// floor.ini names is used, and names built from an area name have their
// path characters replaced.

#include "access/consoletree.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

class Database;
class Settings;

struct PlacedUnit {
    UnitKind kind = UnitKind::Standard;
    qint64 unitId = -1;
    int unitNumber = -1;
    int readerSide = -1;
    QString caption;
    int x = 0;
    int y = 0;
    UnitStatus status = UnitStatus::Inactive;

    // "Standard", "Biometric" or "Bio-metric", as the label's kind text.
    QString kindText() const;
    ConsoleNodeRecord record() const;
};

inline const QString kAreaNameInUse = QStringLiteral("Unable to use name, name already in use");
inline const QString kImageNameInUse = QStringLiteral("Unable to load image, name already in use");

// Every change (areas, pictures, placements) is first checked against the
// user's rights, and a restricted user sees only their own sides placed.
class FloorPlans {
public:
    FloorPlans(const Settings &settings, const Database &globalProd, const ConsoleRights &rights);

    // <global system directory>access/, created when missing.
    QString folder() const;
    Status ensureFolder() const;

    QStringList areas() const;
    // The area's picture, when floor.ini names one that exists in access/.
    std::optional<QString> imagePath(const QString &area) const;

    // Whether `name` can be a new area: not in use (any case) and free of
    // the characters floor.ini cannot hold in a section name.
    Status checkNewArea(const QString &name) const;
    // "Add Area": copies `picture` into access/ under its own name (refused
    // when that name is taken) and records the area.
    Status addArea(const QString &name, const QString &picture) const;
    // "Remove Area": the section only; the picture and the units' areas stay.
    Status removeArea(const QString &name) const;
    // A new picture for an area: copied into access/ under its own name, or
    // area name + n + extension when that is taken.
    Status setAreaImage(const QString &area, const QString &picture) const;

    // The units placed on the area that the user may see.
    Result<std::vector<PlacedUnit>> unitsOn(const QString &area) const;
    // The area a unit is placed on; empty when it is not placed.
    Result<QString> areaOf(UnitKind kind, qint64 unitId) const;
    // Stores the unit's area and position (image pixels) in one transaction.
    Status place(UnitKind kind, qint64 unitId, const QString &area, int x, int y) const;
    // Takes the unit off its area.
    Status unplace(UnitKind kind, qint64 unitId) const;

private:
    Status copyPicture(const QString &picture, const QString &targetName) const;

    const Settings &m_settings;
    const Database &m_db;
    const ConsoleRights &m_rights;
};

// Whether `path` is a picture the map can show (read by its content, not
// its name); the error names the file.
Status checkPicture(const QString &path);

// A file name built from an area name: characters that would name another
// folder or cannot be in a file name become "_".
QString fileNameFromArea(const QString &area);

} // namespace qorid
