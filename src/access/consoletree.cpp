/*
 * Builds the access console's tree from the global production database and decides, per user,
 * which console functions may run. buildConsoleTree first gets every controller's state through
 * readControllerStates. standardBranch then lists installed reader sides, drops those that
 * ConsoleRights::sideVisible hides, and colours each one with standardStatus. addBiometricUnits
 * adds fingerprint units and then terminals to one shared branch. ConsoleRights reads the
 * wsres.ini restriction once at construction, and allows and mayChangePlans consult it on each
 * request. Any failed query ends the whole build with that query's error.
 */
#include "access/consoletree.h"

#include "frame/login.h"
#include "frame/settings.h"
#include "platform/db/database.h"

#include <QSqlQuery>

#include <map>

namespace qorid {

// Active and Online give lime and Fault gives light red. Inactive and Offline leave the switch and
// reach the yellow returned after it, as does any value not listed.
QColor statusColour(UnitStatus status)
{
    switch (status) {
    case UnitStatus::Active:
    case UnitStatus::Online: return QColor(0, 255, 0);
    case UnitStatus::Fault: return QColor(255, 119, 119); // "$007777FF"
    case UnitStatus::Inactive:
    case UnitStatus::Offline: break;
    }
    return QColor(255, 255, 0);
}

// A side is active only when its controller has a row and CONACTIVE is exactly 1, so 0 or 2 both
// give Inactive. An active side's STATUS is trimmed and compared without case, so " error " also
// counts as a Fault.
UnitStatus standardStatus(bool controllerFound, int conActive, const QString &status)
{
    if (!controllerFound || conActive != 1)
        return UnitStatus::Inactive;
    return status.trimmed().compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0 ? UnitStatus::Fault : UnitStatus::Active;
}

// Looks up controller `number` in the map built by readControllerStates. A miss goes through the
// other overload with controllerFound false, so it yields Inactive whatever else is passed.
UnitStatus standardStatus(const std::map<int, ControllerState> &states, int number)
{
    const auto state = states.find(number);
    return state == states.end() ? standardStatus(false, 0, {}) : standardStatus(true, state->second.conActive, state->second.status);
}

ConsoleRights::ConsoleRights(const Settings &settings, const LoggedInUser &user) : m_settings(settings), m_securityCode(user.securityCode)
{
    // The restriction is read once, from the Res key of the section named by the security code. A
    // missing entry means unrestricted, and later edits to wsres.ini do not change this object.
    m_restricted = settings.globalFile(QStringLiteral("wsres.ini")).readBool(m_securityCode, QStringLiteral("Res"), false);
}

bool ConsoleRights::sideVisible(qint64 unitId, int readerSide) const
{
    // The section joins ICLOCKID, 'R' and the reader side, so unit 12, side 2 reads section "12R2"
    // under the user's security code. Unlike m_restricted, the file is read again on each call.
    const QString section = QString::number(unitId) + QLatin1Char('R') + QString::number(readerSide);
    const QString value = m_settings.globalFile(QStringLiteral("wsres.ini")).readString(section, m_securityCode, QStringLiteral("Y"));
    // Any value other than Y, trimmed and in any case, hides the side. A missing key reads as Y,
    // so a side is visible unless it is listed otherwise.
    return value.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// For a restricted user the emergency report always passes. The three per-unit reports pass only
// when the scope names one unit, and every other function, including those reports over all units,
// gets kNotAllowedForUser.
Status ConsoleRights::allows(ConsoleFunction function, const ConsoleNodeRecord &scope) const
{
    if (!m_restricted)
        return Status::success();
    const bool unitReport =
        function == ConsoleFunction::RecentAccesses || function == ConsoleFunction::PeopleWithAccess || function == ConsoleFunction::FailedAttempts;
    if (function == ConsoleFunction::ViewEmergencyReport)
        return Status::success();
    // For a standard side the wsres.ini entry decides. A hidden side's reports are therefore
    // refused through any path that builds its scope, not only through the tree.
    if (unitReport && !scope.allUnits()) {
        // Biometric units are not subject to the per-user restriction.
        if (scope.kind != UnitKind::Standard || sideVisible(scope.unitId, scope.readerSide))
            return Status::success();
    }
    return makeError(kNotAllowedForUser);
}

Status ConsoleRights::mayChangePlans() const { return m_restricted ? makeError(kPlansNotForUser) : Status::success(); }

namespace {

// The record keeps the default unit fields of -1 and isUnit false, so allUnits() is true and the
// leaf runs over all units.
ConsoleNode functionNode(const char *text, ConsoleFunction function)
{
    ConsoleNode node;
    node.text = QString::fromUtf8(text);
    node.record.function = function;
    return node;
}

// Copying the unit's number, id, side and kind scopes the report to that unit. isUnit stays false,
// but unitNumber is no longer -1, so allUnits() is false and allows() checks the unit.
ConsoleNode reportNode(const char *text, ConsoleFunction function, const ConsoleNodeRecord &unit)
{
    ConsoleNode node = functionNode(text, function);
    node.record.unitNumber = unit.unitNumber;
    node.record.unitId = unit.unitId;
    node.record.readerSide = unit.readerSide;
    node.record.kind = unit.kind;
    return node;
}

Result<ConsoleNode> standardBranch(const Database &db, const ConsoleRights &rights)
{
    // States are read before the sides so that a failure here ends the branch before the second
    // query runs.
    const auto states = readControllerStates(db);
    if (!states)
        return makeError(states.error());
    // Only rows whose INSTALLED reads TRUE in any case are listed, ordered by clock number and
    // then reader side.
    auto q = db.query(SqlQuery(QStringLiteral("select ICLOCKID, CLOCK_NUMBER, READER_SIDE, ACCESS_SIDE_NAME from INSTALLED_CLOCKS "
                                              "where upper(INSTALLED) = ? order by CLOCK_NUMBER, READER_SIDE"),
                               {QStringLiteral("TRUE")}));
    if (!q)
        return makeError(q.error());
    ConsoleNode branch;
    branch.text = QStringLiteral("Standard Units");
    while (q->next()) {
        ConsoleNode unit;
        unit.text = q->value(3).toString();
        // The select's column order fixes this mapping: CLOCK_NUMBER becomes the unit number,
        // ICLOCKID the id used for wsres.ini, and isUnit true marks a unit rather than a function.
        unit.record = {q->value(1).toInt(), q->value(0).toLongLong(), q->value(2).toInt(), true, std::nullopt, UnitKind::Standard};
        // A hidden side is left out of the tree entirely, together with its reports.
        if (!rights.sideVisible(unit.record.unitId, unit.record.readerSide))
            continue;
        // The status is looked up by CLOCK_NUMBER, so a side's colour comes from the
        // CONTROLLER_INFO row whose NUMBER equals it.
        unit.status = standardStatus(*states, unit.record.unitNumber);
        unit.children = {reportNode("List of Recent Accesses", ConsoleFunction::RecentAccesses, unit.record),
                         reportNode("List of People with Access", ConsoleFunction::PeopleWithAccess, unit.record),
                         reportNode("List of Failed Entry Attempts", ConsoleFunction::FailedAttempts, unit.record)};
        branch.children.push_back(std::move(unit));
    }
    return branch;
}

Status addBiometricUnits(const Database &db, UnitKind kind, ConsoleNode &branch)
{
    const bool fingerprint = kind == UnitKind::Fingerprint;
    // Fingerprint units come from ANVIZUNITS with an OFFLINE column, and terminals from BIOUNITS
    // with an ONLINE column.
    auto q = db.query(SqlQuery(fingerprint ? QStringLiteral("select CLOCKID, ANAME, OFFLINE from ANVIZUNITS order by CLOCKID")
                                           : QStringLiteral("select CLOCKID, ANAME, ONLINE from BIOUNITS order by CLOCKID")));
    if (!q)
        return makeError(q.error());
    while (q->next()) {
        ConsoleNode unit;
        unit.text = q->value(1).toString();
        // CLOCKID serves as both the unit number and the id, and the reader side is -1.
        unit.record = {q->value(0).toInt(), q->value(0).toLongLong(), -1, true, std::nullopt, kind};
        const QString state = q->value(2).toString().trimmed();
        // The test is inverted between the tables: a fingerprint unit is online when OFFLINE reads
        // FALSE, and a terminal when ONLINE reads YES. Any other text, empty included, means
        // offline.
        const bool online = state.compare(fingerprint ? QLatin1String("FALSE") : QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        unit.status = online ? UnitStatus::Online : UnitStatus::Offline;
        // Biometric units get two report leaves, with no failed-attempts report.
        unit.children = {reportNode("List of Recent Accesses", ConsoleFunction::RecentAccesses, unit.record),
                         reportNode("List of People with Access", ConsoleFunction::PeopleWithAccess, unit.record)};
        branch.children.push_back(std::move(unit));
    }
    return Status::success();
}

// Every leaf here runs over all units, which allows() refuses to restricted users, and
// buildConsoleTree adds this branch only when the user is unrestricted.
ConsoleNode reportsBranch()
{
    ConsoleNode branch;
    branch.text = QStringLiteral("Reports");
    branch.children = {functionNode("List of Recent Accesses", ConsoleFunction::RecentAccesses),
                       functionNode("List of People with Access", ConsoleFunction::PeopleWithAccess),
                       functionNode("List of Failed Entry Attempts", ConsoleFunction::FailedAttempts),
                       functionNode("Current Locations", ConsoleFunction::CurrentLocations),
                       functionNode("List of People with Active Access", ConsoleFunction::ActiveAccess),
                       functionNode("List of Active - No Recent Access", ConsoleFunction::ActiveNoRecentAccess),
                       functionNode("List of Clockings - No Access First", ConsoleFunction::ClockingsNoAccessFirst)};
    return branch;
}

ConsoleNode configurationBranch()
{
    ConsoleNode branch;
    branch.text = QStringLiteral("Unit Configuration");
    branch.children = {functionNode("Time Rules", ConsoleFunction::TimeRules), functionNode("Access Templates", ConsoleFunction::AccessTemplates),
                       functionNode("Manage Unit Groups", ConsoleFunction::UnitGroups),
                       functionNode("Installed Units", ConsoleFunction::InstalledUnits)};
    return branch;
}

} // namespace

Result<std::vector<ConsoleNode>> buildConsoleTree(const Database &globalProd, const ConsoleRights &rights)
{
    std::vector<ConsoleNode> tree;
    auto standard = standardBranch(globalProd, rights);
    if (!standard)
        return makeError(standard.error());
    tree.push_back(std::move(*standard));
    // The Biometric Units branch is added even when neither table has any rows.
    ConsoleNode biometric;
    biometric.text = QStringLiteral("Biometric Units");
    // Fingerprint units are appended before terminals. A failure in either query abandons the tree
    // built so far.
    for (UnitKind kind : {UnitKind::Fingerprint, UnitKind::Terminal}) {
        if (Status added = addBiometricUnits(globalProd, kind, biometric); !added)
            return makeError(added.error());
    }
    tree.push_back(std::move(biometric));
    if (!rights.restricted()) {
        tree.push_back(reportsBranch());
        tree.push_back(configurationBranch());
        for (const auto &[text, function] :
             {std::pair{"Door Control", ConsoleFunction::DoorControl}, std::pair{"Employee Access", ConsoleFunction::EmployeeAccess},
              std::pair{"Emergency Door Control", ConsoleFunction::EmergencyDoorControl},
              std::pair{"Biometric Units Configuration", ConsoleFunction::BiometricUnitsConfiguration},
              std::pair{"Biometric & Proxy Card Management", ConsoleFunction::BiometricCardManagement},
              std::pair{"Full Access Breakdown Report", ConsoleFunction::FullAccessBreakdown}})
            tree.push_back(functionNode(text, function));
    }
    // Added for every user, matching the exemption for this function in allows().
    tree.push_back(functionNode("View Emergency Report", ConsoleFunction::ViewEmergencyReport));
    return tree;
}

Result<std::map<int, ControllerState>> readControllerStates(const Database &db)
{
    auto q = db.query(SqlQuery(QStringLiteral("select NUMBER, CONACTIVE, STATUS from CONTROLLER_INFO")));
    if (!q)
        return makeError(q.error());
    std::map<int, ControllerState> states;
    // emplace keeps the first row when two rows share a NUMBER, so a later duplicate is ignored.
    while (q->next())
        states.emplace(q->value(0).toInt(), ControllerState{q->value(1).toInt(), q->value(2).toString()});
    return states;
}

} // namespace qorid
