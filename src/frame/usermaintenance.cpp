/*
 * Checks and carries out changes to the users table and to the hidden card-holder table TSecRec in
 * the central database, on behalf of one logged-in acting user. Each operation that lists or
 * changes users, roles or hidden card-holders first calls checkAdministrator, which asks
 * readUserRights and the user's role whether that user may manage users, and hands back its
 * refusal unchanged. Rows belong to this product by Asystem compared in upper case. The checks
 * that protect the last administrator or the last user manager run inside the same inTransaction
 * call as the change they guard. The free function setPasswordWithDatabaseAccess works on a
 * Database alone, with no acting user and no such check.
 */
#include "frame/usermaintenance.h"

#include "frame/userrights.h"
#include "platform/passwordhash.h"
#include "platform/textflag.h"

namespace qorid {

namespace {

constexpr int kMaxCodeLength = 20;

// Blank codes are refused; the length limit counts the code as given, so 21 characters fail.
Status checkCode(const QString &code)
{
    if (code.trimmed().isEmpty())
        return makeError(QStringLiteral("A user needs a user code"));
    if (code.size() > kMaxCodeLength)
        return makeError(QStringLiteral("A user code has at most %1 characters").arg(kMaxCodeLength));
    return Status::success();
}

Status checkPassword(const QString &password)
{
    // Only emptiness is checked; any non-empty password is accepted.
    if (password.isEmpty())
        return makeError(QStringLiteral("A user needs a password"));
    return Status::success();
}

} // namespace

UserMaintenance::UserMaintenance(const Database &central, LoggedInUser actingUser) : m_central(central), m_actingUser(std::move(actingUser)) {}

const QString &UserMaintenance::administratorRequired()
{
    // A function-local static is built once and outlives every caller, so returning a reference to
    // it stays valid.
    static const QString text = QStringLiteral("Administrator is required for this option!");
    return text;
}

Status UserMaintenance::checkAdministrator() const
{
    // A user who logged in through a directory is judged by role alone, not by a users row.
    if (m_actingUser.fromDirectory())
        return checkDirectoryUserManager();
    const auto rights = readUserRights(m_central, m_actingUser.code);
    if (!rights)
        return makeError(rights.error());
    // No users row for the acting user means no administrator rights.
    if (!*rights)
        return makeError(administratorRequired());
    const auto role = roleOfUser(m_central, m_actingUser.code);
    if (!role)
        return makeError(role.error());
    // The role's ManageUsers right decides; a users row alone does not grant it.
    if (role->allows(Right::ManageUsers))
        return Status::success();
    // A user never given a role hears what such users always heard.
    if ((*rights)->role.isEmpty())
        return makeError(administratorRequired());
    // A user whose role lacks the right is told which role refused.
    return makeError(refusalText(role->name, Right::ManageUsers));
}

Status UserMaintenance::checkDirectoryUserManager() const
{
    const auto role = roleOfLoggedInUser(m_central, m_actingUser);
    if (!role)
        return makeError(role.error());
    if (role->allows(Right::ManageUsers))
        return Status::success();
    return makeError(refusalText(role->name, Right::ManageUsers));
}

Result<std::vector<Role>> UserMaintenance::roles() const
{
    if (Status admin = checkAdministrator(); !admin)
        return makeError(admin.error());
    return readRoles(m_central);
}

Status UserMaintenance::addRole(const QString &name, const RightSet &rights)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    return qorid::addRole(m_central, name, rights);
}

Result<QString> UserMaintenance::checkedRoleName(const QString &role) const
{
    // A blank role means no role and is stored as an empty string. Otherwise the role must exist,
    // and the name as findRole returned it is stored rather than the typed text.
    if (role.trimmed().isEmpty())
        return QString();
    const auto found = findRole(m_central, role);
    if (!found)
        return makeError(found.error());
    if (!found->has_value())
        return makeError(QStringLiteral("There is no role \"%1\"").arg(role.trimmed()));
    return (*found)->name;
}

Status UserMaintenance::setRole(const QString &userCode, const QString &role)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    const auto name = checkedRoleName(role);
    if (!name)
        return makeError(name.error());
    // The lock-out check and the update share one inTransaction call, so the check reads the same
    // state the update changes.
    return m_central.inTransaction([&]() -> Status {
        if (Status keeps = checkAUserManagerRemains(userCode, *name); !keeps)
            return keeps;
        // The user code is matched exactly here; zero affected rows means there is no such user.
        auto updated = m_central.query(SqlQuery(QStringLiteral("update users set aRole = ? where upper(Asystem) = ? and cUserCode = ?"),
                                                {*name, kProductName.toUpper(), userCode}));
        if (!updated)
            return makeError(updated.error());
        if (updated->numRowsAffected() == 0)
            return makeError(QStringLiteral("There is no user %1").arg(userCode));
        return Status::success();
    });
}

Status UserMaintenance::checkAUserManagerRemains(const QString &userCode, const QString &newRole) const
{
    // Only a change that takes the right to manage users from the acting
    // user could lock everyone out of user maintenance.
    if (userCode != m_actingUser.code)
        return Status::success();
    const auto rights = readUserRights(m_central, userCode);
    if (!rights)
        return makeError(rights.error());
    // A missing row counts as not an administrator. An empty role is resolved through
    // effectiveRoleName with this flag, so with no role the administrator flag decides which role
    // applies.
    const bool administrator = rights->has_value() && (*rights)->administrator;
    const auto role = findRole(m_central, effectiveRoleName(newRole, administrator));
    if (!role)
        return makeError(role.error());
    // Only a found role that grants ManageUsers lets the change through; an unknown role name is
    // refused like a role without the right.
    if (role->has_value() && (*role)->allows(Right::ManageUsers))
        return Status::success();
    return makeError(QStringLiteral("%1 would lose the right to manage users; give it to another user first").arg(userCode));
}

Result<std::vector<UserRecord>> UserMaintenance::users() const
{
    if (Status admin = checkAdministrator(); !admin)
        return makeError(admin.error());
    auto rows =
        m_central.query(SqlQuery(QStringLiteral("select cUserCode, lAdministrator, aSecurityCode, ARestrictViewField, ARestrictViewValue, aRole "
                                                "from users where upper(Asystem) = ? order by cUserCode"),
                                 {kProductName.toUpper()}));
    if (!rows)
        return makeError(rows.error());
    std::vector<UserRecord> list;
    while (rows->next()) {
        // Columns are read by position in UserRecord's member order, which the dialog's editedUser
        // also follows; readFlag turns the stored administrator flag into a bool.
        list.push_back({rows->value(0).toString(), readFlag(rows->value(1)), rows->value(2).toString(), rows->value(3).toString(),
                        rows->value(4).toString(), rows->value(5).toString()});
    }
    return list;
}

Result<bool> UserMaintenance::userExists(const QString &userCode) const
{
    // Compares codes without regard to case, so adding "ADMIN" is refused when "admin" exists,
    // although the updates match codes exactly.
    const auto count = m_central.scalar(SqlQuery(
        QStringLiteral("select count(*) from users where upper(Asystem) = ? and upper(cUserCode) = upper(?)"), {kProductName.toUpper(), userCode}));
    if (!count)
        return makeError(count.error());
    return count->toLongLong() > 0;
}

Result<int> UserMaintenance::otherAdministrators(const QString &userCode) const
{
    // Counts users other than userCode that meet kAdministratorCondition; the exclusion compares
    // codes exactly.
    const auto count = m_central.scalar(SqlQuery(QStringLiteral("select count(*) from users where upper(Asystem) = ? and cUserCode <> ? "
                                                                "and ")
                                                     + kAdministratorCondition,
                                                 {kProductName.toUpper(), userCode}));
    if (!count)
        return makeError(count.error());
    return static_cast<int>(count->toLongLong());
}

Status UserMaintenance::addUser(const UserRecord &user, const QString &password)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    if (Status code = checkCode(user.code); !code)
        return code;
    if (Status pw = checkPassword(password); !pw)
        return pw;
    const auto exists = userExists(user.code);
    if (!exists)
        return makeError(exists.error());
    if (*exists)
        return makeError(QStringLiteral("There is already a user %1").arg(user.code));
    const auto role = checkedRoleName(user.role);
    if (!role)
        return makeError(role.error());
    // Only the hash goes into the row; the plain password is not stored.
    const auto hash = hashPassword(password);
    if (!hash)
        return makeError(hash.error());
    // Asystem is stored as kProductName is written, while every lookup compares it in upper case,
    // so its case makes no difference to later reads.
    return m_central.execute(SqlQuery(
        QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode, ARestrictViewField, "
                       "ARestrictViewValue, aPasswordHash, aRole) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {kProductName, user.code, flagText(user.administrator), user.securityCode, user.restrictViewField, user.restrictViewValue, *hash, *role}));
}

Status UserMaintenance::updateUser(const UserRecord &user)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    return m_central.inTransaction([&]() -> Status {
        // Clearing the administrator flag is refused when no other user meets
        // kAdministratorCondition. The role is not written here; the dialog calls setRole for it.
        if (!user.administrator) {
            const auto others = otherAdministrators(user.code);
            if (!others)
                return makeError(others.error());
            if (*others == 0)
                return makeError(QStringLiteral("%1 is the last administrator and must stay one").arg(user.code));
        }
        auto updated = m_central.query(SqlQuery(
            QStringLiteral("update users set lAdministrator = ?, aSecurityCode = ?, ARestrictViewField = ?, "
                           "ARestrictViewValue = ? where upper(Asystem) = ? and cUserCode = ?"),
            {flagText(user.administrator), user.securityCode, user.restrictViewField, user.restrictViewValue, kProductName.toUpper(), user.code}));
        if (!updated)
            return makeError(updated.error());
        if (updated->numRowsAffected() == 0)
            return makeError(QStringLiteral("There is no user %1").arg(user.code));
        return Status::success();
    });
}

Status UserMaintenance::setPassword(const QString &userCode, const QString &password)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    if (Status pw = checkPassword(password); !pw)
        return pw;
    // The new password is hashed before the row is touched, and the stored hash is replaced only
    // for an exact code match.
    const auto hash = hashPassword(password);
    if (!hash)
        return makeError(hash.error());
    auto updated = m_central.query(SqlQuery(QStringLiteral("update users set aPasswordHash = ? where upper(Asystem) = ? and cUserCode = ?"),
                                            {*hash, kProductName.toUpper(), userCode}));
    if (!updated)
        return makeError(updated.error());
    if (updated->numRowsAffected() == 0)
        return makeError(QStringLiteral("There is no user %1").arg(userCode));
    return Status::success();
}

Status setPasswordWithDatabaseAccess(const Database &central, const QString &userCode, const QString &password)
{
    if (Status pw = checkPassword(password); !pw)
        return pw;
    // upgradeUsersTable runs first, and its failure stops the change before any hash is made.
    if (Status upgraded = upgradeUsersTable(central); !upgraded)
        return upgraded;
    const auto hash = hashPassword(password);
    if (!hash)
        return makeError(hash.error());
    // The user code is matched as the log-in matches it.
    auto updated =
        central.query(SqlQuery(QStringLiteral("update users set aPasswordHash = ? where upper(Asystem) = ? and upper(cUserCode) = upper(?)"),
                               {*hash, kProductName.toUpper(), userCode}));
    if (!updated)
        return makeError(updated.error());
    if (updated->numRowsAffected() == 0)
        return makeError(QStringLiteral("There is no user %1").arg(userCode));
    return Status::success();
}

Status UserMaintenance::deleteUser(const QString &userCode)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    return m_central.inTransaction([&]() -> Status {
        // The count and the target's flag are both read in the transaction that deletes. Deleting
        // the only administrator, with others at 0 and the flag set, is refused; deleting a
        // non-administrator goes ahead whatever the count.
        const auto others = otherAdministrators(userCode);
        if (!others)
            return makeError(others.error());
        const auto target = m_central.scalar(SqlQuery(QStringLiteral("select lAdministrator from users where upper(Asystem) = ? and cUserCode = ?"),
                                                      {kProductName.toUpper(), userCode}));
        if (!target)
            return makeError(target.error());
        if (readFlag(*target) && *others == 0)
            return makeError(QStringLiteral("%1 is the last administrator and cannot be deleted").arg(userCode));
        return m_central.execute(
            SqlQuery(QStringLiteral("delete from users where upper(Asystem) = ? and cUserCode = ?"), {kProductName.toUpper(), userCode}));
    });
}

Result<QStringList> UserMaintenance::hiddenCardHolders(const QString &securityCode) const
{
    if (Status admin = checkAdministrator(); !admin)
        return makeError(admin.error());
    // Lists the staff numbers hidden from one security code, matched exactly, in ascending order.
    auto rows = m_central.query(SqlQuery(QStringLiteral("select StaffNo from TSecRec where AUserCode = ? order by StaffNo"), {securityCode}));
    if (!rows)
        return makeError(rows.error());
    QStringList staff;
    while (rows->next())
        staff << rows->value(0).toString();
    return staff;
}

Status UserMaintenance::hideCardHolder(const QString &securityCode, const QString &staffNumber)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    // Checked untrimmed here; the dialog trims both values before calling.
    if (securityCode.isEmpty() || staffNumber.isEmpty())
        return makeError(QStringLiteral("Give a security code and a staff number"));
    return m_central.inTransaction([&]() -> Status {
        // Hiding a card-holder who is already hidden succeeds without adding a second row.
        const auto count = m_central.scalar(
            SqlQuery(QStringLiteral("select count(*) from TSecRec where AUserCode = ? and StaffNo = ?"), {securityCode, staffNumber}));
        if (!count)
            return makeError(count.error());
        if (count->toLongLong() > 0)
            return Status::success();
        return m_central.execute(SqlQuery(QStringLiteral("insert into TSecRec (AUserCode, StaffNo) values (?, ?)"), {securityCode, staffNumber}));
    });
}

Status UserMaintenance::showCardHolder(const QString &securityCode, const QString &staffNumber)
{
    if (Status admin = checkAdministrator(); !admin)
        return admin;
    // Unlike hiding, no count is read first; the rows for the pair are deleted directly.
    return m_central.execute(SqlQuery(QStringLiteral("delete from TSecRec where AUserCode = ? and StaffNo = ?"), {securityCode, staffNumber}));
}

} // namespace qorid
