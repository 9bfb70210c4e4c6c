#pragma once
// The three kinds of database back end and how a connection is described.

#include <QString>
#include <QStringList>

namespace qorid {

enum class BackendKind {
    Standard,  // "STANDARD": local tables, kept here in one SQLite file per folder
    MsSql,     // "MSSQL": SQL Server through ODBC
    InterBase, // any other driver name: Firebird, "server - path"
};

BackendKind backendKindFromType(const QString &databaseType);

// The name of the SQLite file that holds the tables of a local-table folder.
inline const QString kLocalTablesFileName = QStringLiteral("qorid.db");

struct ServerLocation {
    QString server;
    QString path;
};

// Splits "server - path" at the first " - ". A value without the separator is
// a path on the local (embedded) engine.
ServerLocation splitServerLocation(const QString &location);

// One of the four connections, with its driver name and its parameters as
// "NAME=value" lines.
struct ConnectionSpec {
    QString name;
    QString driverName;
    BackendKind kind = BackendKind::Standard;
    QStringList parameters;

    QString parameter(const QString &key) const;
};

} // namespace qorid
