#pragma once
// Password hashes for the users table: Argon2id through libsodium.

#include "platform/result.h"

#include <QString>

namespace qorid {

// A self-describing Argon2id hash string ("$argon2id$v=19$...").
Result<QString> hashPassword(const QString &password);
// True when `password` matches `hash`; false for any malformed hash.
bool verifyPassword(const QString &password, const QString &hash);
// True when `hash` is a well-formed Argon2id hash made with the cost
// hashPassword uses now, so that verifying against it takes as long as
// verifying against a password hashed today.
bool hasCurrentHashCost(const QString &hash);

} // namespace qorid
