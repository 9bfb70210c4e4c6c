#pragma once
// Reading Microsoft Access databases (Jet 3 and Jet 4 .mdb, ACE .accdb of
// Access 2007 to 2019) through mdbtools' libmdb and its SQL engine libmdbsql.
//
// mdbtools' SQL is a small subset of Access SQL: one table, the columns or
// "*", an optional WHERE of simple comparisons joined by AND, OR and NOT,
// TOP n and LIMIT n. Table and column names may be written in brackets
// ("[Order Details]"), strings in single quotes. Comparisons mdbtools 1.0
// evaluates wrongly (on dates, IS NULL, a number against a text) are refused
// with a message here rather than answered with the wrong rows.
//
// One statement is open at a time; running another closes the first.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace qorid {

enum class AccessColumnKind {
    Text,     // text, memo, replication id
    Number,   // byte, integer, long, money, single, double, decimal
    Boolean,  // yes/no
    DateTime, // date/time
    Picture,  // OLE object or binary: raw bytes
    Other
};

struct AccessColumn {
    QString name;
    AccessColumnKind kind = AccessColumnKind::Text;
};

class AccessDatabase {
public:
    AccessDatabase();
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase &) = delete;
    AccessDatabase &operator=(const AccessDatabase &) = delete;

    // Opens the file for reading. A file that is not an Access database, an
    // encrypted one or one of a format mdbtools does not know is refused
    // with a message naming the file.
    Status open(const QString &path);
    void close();
    bool isOpen() const;
    const QString &path() const { return m_path; }

    // The user tables, in catalogue order.
    QStringList tableNames() const;

    // Runs a statement; its columns are then known and its rows fetched in
    // table order. The statement's text may span several lines.
    Status execute(const QString &sql);
    const std::vector<AccessColumn> &columns() const { return m_columns; }
    // Moves to the next row; false after the last.
    bool fetch();
    // The current row's value of a column: text and numbers as text, yes/no
    // as bool, dates as QDateTime (or mdbtools' text when it is no valid
    // date), pictures and empty values as a null QVariant.
    QVariant value(int column) const;
    // The bytes of a picture column in the current row (empty when none).
    QByteArray pictureBytes(int column) const;

private:
    struct State;
    void finishStatement();

    std::unique_ptr<State> m_state;
    QString m_path;
    std::vector<AccessColumn> m_columns;
};

// The names of mdbtools' SQL words and constructs the engine refuses, found
// in `sql`, for telling the operator what to change ("ORDER BY", "JOIN",
// ...). Empty when none of the known ones is there.
QStringList unsupportedAccessSql(const QString &sql);

} // namespace qorid
