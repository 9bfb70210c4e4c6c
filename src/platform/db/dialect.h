#pragma once
// What differs between the back ends: catalogue checks, column types and the
// small rewrites a statement written for the server needs elsewhere.

#include "platform/db/backend.h"
#include "platform/db/schema.h"
#include "platform/db/sqlquery.h"

#include <memory>

namespace qorid {

class Dialect {
public:
    virtual ~Dialect() = default;

    virtual BackendKind kind() const = 0;
    // Queries answering one row with one count, greater than 0 when the
    // table or column exists; names are compared in upper case.
    virtual SqlQuery tableExistsQuery(const QString &table) const = 0;
    virtual SqlQuery columnExistsQuery(const QString &table, const QString &column) const = 0;

    // A query answering one row with one count, greater than 0 when an
    // index of that name exists (compared in upper case).
    virtual SqlQuery indexExistsQuery(const QString &index) const = 0;
    // What follows an ordered select to keep `rows` rows after skipping
    // `offset` of them, with both values bound.
    virtual SqlQuery rowWindow(qint64 offset, qint64 rows) const = 0;

    virtual QString columnType(const ColumnDef &column) const = 0;
    QString createTableStatement(const TableDef &table) const;

    // Adapts a statement written for the InterBase-type server to this back
    // end (column types the back end does not know).
    virtual QString adaptStatement(const QString &statement) const { return statement; }

    // Whether a table created or dropped inside a transaction can be used by
    // later statements of the same transaction. Firebird applies schema
    // changes only at commit, so there a rebuilt table is filled in a second
    // transaction.
    virtual bool schemaChangesUsableBeforeCommit() const { return true; }

    static std::unique_ptr<Dialect> create(BackendKind kind);
};

} // namespace qorid
