#pragma once
// The password that guards "Biometric Units Configuration".
//
// global.ini [Bio] Pass says whether it is asked (default true). The
// password is a setting: [Bio] PasswordHash holds its Argon2id hash; a site
// that has not set one keeps the delivered password 4630.

#include "platform/result.h"

#include <QString>

namespace qorid {

class Settings;

inline const QString kDefaultBiometricPassword = QStringLiteral("4630");
inline const QString kInvalidPassword = QStringLiteral("Invalid password");

bool biometricPasswordAsked(const Settings &settings);
bool biometricPasswordMatches(const Settings &settings, const QString &entered);
// Stores the hash of `password` as the site's biometric password.
Status setBiometricPassword(const Settings &settings, const QString &password);

} // namespace qorid
