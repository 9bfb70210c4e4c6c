#pragma once
// The default of an existing text column: reading it, and giving a column
// without one a default. Neither back end here has one statement for both:
// Firebird alters the column; SQLite keeps a table's definition as text, and
// a default (which does not change how rows are stored) is changed in that
// text, as SQLite documents for such changes.

#include "platform/db/database.h"

#include <QStringList>

#include <optional>

namespace qorid {

enum class ColumnDefault {
    NoColumn, // the table or the column does not exist
    None,     // rows inserted without the column hold NULL
    Present
};

Result<ColumnDefault> readColumnDefault(const Database &db, const QString &table, const QString &column);

// Gives `column` of `table` the default `value`; the table and column names
// are the program's own (plain identifiers). Answers the statements it
// executed. Nothing is changed when it fails. "MSSQL" databases are kept by
// their server's administrator: refused.
Result<QStringList> setColumnDefault(const Database &db, const QString &table, const QString &column, const QString &value);

// The definition `createStatement` (a CREATE TABLE text) with `column` given
// the default `value`; nullopt when the column is not found in it or already
// declares a default.
std::optional<QString> withColumnDefault(const QString &createStatement, const QString &column, const QString &value);

} // namespace qorid
