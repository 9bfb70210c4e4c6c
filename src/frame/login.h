#pragma once
// Logging in against the central users table of this product.
//
// Passwords are kept only as Argon2id hashes. A refusal never says whether
// the user code or the password was wrong.

#include "frame/settings.h"
#include "platform/result.h"

#include <QString>

namespace qorid {

inline const QString kProductName = QStringLiteral("QorID");

struct LoggedInUser {
    QString code;
    bool administrator = false;
    QString securityCode;
};

// The text shown for every refused log-in.
inline const QString kLoginRefused = QStringLiteral("The user code or password is not correct");

// Checks `userCode` and `password` against the users of this product in the
// central database named by the settings.
Result<LoggedInUser> checkLogin(const Settings &settings, const QString &userCode, const QString &password);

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
