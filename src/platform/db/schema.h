#pragma once
// Table definitions independent of the back end; a dialect turns them into
// its CREATE TABLE statement.

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

enum class ColumnType {
    Text, // varchar(size)
    Integer,
    Float,     // double precision
    Timestamp, // date and time
    Blob,      // pictures and raw bytes
    Memo,      // long text
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;          // characters, for Text
    QString defaultText{}; // a text column's default for rows inserted without it; empty: none
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;

    const ColumnDef *column(const QString &columnName) const;
};

// A text constant as a table definition writes it ('it''s'): a default is
// part of the definition, where no value can be bound.
QString sqlTextLiteral(const QString &text);

} // namespace qorid
