/*
 * Manages floor-plan areas and the units placed on them. Areas are sections of floor.ini in the
 * global settings, and each area's picture is copied into the access/ folder under the global
 * system directory. A unit's placement is the ALEVEL, IX and IY columns of one of three unit
 * tables, and unitTable picks the table and key column for place, unplace and areaOf. Every method
 * that changes areas, pictures or placements first asks ConsoleRights::mayChangePlans and stops at
 * the first failing step. unitsOn reads the controller states before it lists any unit, and only
 * standard sides are filtered by sideVisible.
 */
#include "access/floorplans.h"

#include "access/consoletree.h"

#include "frame/settings.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>

#include <map>

namespace qorid {

namespace {

// Path of the settings file that holds the areas, relative to the global settings files; kImageKey
// is the one key read and written in each area's section.
const QString kFloorIni = QStringLiteral("access/floor.ini");
const QString kImageKey = QStringLiteral("image");

// The unit tables and their key columns: the only identifiers placement
// statements are built from.
struct UnitTable {
    QString table;
    QString key;
};
// A Standard kind, or any value outside the enum, falls through the switch to INSTALLED_CLOCKS
// keyed by ICLOCKID.
UnitTable unitTable(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Fingerprint: return {QStringLiteral("ANVIZUNITS"), QStringLiteral("CLOCKID")};
    case UnitKind::Terminal: return {QStringLiteral("BIOUNITS"), QStringLiteral("CLOCKID")};
    case UnitKind::Standard: break;
    }
    return {QStringLiteral("INSTALLED_CLOCKS"), QStringLiteral("ICLOCKID")};
}

} // namespace

QString PlacedUnit::kindText() const
{
    switch (kind) {
    case UnitKind::Fingerprint: return QStringLiteral("Biometric");
    case UnitKind::Terminal: return QStringLiteral("Bio-metric");
    case UnitKind::Standard: break;
    }
    return QStringLiteral("Standard");
}

ConsoleNodeRecord PlacedUnit::record() const { return {unitNumber, unitId, readerSide, true, std::nullopt, kind}; }

Status checkPicture(const QString &path)
{
    QImageReader reader(path);
    // The format is taken from the bytes, so a PNG renamed to .jpg passes, while a text file named
    // .png fails canRead.
    reader.setDecideFormatFromContent(true);
    // The isFile test rejects folders and missing paths, which the reader alone might not catch.
    if (!QFileInfo(path).isFile() || !reader.canRead())
        return makeError(QStringLiteral("The file %1 is not a picture that can be shown").arg(QDir::toNativeSeparators(path)));
    return Status::success();
}

// For example "Hall/East" becomes "Hall_East", ".." becomes "area.." and an empty name becomes
// "area".
QString fileNameFromArea(const QString &area)
{
    QString name;
    for (const QChar c : area) {
        const bool unsafe = c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|'
            || c.category() == QChar::Other_Control;
        name += unsafe ? QChar(u'_') : c;
    }
    // A name of dots alone would name a folder.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name.prepend(QStringLiteral("area"));
    return name;
}

FloorPlans::FloorPlans(const Settings &settings, const Database &globalProd, const ConsoleRights &rights)
    : m_settings(settings), m_db(globalProd), m_rights(rights)
{
}

// The result ends in "/", so callers append a file name to it directly.
QString FloorPlans::folder() const { return m_settings.globalSystemDirectory() + QStringLiteral("access/"); }

Status FloorPlans::ensureFolder() const
{
    // mkpath also succeeds when the folder already exists, so this can run before every copy.
    if (!QDir().mkpath(folder()))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder())));
    return Status::success();
}

QStringList FloorPlans::areas() const { return m_settings.globalFile(kFloorIni).sectionNames(); }

std::optional<QString> FloorPlans::imagePath(const QString &area) const
{
    // Only the file-name part counts: a value naming another folder cannot
    // lead the map outside access/.
    const QString name = QFileInfo(m_settings.globalFile(kFloorIni).readString(area, kImageKey)).fileName();
    // The name is empty when the section or key is missing, or when the value ends in a separator.
    if (name.isEmpty())
        return std::nullopt;
    const QString path = folder() + name;
    // A name whose file has since been deleted also gives nullopt.
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

Status FloorPlans::checkNewArea(const QString &name) const
{
    if (name.contains(u'[') || name.contains(u']') || name.contains(u'\n') || name.contains(u'\r'))
        return makeError(QStringLiteral("An area name cannot contain [, ] or a line break"));
    // The comparison ignores case, so an existing "Lobby" blocks "LOBBY".
    for (const QString &area : areas()) {
        if (area.compare(name, Qt::CaseInsensitive) == 0)
            return makeError(kAreaNameInUse);
    }
    return Status::success();
}

Status FloorPlans::copyPicture(const QString &picture, const QString &targetName) const
{
    if (Status folderMade = ensureFolder(); !folderMade)
        return folderMade;
    const QString target = folder() + targetName;
    // QFile::copy does not overwrite an existing file, so callers must choose a free target name
    // first.
    if (!QFile::copy(picture, target))
        return makeError(QStringLiteral("Cannot copy %1 to %2").arg(QDir::toNativeSeparators(picture), QDir::toNativeSeparators(target)));
    return Status::success();
}

Status FloorPlans::addArea(const QString &name, const QString &picture) const
{
    if (Status allowed = m_rights.mayChangePlans(); !allowed)
        return allowed;
    if (Status free = checkNewArea(name); !free)
        return free;
    if (Status readable = checkPicture(picture); !readable)
        return readable;
    const QString targetName = QFileInfo(picture).fileName();
    // Unlike setAreaImage, adding an area refuses a taken file name instead of building another
    // one.
    if (QFileInfo::exists(folder() + targetName))
        return makeError(kImageNameInUse);
    if (Status copied = copyPicture(picture, targetName); !copied)
        return copied;
    return m_settings.globalFile(kFloorIni).writeString(name, kImageKey, targetName);
}

Status FloorPlans::removeArea(const QString &name) const
{
    if (Status allowed = m_rights.mayChangePlans(); !allowed)
        return allowed;
    return m_settings.globalFile(kFloorIni).eraseSection(name);
}

Status FloorPlans::setAreaImage(const QString &area, const QString &picture) const
{
    if (Status allowed = m_rights.mayChangePlans(); !allowed)
        return allowed;
    if (Status readable = checkPicture(picture); !readable)
        return readable;
    const QFileInfo source(picture);
    QString targetName = source.fileName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    // The picture's own name is tried first. For area "Hall A" and a taken "plan.png", the loop
    // tries "Hall A0.png", then "Hall A1.png", and so on until a name is free. Only the last
    // suffix is kept, and a source with no suffix gets no dot.
    for (int n = 0; QFileInfo::exists(folder() + targetName); ++n)
        targetName = fileNameFromArea(area) + QString::number(n) + suffix;
    if (Status copied = copyPicture(picture, targetName); !copied)
        return copied;
    // The previous picture file is left in access/; only the key changes.
    return m_settings.globalFile(kFloorIni).writeString(area, kImageKey, targetName);
}

Result<std::vector<PlacedUnit>> FloorPlans::unitsOn(const QString &area) const
{
    std::vector<PlacedUnit> units;
    // States are read first, so a failure returns before any unit is listed.
    const auto states = readControllerStates(m_db);
    if (!states)
        return makeError(states.error());
    // ALEVEL is compared without case, and only sides whose INSTALLED reads TRUE in any case are
    // listed.
    auto sides = m_db.query(SqlQuery(QStringLiteral("select ICLOCKID, CLOCK_NUMBER, READER_SIDE, ACCESS_SIDE_NAME, IX, IY from INSTALLED_CLOCKS "
                                                    "where upper(ALEVEL) = upper(?) and upper(INSTALLED) = ? order by ICLOCKID"),
                                     {area, QStringLiteral("TRUE")}));
    if (!sides)
        return makeError(sides.error());
    while (sides->next()) {
        PlacedUnit unit{UnitKind::Standard,         sides->value(0).toLongLong(), sides->value(1).toInt(), sides->value(2).toInt(),
                        sides->value(3).toString(), sides->value(4).toInt(),      sides->value(5).toInt(), UnitStatus::Inactive};
        // Hidden sides are skipped before their status is worked out.
        if (!m_rights.sideVisible(unit.unitId, unit.readerSide))
            continue;
        // Each side starts as Inactive and takes its controller's status, looked up by
        // CLOCK_NUMBER.
        unit.status = standardStatus(*states, unit.unitNumber);
        units.push_back(unit);
    }
    // Fingerprint and terminal units are not checked against sideVisible and have no INSTALLED
    // filter. Both use CLOCKID as id and unit number, with reader side -1.
    for (UnitKind kind : {UnitKind::Fingerprint, UnitKind::Terminal}) {
        const bool fingerprint = kind == UnitKind::Fingerprint;
        auto q = m_db.query(SqlQuery(
            fingerprint ? QStringLiteral("select CLOCKID, ANAME, IX, IY, OFFLINE from ANVIZUNITS where upper(ALEVEL) = upper(?) order by CLOCKID")
                        : QStringLiteral("select CLOCKID, ANAME, IX, IY, ONLINE from BIOUNITS where upper(ALEVEL) = upper(?) order by CLOCKID"),
            {area}));
        if (!q)
            return makeError(q.error());
        while (q->next()) {
            const QString state = q->value(4).toString().trimmed();
            // The two tables store the state inversely. ANVIZUNITS is online when OFFLINE reads
            // FALSE, and BIOUNITS when ONLINE reads YES; for example " false " trims and matches
            // without case.
            const bool online = state.compare(fingerprint ? QLatin1String("FALSE") : QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            units.push_back({kind, q->value(0).toLongLong(), q->value(0).toInt(), -1, q->value(1).toString(), q->value(2).toInt(),
                             q->value(3).toInt(), online ? UnitStatus::Online : UnitStatus::Offline});
        }
    }
    return units;
}

Result<QString> FloorPlans::areaOf(UnitKind kind, qint64 unitId) const
{
    const UnitTable t = unitTable(kind);
    // The table and key column only ever come from unitTable, and the id is a bound value.
    auto area = m_db.scalar(SqlQuery(QStringLiteral("select ALEVEL from %1 where %2 = ?").arg(t.table, t.key), {unitId}));
    if (!area)
        return makeError(area.error());
    return area->toString().trimmed();
}

Status FloorPlans::place(UnitKind kind, qint64 unitId, const QString &area, int x, int y) const
{
    if (Status allowed = m_rights.mayChangePlans(); !allowed)
        return allowed;
    const UnitTable t = unitTable(kind);
    return m_db.inTransaction([&]() -> Status {
        return m_db.execute(
            SqlQuery(QStringLiteral("update %1 set ALEVEL = ?, IX = ?, IY = ? where %2 = ?").arg(t.table, t.key), {area, x, y, unitId}));
    });
}

Status FloorPlans::unplace(UnitKind kind, qint64 unitId) const
{
    if (Status allowed = m_rights.mayChangePlans(); !allowed)
        return allowed;
    const UnitTable t = unitTable(kind);
    // Only ALEVEL is cleared, to an empty QString, and IX and IY keep their last values. Unlike
    // place, this runs outside a transaction.
    return m_db.execute(SqlQuery(QStringLiteral("update %1 set ALEVEL = ? where %2 = ?").arg(t.table, t.key), {QString(), unitId}));
}

} // namespace qorid
