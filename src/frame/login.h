#pragma once
// Logging in against the central users table of this product.
//
// Passwords are kept only as Argon2id hashes. A refusal never says whether
// the user code or the password was wrong, and every refusal costs the same
// Argon2id work, so neither the answer nor its time tells which user codes
// exist.

#include "frame/settings.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <chrono>
#include <functional>

namespace qorid {

inline const QString kProductName = QStringLiteral("QorID");

struct LoggedInUser {
    QString code;
    // For a directory user: whether the role its groups give may manage
    // users.
    bool administrator = false;
    QString securityCode;
    // The role the directory's groups gave a user of the site's directory;
    // empty for a user of this program, whose role is in the users table.
    QString directoryRole;

    bool fromDirectory() const { return !directoryRole.isEmpty(); }
};

// The text shown for every refused log-in.
inline const QString kLoginRefused = QStringLiteral("The user code or password is not correct");
// The text shown to a user who has no password of this program yet, as every
// user of an installation from before this program kept passwords.
inline const QString kFirstPasswordNeeded =
    QStringLiteral("This user has no password yet. An administrator must set a first password (qoridctl user set-password).");

// True for the answers of checkLogin that refuse the person logging in, as
// against a users database that cannot be reached or read. The directory's
// refusals (frame/directorylogin.h) are among them, "The directory cannot be
// reached." too: the person may try again or another may log in.
bool isLoginRefusal(const QString &error);

// Adds the password-hash and role columns to the users table of an
// installation made before this program kept passwords and roles there, and
// the table of the site's own roles. Runs before every log-in; does nothing
// when they are there.
Status upgradeUsersTable(const Database &central);

// The hash a log-in attempt is checked against: the stored one, or, for an
// unknown user or one without a password (empty `storedHash`), a decoy of
// the same cost, so that every attempt does the same work.
QString hashForLoginCheck(const QString &storedHash);

// Checks `userCode` and `password` against the users of this product in the
// central database named by the settings, after upgrading its users table.
// A site with a [Directory] section asks its directory first (see
// frame/directorylogin.h).
Result<LoggedInUser> checkLogin(const Settings &settings, const QString &userCode, const QString &password);

// What a refused log-in without the dialogue costs, so that guessing is slow.
inline constexpr std::chrono::milliseconds kRefusedLoginDelay{1000};
using LoginWait = std::function<void(std::chrono::milliseconds)>;

// A log-in without the dialogue (qorid --user, qoridctl): checkLogin, then,
// on a refusal, `wait` (by default sleeping) for kRefusedLoginDelay.
Result<LoggedInUser> logInWithoutDialogue(const Settings &settings, const QString &userCode, const QString &password, const LoginWait &wait = {});

} // namespace qorid

namespace qorid {

// Repeated refusals slow down: after the n-th refusal in a row the next
// attempt waits 2^(n-1) seconds, at most 30.
class LoginThrottle {
public:
    void recordRefusal() { ++m_refusals; }
    void recordSuccess() { m_refusals = 0; }
    int refusals() const { return m_refusals; }
    int delayMilliseconds() const;

private:
    int m_refusals = 0;
};

} // namespace qorid
