/*
 * Hashes passwords with Argon2id through libsodium at its interactive cost, checks a password
 * against a stored hash, and tells whether a stored hash was made at that cost. libsodium is
 * initialised lazily, once, by the first call to any of them.
 */
#include "platform/passwordhash.h"

#include <sodium.h>

#include <QByteArray>

namespace qorid {

namespace {

// Argon2id's cost: two passes over 64 MiB.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool sodiumReady()
{
    // The static is initialised once even when called from several threads; sodium_init gives a
    // negative value only on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

Result<QString> hashPassword(const QString &password)
{
    if (!sodiumReady())
        return makeError(QStringLiteral("The password library could not start"));
    const QByteArray clear = password.toUtf8();
    // libsodium writes a NUL-terminated string that fits this buffer.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, clear.constData(), static_cast<unsigned long long>(clear.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return makeError(QStringLiteral("Not enough memory to hash the password"));
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray clear = password.toUtf8();
    const QByteArray stored = hash.toLatin1();
    // The stored text and its terminator must fit within crypto_pwhash_STRBYTES, the buffer size
    // libsodium reads.
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored.constData(), clear.constData(), static_cast<unsigned long long>(clear.size())) == 0;
}

bool hasCurrentHashCost(const QString &hash)
{
    if (!sodiumReady() || !hash.startsWith(QLatin1String("$argon2id$")))
        return false;
    const QByteArray stored = hash.toLatin1();
    // Gives 0 only when the hash is well formed and its parameters match kOpsLimit and kMemLimit.
    return crypto_pwhash_str_needs_rehash(stored.constData(), kOpsLimit, kMemLimit) == 0;
}

} // namespace qorid
