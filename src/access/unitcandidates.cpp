/*
 * Builds the units the editors offer from the global production database. All controllers
 * (CONTROLLER_INFO) and all installed reader sides (INSTALLED_CLOCKS) are read first, and each
 * controller's sides are then turned into candidates. For the UnitGroups scope that is the whole
 * result; for Templates, the unit groups from ClkGroup and the biometric units from two tables are
 * appended. A failed read returns its error at once, so a partial list is never returned. It also
 * converts between side letters and stored ports, and searches a group's member string for a unit
 * id.
 */
#include "access/unitcandidates.h"

#include "access/accessvalues.h"

#include <QMap>
#include <QSqlQuery>

namespace qorid {

namespace {

// multiAccess is set when ATYPE matches "Multi-Access" by sameName.
struct Controller {
    QString number;
    QString name;
    bool multiAccess = false;
};

struct InstalledSide {
    QString clockNumber;
    int readerSide = 0;
    QString name;
};

// Ordered by NUMBER, which sets the order of the controller candidates.
Result<std::vector<Controller>> readControllers(const Database &db)
{
    auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, NAME, ATYPE from CONTROLLER_INFO order by NUMBER")));
    if (!q)
        return makeError(q.error());
    std::vector<Controller> controllers;
    while (q->next())
        controllers.push_back({q->value(0).toString(), q->value(1).toString(), sameName(q->value(2).toString(), QStringLiteral("Multi-Access"))});
    return controllers;
}

Result<std::vector<InstalledSide>> readInstalledSides(const Database &db)
{
    // Only sides whose INSTALLED value is "TRUE", in any case, are kept. They are ordered by
    // controller, then reader side.
    auto q = db.query(SqlQuery(QStringLiteral("select CLOCK_NUMBER, READER_SIDE, ACCESS_SIDE_NAME from INSTALLED_CLOCKS "
                                              "where upper(INSTALLED) = 'TRUE' order by CLOCK_NUMBER, READER_SIDE")));
    if (!q)
        return makeError(q.error());
    std::vector<InstalledSide> sides;
    while (q->next())
        sides.push_back({q->value(0).toString(), q->value(1).toInt(), q->value(2).toString()});
    return sides;
}

void addControllerCandidates(std::vector<UnitCandidate> &out, const Controller &controller, const std::vector<InstalledSide> &sides,
                             CandidateScope scope)
{
    // A multi-access controller is handled as one only in the Templates scope. For unit groups it
    // goes down the standard path, where only reader sides 1 and 2 produce candidates.
    const bool multiAccess = scope == CandidateScope::Templates && controller.multiAccess;
    bool sideA = false;
    bool sideB = false;
    // Each controller scans the whole side list for its own number.
    for (const InstalledSide &side : sides) {
        if (side.clockNumber != controller.number)
            continue;
        if (multiAccess) {
            // A multi-access reader keeps its reader number, whatever it is, as its side, with the
            // MAU type.
            out.push_back({controller.number, controller.name, QString::number(side.readerSide), kMultiAccessType, {}, side.name});
        } else if (side.readerSide == 1 || side.readerSide == 2) {
            const QString letter = side.readerSide == 1 ? kSideA : kSideB;
            out.push_back({controller.number, controller.name, letter, kUnitType, {}, side.name});
            (side.readerSide == 1 ? sideA : sideB) = true;
        }
    }
    // The whole-controller entry exists only when both sides are installed. For example,
    // controller 7 with sides 1 and 2 gives 7 A, 7 B and 7 Both; with side 1 only, it gives just 7
    // A.
    if (sideA && sideB)
        out.push_back({controller.number, controller.name, kBothSides, kClockType, {}, controller.name});
}

// One candidate per unit group, its member list built in group-name order;
// the members in unit and port order, so that every back end lists them
// alike (only containment in the list counts).
Status addGroupCandidates(std::vector<UnitCandidate> &out, const Database &db)
{
    // Column 0 (the upper-cased name) groups the rows; column 1 keeps the name as stored.
    auto q = db.query(SqlQuery(QStringLiteral("select upper(aGroupname), aGroupname, iClockID, iPortid from ClkGroup order by 1, 3, 4")));
    if (!q)
        return makeError(q.error());
    QMap<QString, UnitCandidate> groups; // by upper-cased name, so sorted
    while (q->next()) {
        // QMap's operator[] inserts an empty candidate, so an empty unitId marks the first row of
        // a group. Names that differ only in case merge under the spelling of the first row.
        UnitCandidate &group = groups[q->value(0).toString()];
        if (group.unitId.isEmpty()) {
            const QString name = q->value(1).toString();
            group = {name, name, QStringLiteral("0"), kGroupType, {}, name};
        }
        // Each row appends a space, the clock id, "S" and the port. For example, rows (12, 1) and
        // (14, 0) give " 12S1 14S0".
        group.members += QLatin1Char(' ') + q->value(2).toString() + QLatin1Char('S') + q->value(3).toString();
    }
    for (const UnitCandidate &group : std::as_const(groups))
        out.push_back(group);
    return Status::success();
}

Status addBiometricCandidates(std::vector<UnitCandidate> &out, const Database &db, const QString &table)
{
    // The table name is placed into the query text, not bound as a value.
    auto q = db.query(SqlQuery(QStringLiteral("select CLOCKID, ANAME from %1 order by CLOCKID").arg(table)));
    if (!q)
        return makeError(q.error());
    while (q->next())
        out.push_back({q->value(0).toString(), q->value(1).toString(), QStringLiteral("0"), kBiometricType, {}, q->value(1).toString()});
    return Status::success();
}

} // namespace

Result<std::vector<UnitCandidate>> readUnitCandidates(const Database &globalProd, CandidateScope scope)
{
    const auto controllers = readControllers(globalProd);
    if (!controllers)
        return makeError(controllers.error());
    const auto sides = readInstalledSides(globalProd);
    if (!sides)
        return makeError(sides.error());
    std::vector<UnitCandidate> candidates;
    for (const Controller &controller : *controllers)
        addControllerCandidates(candidates, controller, *sides, scope);
    if (scope == CandidateScope::UnitGroups)
        return candidates;
    if (Status added = addGroupCandidates(candidates, globalProd); !added)
        return makeError(added.error());
    // AnvizUnits candidates come before BIOUNITS candidates.
    for (const QString &table : {QStringLiteral("AnvizUnits"), QStringLiteral("BIOUNITS")}) {
        if (Status added = addBiometricCandidates(candidates, globalProd, table); !added)
            return makeError(added.error());
    }
    return candidates;
}

// Anything other than "A" or "B", including "Both" and multi-access reader numbers, gives 0.
int portOfSide(const QString &side)
{
    if (side == kSideA)
        return 1;
    if (side == kSideB)
        return 2;
    return 0;
}

// Every port other than 0 and 1 gives "B"; for example, 5 gives "B".
QString sideOfPort(int port)
{
    if (port == 0)
        return kBothSides;
    return port == 1 ? kSideA : kSideB;
}

// The leading space makes the id start at a member boundary. With " 12S1 14S0", "14" is found
// through " 14S0", but "4" is not. Only ports 0 to 2 are tried.
bool membersName(const QString &members, const QString &unitId)
{
    for (const char *port : {"S0", "S1", "S2"}) {
        if (members.contains(QLatin1Char(' ') + unitId + QLatin1String(port)))
            return true;
    }
    return false;
}

} // namespace qorid
