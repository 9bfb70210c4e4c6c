#pragma once
// Creating a Firebird database file, which the SQL driver cannot do.

#include "platform/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qorid {

// Creates an empty database (UTF-8, dialect 3) at `path` on `server`, or on
// the embedded engine when `server` is empty.
Status createFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password);

// Removes a database file through the engine (tests and failed site creation).
Status dropFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password);

// Runs schema changes (DDL) in one transaction of their own on the open
// Firebird connection `db`, committed together or rolled back together.
// Firebird applies schema changes at commit, so that is where "object in
// use" and the like surface; the transaction is then rolled back here. (Qt's
// driver forgets a transaction whose commit failed, which leaves it open,
// holding its locks, until the connection closes.)
Status executeSchemaChangesInOwnTransaction(const QSqlDatabase &db, const QStringList &statements);

} // namespace qorid
