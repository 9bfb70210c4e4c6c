/*
 * Checks log-ins against the central database. checkLogin opens a fresh connection, upgrades the
 * users table, asks the site's directory when one is configured, and otherwise checks the
 * program's own users table. That check always runs one Argon2id verification before deciding
 * anything. logInWithoutDialogue adds a fixed delay after any refusal. LoginThrottle counts
 * refusals in a row to give a growing delay. The schema upgrades accept a failed alter or create
 * when a second look finds the column or table already there.
 */
#include "frame/login.h"

#include "frame/connections.h"
#include "frame/directorylogin.h"
#include "frame/userrights.h"
#include "platform/passwordhash.h"
#include "platform/textflag.h"

#include <QThread>

namespace qorid {

namespace {

const QString kPasswordHashColumn = QStringLiteral("aPasswordHash");
const QString kRoleColumn = QStringLiteral("aRole");
const QString kRolesTable = QStringLiteral("tUserRoles");

} // namespace

// The match is exact on kLoginRefused and kFirstPasswordNeeded, so those texts must reach here
// unchanged; the directory's texts are judged by isDirectoryRefusal.
bool isLoginRefusal(const QString &error) { return error == kLoginRefused || error == kFirstPasswordNeeded || isDirectoryRefusal(error); }

namespace {

// Adds `column` to the users table when it is missing; `purpose` finishes
// "The users table cannot take ...".
Status addUsersColumn(const Database &central, const QString &column, const QString &type, const QString &purpose)
{
    // A failed check is an error here, not a missing column: only a definite "no" leads to the
    // alter below.
    const auto exists = central.columnExists(QStringLiteral("users"), column);
    if (!exists)
        return makeError(QStringLiteral("The users table cannot be read: %1").arg(exists.error()));
    if (*exists)
        return Status::success();
    // The column and type are formatted into the statement, not bound; upgradeUsersTable passes
    // only fixed constants.
    const Status added = central.execute(SqlQuery(QStringLiteral("alter TABLE users add %1 %2").arg(column, type)));
    if (added)
        return Status::success();
    // Another workstation logging in at the same moment may have added it.
    const auto addedElsewhere = central.columnExists(QStringLiteral("users"), column);
    // When the second look itself fails, the error reported is the one from the alter.
    if (addedElsewhere && *addedElsewhere)
        return Status::success();
    return makeError(QStringLiteral("The users table cannot take %1: %2").arg(purpose, added.error()));
}

Status createRolesTable(const Database &central)
{
    const auto exists = central.tableExists(kRolesTable);
    if (!exists)
        return makeError(QStringLiteral("The roles table cannot be read: %1").arg(exists.error()));
    if (*exists)
        return Status::success();
    const Status created = central.execute(
        SqlQuery(QStringLiteral("create table tUserRoles (ARoleName varchar(40) not null, ARights varchar(400), primary key (ARoleName))")));
    if (created)
        return Status::success();
    // Same as for columns: a failed create is accepted when the table exists on a second look.
    const auto createdElsewhere = central.tableExists(kRolesTable);
    if (createdElsewhere && *createdElsewhere)
        return Status::success();
    return makeError(QStringLiteral("The roles table cannot be created: %1").arg(created.error()));
}

} // namespace

Status upgradeUsersTable(const Database &central)
{
    // The steps run in order (hash column, role column, roles table), and the first failure stops
    // the rest.
    if (Status hash = addUsersColumn(central, kPasswordHashColumn, QStringLiteral("varchar(255)"), QStringLiteral("the passwords of this program"));
        !hash)
        return hash;
    if (Status role = addUsersColumn(central, kRoleColumn, QStringLiteral("varchar(40)"), QStringLiteral("the roles of this program")); !role)
        return role;
    return createRolesTable(central);
}

QString hashForLoginCheck(const QString &storedHash)
{
    // Argon2id with the parameters hashPassword uses (64 MiB, two passes),
    // over a salt and a hash no password was made into.
    static const QString decoy = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
    return storedHash.isEmpty() ? decoy : storedHash;
}

namespace {

// A user of the directory acts with the role its groups gave, which must be
// a role of this site.
Result<LoggedInUser> directoryUser(const Database &central, const DirectoryAnswer &answer)
{
    // An error means the roles could not be read; an empty optional means the site has no role of
    // that name, which refuses the log-in.
    const auto role = findRole(central, answer.role);
    if (!role)
        return makeError(role.error());
    if (!role->has_value())
        return makeError(
            QStringLiteral("%1 a group of yours gives the role \"%2\", which this site does not have").arg(kDirectoryRefusedAnswer, answer.role));
    LoggedInUser user;
    user.code = answer.userCode;
    // Only administrator and directoryRole are set for a directory user; securityCode stays empty.
    user.administrator = (*role)->allows(Right::ManageUsers);
    user.directoryRole = (*role)->name;
    return user;
}

// Checks the user against the program's own users table. `unknownUser` is
// the answer for a code the table does not hold.
Result<LoggedInUser> programUser(const Database &central, const QString &userCode, const QString &password, const QString &unknownUser)
{
    // If several rows match ignoring case, only the first is used. The value indices below follow
    // the select list: 0 code, 1 administrator flag, 2 security code, 3 hash.
    auto rows = central.query(SqlQuery(QStringLiteral("select cUserCode, lAdministrator, aSecurityCode, aPasswordHash from users "
                                                      "where upper(Asystem) = upper(?) and upper(cUserCode) = upper(?)"),
                                       {kProductName, userCode}));
    if (!rows)
        return makeError(QStringLiteral("The users database cannot be read: %1").arg(rows.error()));
    const bool known = rows->next();
    const QString storedHash = known ? rows->value(3).toString() : QString();
    // Every attempt is checked against some hash before anything is decided.
    const bool matches = verifyPassword(password, hashForLoginCheck(storedHash));
    // The order decides the answer. An unknown code gives unknownUser, a known code without a hash
    // gives kFirstPasswordNeeded, and a wrong password gives kLoginRefused.
    if (!known)
        return makeError(unknownUser);
    if (storedHash.isEmpty())
        return makeError(kFirstPasswordNeeded);
    if (!matches)
        return makeError(kLoginRefused);
    LoggedInUser user;
    // The code is returned as stored, not as typed, since the lookup ignores case.
    user.code = rows->value(0).toString();
    user.administrator = readFlag(rows->value(1));
    user.securityCode = rows->value(2).toString();
    return user;
}

} // namespace

Result<LoggedInUser> checkLogin(const Settings &settings, const QString &userCode, const QString &password)
{
    Database central(QStringLiteral("login"));
    if (Status opened = central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, settings)); !opened)
        return makeError(QStringLiteral("The users database cannot be opened: %1").arg(opened.error()));
    // The upgrade runs before every log-in, directory users included, because directoryUser reads
    // the roles table.
    if (Status upgraded = upgradeUsersTable(central); !upgraded)
        return makeError(upgraded.error());
    // The standard refusal, unless the directory could not be reached.
    QString unknownUser = kLoginRefused;
    if (const auto directory = readDirectorySettings(settings)) {
        const DirectoryAnswer answer = askDirectory(*directory, userCode, password);
        switch (answer.verdict) {
        // An accepted directory user is never looked up in the users table.
        case DirectoryVerdict::Accepted: return directoryUser(central, answer);
        // A directory refusal ends the log-in; the program's own users are not tried.
        case DirectoryVerdict::Refused: return makeError(answer.message);
        case DirectoryVerdict::Unavailable:
            // A code the program does not know is taken for the directory's.
            unknownUser = answer.message;
            break;
        // The code belongs to the program, so it is checked below and an unknown code gets the
        // standard refusal.
        case DirectoryVerdict::NotADirectoryUser: break;
        }
    }
    return programUser(central, userCode, password, unknownUser);
}

Result<LoggedInUser> logInWithoutDialogue(const Settings &settings, const QString &userCode, const QString &password, const LoginWait &wait)
{
    auto user = checkLogin(settings, userCode, password);
    // Only refusals wait; a database that cannot be opened or read returns at once.
    if (!user && isLoginRefusal(user.error())) {
        if (wait)
            wait(kRefusedLoginDelay);
        else
            QThread::msleep(static_cast<unsigned long>(kRefusedLoginDelay.count()));
    }
    return user;
}

} // namespace qorid

namespace qorid {

int LoginThrottle::delayMilliseconds() const
{
    if (m_refusals == 0)
        return 0;
    // Worked values: 1 refusal gives 1000 ms, 2 give 2000, 3 give 4000, 5 give 16000. From the
    // sixth on the exponent stays 5, and 32000 is capped to 30000.
    const int exponent = std::min(m_refusals - 1, 5);
    return std::min(1000 << exponent, 30000);
}

} // namespace qorid
