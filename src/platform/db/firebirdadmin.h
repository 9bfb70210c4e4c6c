#pragma once
// Creating a Firebird database file, which the SQL driver cannot do.

#include "platform/result.h"

#include <QString>

namespace qorid {

// Creates an empty database (UTF-8, dialect 3) at `path` on `server`, or on
// the embedded engine when `server` is empty.
Status createFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password);

// Removes a database file through the engine (tests and failed site creation).
Status dropFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password);

} // namespace qorid
