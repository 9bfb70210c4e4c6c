#pragma once
// What the central users table says of one user of this product: the
// administrator flag and the security code.
//
// One rule for every reader: the row is found by the product name in any
// case and the user code as stored (the log-in answers the stored code, and
// the table's key may hold codes that differ only in case); the flag is
// true when it starts with T once upper-cased ("True", "TRUE", "T").

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qorid {

struct UserRights {
    bool administrator = false;
    QString securityCode;
};

// The rights of `userCode`; nullopt when this product has no such user.
Result<std::optional<UserRights>> readUserRights(const Database &central, const QString &userCode);

// The same flag rule inside a statement, for counting administrators.
inline const QString kAdministratorCondition = QStringLiteral("upper(lAdministrator) like 'T%'");

} // namespace qorid
