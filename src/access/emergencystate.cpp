/*
 * Reads the shared emergency picture and turns it into operator text. readEmergencyState counts
 * DOOR_EMER rows and collects each controller whose override mode is not 0. The text functions
 * group those doors by mode: 1 for open, 2 for closed, and any other value as unknown. The banner,
 * the End Emergency question and the statement all build on doorNames and unknownModes, so a door
 * with an unexpected mode is still named, together with its raw value.
 */
#include "access/emergencystate.h"

#include "platform/db/database.h"

#include <QSqlQuery>
#include <QStringList>

namespace qorid {

namespace {

constexpr int kOpen = int(DoorOverride::ForceOpen);
constexpr int kClosed = int(DoorOverride::ForceClosed);

// Only modes 1 and 2 have wording; any other nonzero value read from the table goes to
// unknownModes and is shown with its raw number.
bool knownMode(int mode) { return mode == kOpen || mode == kClosed; }

// "2 doors are still forced open: A, B" / "1 door is still forced closed: C".
QString stillForcedPart(const std::vector<ForcedDoor> &forced, int mode, const QString &what)
{
    // Counts only the doors in `mode`; a mode with no doors gives an empty part, which
    // stillForcedParts then drops.
    int count = 0;
    for (const ForcedDoor &door : forced)
        count += door.mode == mode ? 1 : 0;
    if (count == 0)
        return {};
    return (count == 1 ? QStringLiteral("1 door is still %2: %3") : QStringLiteral("%1 doors are still %2: %3"))
        .arg(count)
        .arg(what, doorNames(forced, mode));
}

QString unknownModes(const std::vector<ForcedDoor> &forced)
{
    QStringList names;
    for (const ForcedDoor &door : forced) {
        if (!knownMode(door.mode))
            names << QStringLiteral("%1 (override mode %2)").arg(door.name).arg(door.mode);
    }
    return names.join(QStringLiteral(", "));
}

QStringList stillForcedParts(const std::vector<ForcedDoor> &forced)
{
    QStringList parts;
    // Open doors come first, then closed ones, and doors with any other mode are added last under
    // "not on normal".
    for (const QString &part :
         {stillForcedPart(forced, kOpen, QStringLiteral("forced open")), stillForcedPart(forced, kClosed, QStringLiteral("forced closed"))}) {
        if (!part.isEmpty())
            parts << part;
    }
    if (const QString unknown = unknownModes(forced); !unknown.isEmpty())
        parts << QStringLiteral("not on normal: ") + unknown;
    return parts;
}

} // namespace

Result<EmergencyState> readEmergencyState(const Database &db)
{
    EmergencyState state;
    auto marker = db.scalar(SqlQuery(QStringLiteral("select count(*) from DOOR_EMER")));
    if (!marker)
        return makeError(marker.error());
    state.markerRaised = marker->toInt() > 0;
    // The NUMBER order set here is the order in which doors are named in every text built from
    // `forced`.
    auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME, DOOR_OVERRIDE_MODE from CONTROLLER_INFO "
                                              "where DOOR_OVERRIDE_MODE <> 0 order by NUMBER")));
    if (!q)
        return makeError(q.error());
    while (q->next()) {
        // A NAME that is blank or only whitespace falls back to "controller N", for example
        // "controller 12", so each listed door has a printable name.
        const QString name = q->value(1).toString().trimmed();
        state.forced.push_back(
            {q->value(0).toLongLong(), name.isEmpty() ? QStringLiteral("controller %1").arg(q->value(0).toLongLong()) : name, q->value(2).toInt()});
    }
    return state;
}

QString doorNames(const std::vector<ForcedDoor> &forced, int mode)
{
    QStringList names;
    for (const ForcedDoor &door : forced) {
        if (door.mode == mode)
            names << door.name;
    }
    return names.join(QStringLiteral(", "));
}

QString emergencyBannerText(const EmergencyState &state)
{
    if (!state.visible())
        return {};
    // The marker and the forced doors are read separately. With no marker but doors still forced,
    // the banner says so. With a marker but no door forced, the banner ends with the "every door
    // is on normal" sentence.
    QString text = state.markerRaised ? QStringLiteral("Emergency in force.") : QStringLiteral("Door override in force (no emergency marker).");
    if (const QString open = doorNames(state.forced, kOpen); !open.isEmpty())
        text += QStringLiteral(" Forced open: ") + open + QLatin1Char('.');
    if (const QString closed = doorNames(state.forced, kClosed); !closed.isEmpty())
        text += QStringLiteral(" Forced closed: ") + closed + QLatin1Char('.');
    if (const QString unknown = unknownModes(state.forced); !unknown.isEmpty())
        text += QStringLiteral(" Not on normal: ") + unknown + QLatin1Char('.');
    if (state.forced.empty())
        text += QStringLiteral(" Every door is on normal.");
    return text;
}

QString stillForcedQuestion(const std::vector<ForcedDoor> &forced)
{
    // The closing sentence says "it" for exactly one forced door and "them" for any other count.
    const bool one = forced.size() == 1;
    return stillForcedParts(forced).join(QStringLiteral("; "))
        + (one ? QStringLiteral(". Set it to Normal and end the emergency?") : QStringLiteral(". Set them to Normal and end the emergency?"));
}

QString stillForcedStatement(const std::vector<ForcedDoor> &forced)
{
    // An empty list gives an empty statement rather than a lone period.
    if (forced.empty())
        return {};
    return stillForcedParts(forced).join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace qorid
