/*
 * Implements the rights and roles declared in userrights.h. A table indexed by the Right
 * enumeration gives each right its key and description. The built-in roles are fixed sets over
 * that table, and site roles come from the rows of tUserRoles. A user's role is found by
 * readUserRights, then effectiveRoleName, then findRole (through readRoles); roleOfLoggedInUser
 * chooses between that path and a directory user's group role. currentRole, requireRight and
 * roleAllows sit on top and read everything again on each call, so nothing is kept between calls
 * except the two lazily built static lists.
 */
#include "frame/userrights.h"

#include "frame/appcontext.h"
#include "frame/login.h"
#include "platform/textflag.h"

namespace qorid {

namespace {

// One row of kRightNames: the key is the word used by scripts and stored in tUserRoles.ARights,
// and the description finishes the refusal sentence.
struct RightName {
    Right right;
    const char *key;
    const char *description;
};

// In the order of the Right enumeration.
constexpr RightName kRightNames[] = {
    {Right::ViewCardHolders, "view-cardholders", "viewing card-holders"},
    {Right::PrintCards, "print-cards", "printing cards"},
    {Right::DesignTemplates, "design-templates", "designing templates"},
    {Right::TakePhotos, "take-photos", "taking photos"},
    {Right::ManageGroups, "manage-groups", "managing groups"},
    {Right::ImportCardHolders, "import-cardholders", "importing card-holders"},
    {Right::EmptyCardHolderTable, "empty-cardholder-table", "emptying the card-holder table"},
    {Right::ConfigureAccess, "configure-access", "configuring access"},
    {Right::ControlDoors, "control-doors", "controlling doors"},
    {Right::EmergencyDoors, "emergency-doors", "emergency door control and roll-call"},
    {Right::BiometricUnits, "biometric-units", "managing biometric units"},
    {Right::ManageUsers, "manage-users", "managing users"},
    {Right::SiteMaintenance, "site-maintenance", "site maintenance"},
};
// rightKey and rightDescription index this table by the enumeration value, so it needs exactly one
// row per right in enumeration order; the assert catches a missing or extra row but not a
// reordered one.
static_assert(std::size(kRightNames) == kRightCount);

// addRole checks this against the trimmed name: a name of 40 characters passes and one of 41 is
// refused.
constexpr int kMaxRoleNameLength = 40;

// Sets the bit at each right's enumeration value; naming a right twice changes nothing.
RightSet rightsOf(std::initializer_list<Right> rights)
{
    RightSet set;
    for (const Right right : rights)
        set.set(size_t(right));
    return set;
}

// RightSet().set() turns on all kRightCount bits, so a right added to the enumeration is in it
// without further change.
RightSet everyRight() { return RightSet().set(); }

// Only roles made here carry builtIn = true; readRoles marks site rows false.
Role builtIn(const QString &name, RightSet rights) { return Role{name, rights, true}; }

} // namespace

// The product name matches Asystem in any case, while the user code must match exactly; only the
// first matching row is read, and the role is trimmed so a blank one counts as empty.
Result<std::optional<UserRights>> readUserRights(const Database &central, const QString &userCode)
{
    auto rows =
        central.query(SqlQuery(QStringLiteral("select lAdministrator, aSecurityCode, aRole from users where upper(Asystem) = ? and cUserCode = ?"),
                               {kProductName.toUpper(), userCode}));
    if (!rows)
        return makeError(rows.error());
    // No row is a success holding nullopt, which is kept apart from a failed query.
    if (!rows->next())
        return std::optional<UserRights>();
    return std::optional<UserRights>(UserRights{readFlag(rows->value(0)), rows->value(1).toString(), rows->value(2).toString().trimmed()});
}

const std::vector<Right> &allRights()
{
    // Built on the first call only; C++ static initialisation runs the lambda once.
    static const std::vector<Right> rights = [] {
        std::vector<Right> list;
        for (const RightName &name : kRightNames)
            list.push_back(name.right);
        return list;
    }();
    return rights;
}

QString rightKey(Right right) { return QString::fromLatin1(kRightNames[size_t(right)].key); }

QString rightDescription(Right right) { return QString::fromLatin1(kRightNames[size_t(right)].description); }

// Case is ignored, so "Print-Cards" finds PrintCards; an empty or unknown key gives nullopt.
std::optional<Right> rightFromKey(const QString &key)
{
    for (const RightName &name : kRightNames) {
        if (key.compare(QLatin1String(name.key), Qt::CaseInsensitive) == 0)
            return name.right;
    }
    return std::nullopt;
}

// Walks allRights rather than the bits as they were set, so the keys always come in enumeration
// order; the Security desk role gives "view-cardholders,control-doors,emergency-doors".
QString Role::rightsText() const
{
    QStringList keys;
    for (const Right right : allRights()) {
        if (allows(right))
            keys << rightKey(right);
    }
    return keys.join(QLatin1Char(','));
}

const std::vector<Role> &builtInRoles()
{
    // Operator is every right with manage-users switched off; the other three list their rights
    // one by one.
    static const std::vector<Role> roles{
        builtIn(kAdministratorRole, everyRight()),
        builtIn(kOperatorRole, everyRight().reset(size_t(Right::ManageUsers))),
        builtIn(kBadgeOfficeRole,
                rightsOf({Right::ViewCardHolders, Right::PrintCards, Right::DesignTemplates, Right::TakePhotos, Right::ManageGroups,
                          Right::ImportCardHolders, Right::BiometricUnits})),
        builtIn(kSecurityDeskRole, rightsOf({Right::ViewCardHolders, Right::ControlDoors, Right::EmergencyDoors})),
        builtIn(kViewerRole, rightsOf({Right::ViewCardHolders})),
    };
    return roles;
}

// A stored role wins once trimmed: ("  Viewer ", true) gives "Viewer", ("", true) gives
// "Administrator" and ("", false) gives "Operator".
QString effectiveRoleName(const QString &storedRole, bool administrator)
{
    if (!storedRole.trimmed().isEmpty())
        return storedRole.trimmed();
    return administrator ? kAdministratorRole : kOperatorRole;
}

Result<RightSet> parseRights(const QString &text)
{
    RightSet set;
    // split keeps empty pieces, so "print-cards," or an empty text yields an empty word that
    // rightFromKey rejects; the error lists every key through a nameless role holding all rights.
    for (const QString &word : text.split(QLatin1Char(','))) {
        const auto right = rightFromKey(word.trimmed());
        if (!right)
            return makeError(
                QStringLiteral("There is no right \"%1\"; the rights are %2").arg(word.trimmed(), Role{QString(), everyRight(), false}.rightsText()));
        set.set(size_t(*right));
    }
    return set;
}

Result<std::vector<Role>> readRoles(const Database &central)
{
    // Built-in roles go first, so findRole's first match is the built-in role when a site row has
    // the same name in another case.
    std::vector<Role> roles = builtInRoles();
    auto rows = central.query(SqlQuery(QStringLiteral("select ARoleName, ARights from tUserRoles order by ARoleName")));
    if (!rows)
        return makeError(QStringLiteral("The roles cannot be read: %1").arg(rows.error()));
    while (rows->next()) {
        // A right this version does not know gives nothing, rather than
        // hiding the whole role.
        RightSet rights;
        // Unknown keys are dropped one by one; a row holding only unknown keys becomes a role with
        // no rights.
        for (const QString &word : rows->value(1).toString().split(QLatin1Char(','))) {
            if (const auto right = rightFromKey(word.trimmed()))
                rights.set(size_t(*right));
        }
        roles.push_back(Role{rows->value(0).toString(), rights, false});
    }
    return roles;
}

Result<std::optional<Role>> findRole(const Database &central, const QString &name)
{
    // Every lookup reads all roles again, and the name is trimmed before the case-blind
    // comparison.
    const auto roles = readRoles(central);
    if (!roles)
        return makeError(roles.error());
    for (const Role &role : *roles) {
        if (role.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return std::optional<Role>(role);
    }
    return std::optional<Role>();
}

Status addRole(const Database &central, const QString &name, const RightSet &rights)
{
    // The name and rights are checked before any database work, so these refusals never open a
    // transaction.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return makeError(QStringLiteral("A role needs a name"));
    if (trimmed.size() > kMaxRoleNameLength)
        return makeError(QStringLiteral("A role name has at most %1 characters").arg(kMaxRoleNameLength));
    if (rights.none())
        return makeError(QStringLiteral("A role needs at least one right"));
    // The duplicate check and the insert run in one transaction on central; the rights are stored
    // as rightsText, so their order in the row is always the enumeration order.
    return central.inTransaction([&]() -> Status {
        const auto existing = findRole(central, trimmed);
        if (!existing)
            return makeError(existing.error());
        if (existing->has_value())
            return makeError(QStringLiteral("There is already a role %1").arg((*existing)->name));
        return central.execute(SqlQuery(QStringLiteral("insert into tUserRoles (ARoleName, ARights) values (?, ?)"),
                                        {trimmed, Role{trimmed, rights, false}.rightsText()}));
    });
}

Result<Role> roleOfUser(const Database &central, const QString &userCode)
{
    const auto rights = readUserRights(central, userCode);
    if (!rights)
        return makeError(rights.error());
    // A user missing from the table acts with a role named "none" that has no rights, so every
    // allows() is false.
    if (!rights->has_value())
        return Role{QStringLiteral("none"), RightSet(), false};
    const QString name = effectiveRoleName((*rights)->role, (*rights)->administrator);
    const auto role = findRole(central, name);
    if (!role)
        return makeError(role.error());
    // A stored role that no longer exists keeps its name but gives no rights, so the refusal text
    // still names it.
    if (!role->has_value())
        return Role{name, RightSet(), false};
    return **role;
}

QString refusalText(const QString &roleName, Right right)
{
    return QStringLiteral("Your role (%1) does not allow %2.").arg(roleName, rightDescription(right));
}

Result<Role> roleOfLoggedInUser(const Database &central, const LoggedInUser &user)
{
    // A directory user's role comes from directoryRole and never from the users table.
    if (!user.fromDirectory())
        return roleOfUser(central, user.code);
    // A program user of the same code lends the directory user nothing.
    const auto role = findRole(central, user.directoryRole);
    if (!role)
        return makeError(role.error());
    if (!role->has_value())
        return Role{user.directoryRole, RightSet(), false};
    return **role;
}

Result<Role> currentRole(const AppContext &context)
{
    return roleOfLoggedInUser(context.global().connection(ConnectionId::CentralGlobalID), context.user());
}

// A failure to read the role is returned as it is, without an audit entry. A refusal is written to
// the audit log first; if that write fails, the refusal is still returned with the log's error
// added in parentheses.
Status requireRight(AppContext &context, Right right)
{
    const auto role = currentRole(context);
    if (!role)
        return makeError(role.error());
    if (role->allows(right))
        return Status::success();
    const QString refusal = refusalText(role->name, right);
    const AuditIdentity who = context.auditIdentity();
    if (Status logged = context.auditLog().writeRefusal(who.user, who.database, rightKey(right), refusal); !logged)
        return makeError(QStringLiteral("%1 (%2)").arg(refusal, logged.error()));
    return makeError(refusal);
}

// A failure to read the role counts as not allowed.
bool roleAllows(const AppContext &context, Right right)
{
    const auto role = currentRole(context);
    return role && role->allows(right);
}

} // namespace qorid
