/*
 * Reads and checks the [Directory] settings and runs one directory log-in over LDAP, turning every
 * outcome into a DirectoryAnswer. askDirectory first checks the settings with
 * directorySettingsProblem. It then opens a connection, binds as the search account when one is
 * named, finds the user's entry, binds as that entry with the password, and reads the user's
 * groups as that user. roleForGroups maps those groups to a role. Faults before the code is known
 * to be the directory's go through unavailable, so the program's own users can still log in;
 * faults after that go through refused. Most messages begin with one of the header's fixed texts,
 * which isDirectoryRefusal recognises.
 */
#include "frame/directorylogin.h"

#include "frame/login.h"
#include "platform/ldapconnection.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

namespace qorid {

namespace {

const QString kGroupRolePrefix = QStringLiteral("GroupRole");
// Timeout is clamped to 1..120 seconds: a setting of 0 becomes 1 and 600 becomes 120.
constexpr int kLongestTimeoutSeconds = 120;

// Accepts "localhost" in any case, or an address literal that parses as a loopback address. A
// bracketed IPv6 form such as "[::1]" is unwrapped first. Other host names never parse as
// addresses, so they are not treated as loopback.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString address = host;
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
        address = address.mid(1, address.size() - 2);
    const QHostAddress parsed(address);
    return !parsed.isNull() && parsed.isLoopback();
}

// Why a password sent to `uri` could be read on the way; empty when it
// cannot.
QString transportProblem(const LdapUri &uri, bool startTls)
{
    // ldaps encrypts the connection and ldapi uses a local socket, so neither sends the password
    // over the network in clear.
    if (uri.scheme == QLatin1String("ldaps") || uri.scheme == QLatin1String("ldapi"))
        return {};
    if (uri.scheme != QLatin1String("ldap"))
        return QStringLiteral("%1:// is not an LDAP scheme (ldaps://, ldap:// or ldapi://)").arg(uri.scheme);
    // Plain ldap is accepted only with StartTls or when the host is this machine.
    if (startTls || isLoopbackHost(uri.host))
        return {};
    // A URI with no host is named "the default host" in the message.
    const QString host = uri.host.isEmpty() ? QStringLiteral("the default host") : uri.host;
    return QStringLiteral("ldap:// to %1 would send passwords in clear; use ldaps:// or StartTls=true (plain ldap:// only to 127.0.0.1 or localhost)")
        .arg(host);
}

QString uriProblems(const DirectorySettings &directory)
{
    // Uri may list several URIs. Each must parse and pass the transport check, and the first
    // problem found is returned.
    const auto uris = parseLdapUris(directory.uri);
    if (!uris.ok())
        return uris.problem().detail;
    for (const LdapUri &uri : uris.value()) {
        if (QString problem = transportProblem(uri, directory.startTls); !problem.isEmpty())
            return problem;
    }
    return {};
}

bool isAttributeName(const QString &name)
{
    // The pattern is an ASCII letter followed by letters, digits or hyphens: "uid" passes, "1uid"
    // and "uid)" fail. askDirectory puts the name into the filter unescaped, so this check keeps
    // parentheses, "=" and "*" out of it.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    return pattern.match(name).hasMatch();
}

// Only an Accepted answer carries a user code and role, so every other answer leaves them empty.
DirectoryAnswer answer(DirectoryVerdict verdict, const QString &message) { return DirectoryAnswer{verdict, message, {}, {}}; }

// For example, "The directory cannot be reached. (timeout)".
QString withDetail(const QString &message, const QString &detail) { return QStringLiteral("%1 (%2)").arg(message, detail); }

// The directory could not say whether the code is its own.
DirectoryAnswer unavailable(const LdapProblem &problem)
{
    // The verdict is always Unavailable, so the program's own users still decide. Referral and
    // TooLarge get fixed texts, Unreachable adds its detail in parentheses, and any other kind
    // puts the detail after kDirectoryRefusedAnswer.
    switch (problem.kind) {
    case LdapProblemKind::Referral: return answer(DirectoryVerdict::Unavailable, kDirectoryReferral);
    case LdapProblemKind::TooLarge: return answer(DirectoryVerdict::Unavailable, kDirectoryTooLarge);
    case LdapProblemKind::Unreachable: return answer(DirectoryVerdict::Unavailable, withDetail(kDirectoryUnreachable, problem.detail));
    default: return answer(DirectoryVerdict::Unavailable, QStringLiteral("%1 %2").arg(kDirectoryRefusedAnswer, problem.detail));
    }
}

// The code is the directory's; the log-in cannot go on.
DirectoryAnswer refused(const LdapProblem &problem)
{
    // An unreachable directory stays Unavailable even at this stage. A wrong password gives
    // kLoginRefused, and other faults are Refused with their detail.
    switch (problem.kind) {
    case LdapProblemKind::Unreachable: return unavailable(problem);
    case LdapProblemKind::InvalidCredentials: return answer(DirectoryVerdict::Refused, kLoginRefused);
    case LdapProblemKind::Referral: return answer(DirectoryVerdict::Refused, kDirectoryReferral);
    case LdapProblemKind::TooLarge: return answer(DirectoryVerdict::Refused, kDirectoryTooLarge);
    default: return answer(DirectoryVerdict::Refused, QStringLiteral("%1 %2").arg(kDirectoryRefusedAnswer, problem.detail));
    }
}

// What went wrong connecting, with a hint where a certificate that is not
// trusted looks the same as a server that does not answer.
QString connectionProblem(const DirectorySettings &directory, const LdapProblem &problem)
{
    // Encryption is assumed when StartTls is set or any listed URI is ldaps. In that case the
    // certificate hint is added, except when the detail begins "StartTLS failed: Protocol error";
    // that detail is returned unchanged.
    const bool encrypted = directory.startTls || directory.uri.contains(QLatin1String("ldaps://"), Qt::CaseInsensitive);
    if (!encrypted || problem.detail.startsWith(QLatin1String("StartTLS failed: Protocol error")))
        return problem.detail;
    return QStringLiteral("%1; if the directory answers, CaCertFile must name the authority of its certificate").arg(problem.detail);
}

DirectoryAnswer settingsUnusable(const QString &problem)
{
    // A settings fault is Unavailable rather than Refused, so a misconfigured section does not
    // lock out the program's own users.
    return answer(DirectoryVerdict::Unavailable, QStringLiteral("%1 %2").arg(kDirectorySettingsUnusable, problem));
}

// Binds as the search account when the settings name one.
std::optional<DirectoryAnswer> bindSearchAccount(LdapConnection &connection, const DirectorySettings &directory)
{
    // Returns nullopt to go on, or the answer to return. With no BindDn, the searches run
    // anonymously.
    if (directory.bindDn.isEmpty())
        return std::nullopt;
    QFile file(directory.bindPasswordFile);
    if (!file.open(QIODevice::ReadOnly))
        return settingsUnusable(QStringLiteral("BindPasswordFile %1 cannot be read: %2").arg(directory.bindPasswordFile, file.errorString()));
    // Only the file's first line is used, with CR and LF removed, so a trailing newline is not
    // taken as part of the password.
    const QString password = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const auto problem = connection.bind(directory.bindDn, password);
    if (!problem)
        return std::nullopt;
    // Only an unreachable server is reported as unavailable; any other bind failure is blamed on
    // the BindDn settings.
    if (problem->kind == LdapProblemKind::Unreachable)
        return unavailable(*problem);
    return settingsUnusable(QStringLiteral("the directory refused BindDn %1: %2").arg(directory.bindDn, problem->detail));
}

// The user's groups under GroupBase, read as the user.
LdapResult<LdapSearchAnswer> searchGroups(LdapConnection &connection, const DirectorySettings &directory, const QString &userDn,
                                          const QString &userCode)
{
    const QString dn = escapeLdapFilterValue(userDn);
    // Matches groups that name the user's DN in member or uniqueMember, or the user's code in
    // memberUid. Both values are escaped, and at most maxGroups entries are asked for.
    const QString filter = QStringLiteral("(|(member=%1)(uniqueMember=%1)(memberUid=%2))").arg(dn, escapeLdapFilterValue(userCode));
    return connection.search(LdapSearch{directory.groupBase, filter, {}, directory.maxGroups});
}

// The code as the entry holds it (memberUid compares it exactly); the typed
// code when the entry gives none that matches.
QString storedUserCode(const LdapEntry &entry, const DirectorySettings &directory, const QString &typed)
{
    // The first stored value equal to the typed code, ignoring case, is returned; for example,
    // typed "JSMITH" with uid "jsmith" gives "jsmith".
    for (const QString &value : entry.values(directory.userAttribute)) {
        if (value.compare(typed, Qt::CaseInsensitive) == 0)
            return value;
    }
    return typed;
}

} // namespace

bool isDirectoryRefusal(const QString &text)
{
    // A text matches when it equals a fixed text or continues it after a space with a detail.
    // kLoginRefused is not in this list.
    for (const QString *known : {&kDirectoryUnreachable, &kDirectoryNoRole, &kDirectoryReferral, &kDirectoryTooLarge, &kDirectoryAmbiguous,
                                 &kDirectorySettingsUnusable, &kDirectoryRefusedAnswer}) {
        if (text == *known || text.startsWith(*known + QLatin1Char(' ')))
            return true;
    }
    return false;
}

std::optional<GroupRole> parseGroupRole(const QString &line)
{
    // The split is at the last "=": "cn=ops,dc=site = Operator" gives DN "cn=ops,dc=site" and role
    // "Operator". It gives nullopt when there is no "=", when either side is empty, or when the DN
    // normalises to empty.
    const qsizetype equals = line.lastIndexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    GroupRole groupRole{line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
    if (groupRole.groupDn.isEmpty() || groupRole.role.isEmpty() || normalizedLdapDn(groupRole.groupDn).isEmpty())
        return std::nullopt;
    return groupRole;
}

std::optional<DirectorySettings> readDirectorySettings(const Settings &settings)
{
    const IniFile ini = settings.qorCentIni();
    DirectorySettings directory;
    directory.uri = ini.readString(kDirectorySection, QStringLiteral("Uri")).trimmed();
    // Without a Uri no directory is used, and none of the other keys is read.
    if (directory.uri.isEmpty())
        return std::nullopt;
    const auto text = [&](const char *key, const QString &fallback = {}) {
        return ini.readString(kDirectorySection, QString::fromLatin1(key), fallback).trimmed();
    };
    directory.startTls = ini.readBool(kDirectorySection, QStringLiteral("StartTls"), false);
    directory.caCertFile = text("CaCertFile");
    directory.bindDn = text("BindDn");
    directory.bindPasswordFile = text("BindPasswordFile");
    directory.userBase = text("UserBase");
    // The fallback is the struct's default, "uid".
    directory.userAttribute = text("UserAttribute", directory.userAttribute);
    directory.groupBase = text("GroupBase");
    directory.timeoutSeconds =
        std::clamp(ini.readInteger(kDirectorySection, QStringLiteral("Timeout"), directory.timeoutSeconds), 1, kLongestTimeoutSeconds);
    // MaxGroups is raised to at least 1, with no upper bound.
    directory.maxGroups = std::max(1, ini.readInteger(kDirectorySection, QStringLiteral("MaxGroups"), directory.maxGroups));
    // Every key that begins with "GroupRole" in any case is read, for example GroupRole1 and
    // GroupRole2.
    for (const QString &key : ini.keyNames(kDirectorySection)) {
        if (!key.startsWith(kGroupRolePrefix, Qt::CaseInsensitive))
            continue;
        const QString line = ini.readString(kDirectorySection, key);
        if (const auto groupRole = parseGroupRole(line))
            directory.groupRoles.push_back(*groupRole);
        else
            directory.groupRoles.push_back(GroupRole{line, QString()});
    }
    return directory;
}

QString directorySettingsProblem(const DirectorySettings &directory)
{
    // The checks run in a fixed order, and only the first problem found is returned.
    if (QString problem = uriProblems(directory); !problem.isEmpty())
        return problem;
    if (directory.userBase.isEmpty())
        return QStringLiteral("UserBase is missing");
    if (directory.groupBase.isEmpty())
        return QStringLiteral("GroupBase is missing");
    if (!isAttributeName(directory.userAttribute))
        return QStringLiteral("UserAttribute %1 is not an attribute name").arg(directory.userAttribute);
    if (!directory.bindDn.isEmpty() && directory.bindPasswordFile.isEmpty())
        return QStringLiteral("BindDn needs BindPasswordFile");
    if (directory.groupRoles.empty())
        return QStringLiteral("no GroupRole line gives a role");
    for (const GroupRole &groupRole : directory.groupRoles) {
        if (groupRole.role.isEmpty())
            return QStringLiteral("the GroupRole line \"%1\" is not \"GROUP-DN = ROLE\"").arg(groupRole.groupDn);
    }
    return {};
}

std::optional<QString> roleForGroups(const std::vector<GroupRole> &groupRoles, const QStringList &groupDns)
{
    // Both sides are normalised and compared ignoring case. GroupRole order decides, not the order
    // in which the groups came back: a user in groups A and B, with lines "B = Viewer" then "A =
    // Admin", gets Viewer.
    QStringList normalGroups;
    for (const QString &dn : groupDns)
        normalGroups << normalizedLdapDn(dn);
    for (const GroupRole &groupRole : groupRoles) {
        if (normalGroups.contains(normalizedLdapDn(groupRole.groupDn), Qt::CaseInsensitive))
            return groupRole.role;
    }
    return std::nullopt;
}

DirectoryAnswer askDirectory(const DirectorySettings &directory, const QString &userCode, const QString &password)
{
    // Unusable settings are reported before any connection is tried.
    if (QString problem = directorySettingsProblem(directory); !problem.isEmpty())
        return settingsUnusable(problem);
    LdapConnectionOptions options;
    options.uri = directory.uri;
    options.startTls = directory.startTls;
    options.caCertFile = directory.caCertFile;
    options.timeout = std::chrono::seconds(directory.timeoutSeconds);
    auto opened = LdapConnection::open(options);
    if (!opened.ok())
        return answer(DirectoryVerdict::Unavailable, withDetail(kDirectoryUnreachable, connectionProblem(directory, opened.problem())));
    LdapConnection &connection = *opened.value();
    if (auto refusal = bindSearchAccount(connection, directory))
        return *refusal;

    const QString filter = QStringLiteral("(%1=%2)").arg(directory.userAttribute, escapeLdapFilterValue(userCode));
    // At most two entries are asked for, holding only UserAttribute. Two are enough to tell one
    // account from several.
    const auto users = connection.search(LdapSearch{directory.userBase, filter, {directory.userAttribute}, 2});
    if (!users.ok())
        return unavailable(users.problem());
    if (users.value().entries.empty()) {
        // An entry behind a referral might hold the code: say so rather
        // than let a program user of that code in.
        if (users.value().referred)
            return answer(DirectoryVerdict::Unavailable, kDirectoryReferral);
        // The code is not the directory's, so the users table decides.
        return answer(DirectoryVerdict::NotADirectoryUser, {});
    }
    if (users.value().entries.size() > 1)
        return answer(DirectoryVerdict::Refused, kDirectoryAmbiguous);

    const LdapEntry &entry = users.value().entries.front();
    // After this bind the connection acts as the user, so the group search below runs with the
    // user's rights. Any bind failure refuses the log-in.
    if (const auto problem = connection.bind(entry.dn, password))
        return refused(*problem);
    const QString code = storedUserCode(entry, directory, userCode);
    const auto groups = searchGroups(connection, directory, entry.dn, code);
    if (!groups.ok())
        return refused(groups.problem());
    QStringList groupDns;
    for (const LdapEntry &group : groups.value().entries)
        groupDns << group.dn;
    const auto role = roleForGroups(directory.groupRoles, groupDns);
    // Without a role, a referred group search names the referral, because the groups behind it
    // might have given a role.
    if (!role)
        return answer(DirectoryVerdict::Refused, groups.value().referred ? kDirectoryReferral : kDirectoryNoRole);
    // The code as the directory stores it is returned, not as it was typed.
    return DirectoryAnswer{DirectoryVerdict::Accepted, {}, code, *role};
}

} // namespace qorid
