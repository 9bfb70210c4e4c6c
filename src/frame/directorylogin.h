#pragma once
// Logging in with an account of the site's LDAP directory.
//
// A site that keeps its people in a directory names it in the [Directory]
// section of QorCent.INI. The log-in then asks the directory first:
//
//   1. connect (ldaps://, or ldap:// with StartTls; plain ldap:// and
//      ldapi:// only on this machine) and, with BindDn, bind as the search
//      account, else search anonymously;
//   2. find the user's entry under UserBase by UserAttribute (uid) equal to
//      the user code, the code escaped so that it matches only itself;
//   3. bind as that entry with the password;
//   4. as the user, read the groups under GroupBase that name the user as
//      member, uniqueMember or memberUid;
//   5. the first GroupRole line (in the file's order) naming one of those
//      groups gives the role.
//
// A user code the directory does not hold is a user of this program and is
// checked against the users table as before. A code the directory holds is
// the directory's alone: a wrong password, no group that gives a role, an
// answer too large or a referral refuses the log-in, and a program user of
// the same code is not used. When the directory cannot be reached (no
// answer within Timeout seconds, StartTLS refused, a certificate not
// trusted) the program's own users still log in, and any other code is
// taken for a directory user and told "The directory cannot be reached.".
// The same holds, each with its own message, when the search for the code
// is referred elsewhere, answers too much or is refused, and for settings
// that would send passwords in clear over the network.
// Nothing the directory answers is stored; the password is never written.

#include "frame/settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

inline const QString kDirectorySection = QStringLiteral("Directory");

// The texts of a directory log-in that refuses the person, as against a
// fault of the site.
inline const QString kDirectoryUnreachable = QStringLiteral("The directory cannot be reached.");
inline const QString kDirectoryNoRole = QStringLiteral("Your directory account is in no group that gives a role in QorID.");
inline const QString kDirectoryReferral = QStringLiteral("The directory referred the log-in elsewhere; referrals are not followed.");
inline const QString kDirectoryTooLarge = QStringLiteral("The directory's answer is larger than QorID accepts.");
inline const QString kDirectoryAmbiguous = QStringLiteral("The directory holds more than one account with this user code.");
inline const QString kDirectorySettingsUnusable = QStringLiteral("The [Directory] settings of QorCent.INI cannot be used:");
inline const QString kDirectoryRefusedAnswer = QStringLiteral("The directory refused the log-in:");

// True for every text above, with or without the detail that follows it.
bool isDirectoryRefusal(const QString &text);

struct GroupRole {
    QString groupDn;
    QString role;
};

struct DirectorySettings {
    QString uri;
    bool startTls = false;
    QString caCertFile;
    QString bindDn;
    QString bindPasswordFile;
    QString userBase;
    QString userAttribute = QStringLiteral("uid");
    QString groupBase;
    std::vector<GroupRole> groupRoles;
    int timeoutSeconds = 5;
    int maxGroups = 200;
};

// The [Directory] section; nullopt when it names no Uri (no directory).
std::optional<DirectorySettings> readDirectorySettings(const Settings &settings);

// Why the settings cannot be used (a plain ldap:// to another machine
// without StartTls, a missing UserBase or GroupBase, a GroupRole line
// without "="); empty when they can.
QString directorySettingsProblem(const DirectorySettings &directory);

// "GROUP-DN = ROLE": split at the last "=", so the name's own "=" stay.
std::optional<GroupRole> parseGroupRole(const QString &line);

// The role the first GroupRole line naming one of `groupDns` gives.
std::optional<QString> roleForGroups(const std::vector<GroupRole> &groupRoles, const QStringList &groupDns);

enum class DirectoryVerdict {
    // The directory knows the user, the password and a role.
    Accepted,
    // The directory knows the user code and refuses the log-in.
    Refused,
    // The directory has no such user code: the program's users decide.
    NotADirectoryUser,
    // The directory cannot be asked: the program's users decide, other
    // codes get `message`.
    Unavailable,
};

struct DirectoryAnswer {
    DirectoryVerdict verdict = DirectoryVerdict::Unavailable;
    // The message for the person logging in (Refused, Unavailable).
    QString message;
    // Accepted: the code as the directory holds it and the role its groups
    // give.
    QString userCode;
    QString role;
};

// Asks the directory about `userCode` and `password` (steps 1 to 5 above).
DirectoryAnswer askDirectory(const DirectorySettings &directory, const QString &userCode, const QString &password);

} // namespace qorid
