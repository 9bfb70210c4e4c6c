#pragma once
// Maintaining the users of this product in the central users table: who may
// log in, with which password, administrator flag, security code and view
// restriction, and which card-holders each security code may not see.
//
// Every operation checks that the acting user may manage users now (the role,
// or for a user without one the administrator flag, is read afresh), and the
// last administrator can never be removed or demoted.

#include "frame/login.h"
#include "frame/userrights.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

struct UserRecord {
    QString code;
    bool administrator = false;
    QString securityCode;
    QString restrictViewField;
    QString restrictViewValue;
    // As stored; empty means Administrator or Operator by the flag.
    QString role;
};

class UserMaintenance {
public:
    // `central` is the CentralGlobalID connection; `actingUser` the user
    // who logged in.
    UserMaintenance(const Database &central, LoggedInUser actingUser);

    // The refusal shown to a user who is not an administrator.
    static const QString &administratorRequired();

    Status checkAdministrator() const;
    Result<std::vector<UserRecord>> users() const;
    // Adds a user with a password; the code must be new.
    Status addUser(const UserRecord &user, const QString &password);
    // Changes everything but the code and the password.
    Status updateUser(const UserRecord &user);
    Status setPassword(const QString &userCode, const QString &password);
    Status deleteUser(const QString &userCode);
    // Every role a user may be given: the built-in ones, then the site's.
    Result<std::vector<Role>> roles() const;
    // Adds a role of the site (see qorid::addRole for what is refused).
    Status addRole(const QString &name, const RightSet &rights);
    // Gives a user a role (empty: back to the flag's default). An unknown
    // role is refused and nothing is stored.
    Status setRole(const QString &userCode, const QString &role);

    // Card-holders hidden from users with a security code.
    Result<QStringList> hiddenCardHolders(const QString &securityCode) const;
    Status hideCardHolder(const QString &securityCode, const QString &staffNumber);
    Status showCardHolder(const QString &securityCode, const QString &staffNumber);

private:
    // A directory user may manage users when its directory role allows it.
    Status checkDirectoryUserManager() const;
    Result<int> otherAdministrators(const QString &userCode) const;
    Result<bool> userExists(const QString &userCode) const;
    // The role's name as the roles have it; empty stays empty; an error for
    // no such role.
    Result<QString> checkedRoleName(const QString &role) const;
    Status checkAUserManagerRemains(const QString &userCode, const QString &newRole) const;

    const Database &m_central;
    LoggedInUser m_actingUser;
};

// Gives the user `userCode` of this product a new password without a log-in
// to the program: for whoever holds the central database's own credentials
// (qoridctl user set-password), which is how the users of an installation
// made before this program kept passwords get their first ones. Adds the
// password-hash column when it is missing.
Status setPasswordWithDatabaseAccess(const Database &central, const QString &userCode, const QString &password);

} // namespace qorid
