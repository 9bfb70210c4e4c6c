/*
 * Checks and sets the password kept under the [Bio] section of the global settings file. With no
 * stored hash (missing, empty or only spaces), the entered text must equal the delivered default.
 * Otherwise the entered text is verified against the stored hash, which setBiometricPassword
 * writes.
 */
#include "access/biometricpassword.h"

#include "frame/settings.h"
#include "platform/passwordhash.h"

namespace qorid {

namespace {
const QString kSection = QStringLiteral("Bio");
const QString kHashKey = QStringLiteral("PasswordHash");
IniFile globalIni(const Settings &settings) { return settings.globalFile(QStringLiteral("global.ini")); }
} // namespace

bool biometricPasswordAsked(const Settings &settings) { return globalIni(settings).readBool(kSection, QStringLiteral("Pass"), true); }

bool biometricPasswordMatches(const Settings &settings, const QString &entered)
{
    // Trimmed, so a hash key holding only spaces counts as unset and the default password still
    // works.
    const QString hash = globalIni(settings).readString(kSection, kHashKey).trimmed();
    if (hash.isEmpty())
        return entered == kDefaultBiometricPassword;
    return verifyPassword(entered, hash);
}

Status setBiometricPassword(const Settings &settings, const QString &password)
{
    // An empty password is refused before hashing, so the stored hash never stands for the empty
    // text.
    if (password.isEmpty())
        return makeError(QStringLiteral("The password cannot be empty"));
    const auto hash = hashPassword(password);
    if (!hash)
        return makeError(hash.error());
    return globalIni(settings).writeString(kSection, kHashKey, *hash);
}

} // namespace qorid
