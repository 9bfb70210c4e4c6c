#pragma once
// What the central users table says of one user of this product: the
// administrator flag, the security code and the role, and the rights a role
// gives.
//
// One rule for every reader: the row is found by the product name in any
// case and the user code as stored (the log-in answers the stored code, and
// the table's key may hold codes that differ only in case); the flag is
// true when it starts with T once upper-cased ("True", "TRUE", "T").
//
// Roles. Every operation that changes or reveals something a job may not
// need asks for one right (`requireRight`, or the function named after the
// right), read afresh from the database, whatever calls it: a window, a menu,
// a floor-plan label or qoridctl. A user's role is the aRole column of the
// users table; an empty role is "Administrator" for administrators and
// "Operator" for everyone else, so a site where nobody was given a role
// works as before. The built-in roles:
//
//   right                    Administrator Operator Badge office Security desk Viewer
//   view-cardholders               x           x          x             x          x
//   print-cards                    x           x          x
//   design-templates               x           x          x
//   take-photos                    x           x          x
//   manage-groups                  x           x          x
//   import-cardholders             x           x          x
//   empty-cardholder-table         x           x
//   configure-access               x           x
//   control-doors                  x           x                        x
//   emergency-doors                x           x                        x
//   biometric-units                x           x          x
//   manage-users                   x
//   site-maintenance               x           x
//
// The badge office makes and prints cards and enrols fingerprints but never
// empties the card-holder table or touches doors; the security desk watches
// and opens doors, forces them in an emergency and prints the roll-call, but
// imports and designs nothing. Further roles are rows of tUserRoles in the
// central database (`role add`). Restricted users (wsres.ini) keep their unit
// limits on top of their role.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>
#include <vector>

namespace qorid {

class AppContext;
struct LoggedInUser;

struct UserRights {
    bool administrator = false;
    QString securityCode;
    // As stored: empty for a user never given a role.
    QString role;
};

// The rights of `userCode`; nullopt when this product has no such user.
Result<std::optional<UserRights>> readUserRights(const Database &central, const QString &userCode);

// The same flag rule inside a statement, for counting administrators.
inline const QString kAdministratorCondition = QStringLiteral("upper(lAdministrator) like 'T%'");

enum class Right {
    ViewCardHolders,
    PrintCards,
    DesignTemplates,
    TakePhotos,
    ManageGroups,
    ImportCardHolders,
    EmptyCardHolderTable,
    ConfigureAccess,
    ControlDoors,
    EmergencyDoors,
    BiometricUnits,
    ManageUsers,
    SiteMaintenance,
};
inline constexpr int kRightCount = int(Right::SiteMaintenance) + 1;

// Every right in its order.
const std::vector<Right> &allRights();
// The word scripts and the roles table use ("import-cardholders").
QString rightKey(Right right);
// What the right allows, to finish "Your role (...) does not allow ..."
// ("importing card-holders").
QString rightDescription(Right right);
std::optional<Right> rightFromKey(const QString &key);

using RightSet = std::bitset<kRightCount>;

struct Role {
    QString name;
    RightSet rights;
    bool builtIn = false;

    bool allows(Right right) const { return rights.test(size_t(right)); }
    // The rights' keys, comma-separated, in the rights' order.
    QString rightsText() const;
};

inline const QString kAdministratorRole = QStringLiteral("Administrator");
inline const QString kOperatorRole = QStringLiteral("Operator");
inline const QString kBadgeOfficeRole = QStringLiteral("Badge office");
inline const QString kSecurityDeskRole = QStringLiteral("Security desk");
inline const QString kViewerRole = QStringLiteral("Viewer");

const std::vector<Role> &builtInRoles();

// The role of a user given the stored role and the administrator flag: an
// empty role is Administrator or Operator by the flag.
QString effectiveRoleName(const QString &storedRole, bool administrator);

// "RIGHT,RIGHT,..." into a set; an unknown or empty word is an error naming it.
Result<RightSet> parseRights(const QString &text);

// The built-in roles, then the site's own, by name.
Result<std::vector<Role>> readRoles(const Database &central);
// A role by name, ignoring case; nullopt for no such role.
Result<std::optional<Role>> findRole(const Database &central, const QString &name);
// Adds a role of the site. Refuses a name already taken (built-in or not), an
// empty or over-long name, and an empty set of rights.
Status addRole(const Database &central, const QString &name, const RightSet &rights);

// The role `userCode` acts with now. A user the table does not know, or one
// whose role no longer exists, gets a role without rights (named as stored).
Result<Role> roleOfUser(const Database &central, const QString &userCode);

// The role `user` acts with now: a directory user's from its groups at the
// log-in (its rights read afresh), anyone else's from the users table.
Result<Role> roleOfLoggedInUser(const Database &central, const LoggedInUser &user);

// The role the logged-in user acts with now, read afresh: every check goes
// through here.
Result<Role> currentRole(const AppContext &context);

// "Your role (Security desk) does not allow importing card-holders."
QString refusalText(const QString &roleName, Right right);

// The check at the entry of an operation: success when the logged-in user's
// role allows `right`; otherwise the refusal, which is also written to the
// audit log.
Status requireRight(AppContext &context, Right right);
// Whether the role allows `right`, without writing anything: for windows
// hiding what the check would refuse.
bool roleAllows(const AppContext &context, Right right);

// One check per right.
inline Status mayViewCardHolders(AppContext &context) { return requireRight(context, Right::ViewCardHolders); }
inline Status mayPrintCards(AppContext &context) { return requireRight(context, Right::PrintCards); }
inline Status mayDesignTemplates(AppContext &context) { return requireRight(context, Right::DesignTemplates); }
inline Status mayTakePhotos(AppContext &context) { return requireRight(context, Right::TakePhotos); }
inline Status mayManageGroups(AppContext &context) { return requireRight(context, Right::ManageGroups); }
inline Status mayImportCardHolders(AppContext &context) { return requireRight(context, Right::ImportCardHolders); }
inline Status mayEmptyCardHolderTable(AppContext &context) { return requireRight(context, Right::EmptyCardHolderTable); }
inline Status mayConfigureAccess(AppContext &context) { return requireRight(context, Right::ConfigureAccess); }
inline Status mayControlDoors(AppContext &context) { return requireRight(context, Right::ControlDoors); }
inline Status mayUseEmergencyDoors(AppContext &context) { return requireRight(context, Right::EmergencyDoors); }
inline Status mayManageBiometricUnits(AppContext &context) { return requireRight(context, Right::BiometricUnits); }
inline Status mayManageUsers(AppContext &context) { return requireRight(context, Right::ManageUsers); }
inline Status mayMaintainSite(AppContext &context) { return requireRight(context, Right::SiteMaintenance); }

} // namespace qorid
