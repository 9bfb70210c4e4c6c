/*
 * Three Dialect implementations, one per back end, supply the catalogue queries, column type
 * names, row-window clauses and statement rewrites that differ between SQLite, Firebird and SQL
 * Server, and Dialect::create picks one from a BackendKind. Each catalogue query counts matches in
 * the system tables and binds the upper-cased name as a value instead of splicing it into the
 * text. createTableStatement asks the chosen dialect for each column's type, so only columnType
 * varies between back ends.
 */
#include "platform/db/dialect.h"

#include <QRegularExpression>

namespace qorid {

// Table and column names go into the text as they stand, unquoted; only the default value passes
// through sqlTextLiteral. For table T with one Text column A of size 10, no default and primary
// key A, SQLite gives CREATE TABLE T (A varchar(10), PRIMARY KEY (A)).
QString Dialect::createTableStatement(const TableDef &table) const
{
    QStringList parts;
    for (const ColumnDef &column : table.columns) {
        QString part = column.name + QLatin1Char(' ') + columnType(column);
        if (!column.defaultText.isEmpty())
            part += QStringLiteral(" DEFAULT ") + sqlTextLiteral(column.defaultText);
        parts << part;
    }
    // An empty key list leaves the PRIMARY KEY clause out, so the table is created without one.
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

namespace {

class SqliteDialect final : public Dialect {
public:
    BackendKind kind() const override { return BackendKind::Standard; }

    SqlQuery tableExistsQuery(const QString &table) const override
    {
        // Views count here as well, so a view of that name also makes the count positive.
        return {QStringLiteral("select count(*) from sqlite_master where type in ('table', 'view') and upper(name) = ?"), {table.toUpper()}};
    }

    SqlQuery columnExistsQuery(const QString &table, const QString &column) const override
    {
        return {QStringLiteral("select count(*) from pragma_table_info(?) where upper(name) = ?"), {table, column.toUpper()}};
    }

    SqlQuery indexExistsQuery(const QString &index) const override
    {
        return {QStringLiteral("select count(*) from sqlite_master where type = 'index' and upper(name) = ?"), {index.toUpper()}};
    }

    // Values are bound in placeholder order, so rows comes before offset here, unlike on the other
    // back ends: skipping 20 and keeping 10 binds 10, then 20.
    SqlQuery rowWindow(qint64 offset, qint64 rows) const override { return {QStringLiteral(" limit ? offset ?"), {rows, offset}}; }

    QString columnType(const ColumnDef &column) const override
    {
        switch (column.type) {
        case ColumnType::Text: return QStringLiteral("varchar(%1)").arg(column.size);
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Float: return QStringLiteral("double precision");
        case ColumnType::Timestamp: return QStringLiteral("timestamp");
        case ColumnType::Blob: return QStringLiteral("blob");
        case ColumnType::Memo: return QStringLiteral("text");
        }
        // Reached only for a type value outside the listed cases; the empty string then leaves
        // that column without a type in the CREATE statement.
        return {};
    }

    // Firebird blob types become plain BLOB: BLOB SUB_TYPE TEXT SEGMENT SIZE 80 turns into BLOB,
    // with case ignored and the optional segment size removed along with the rest. The expression
    // is compiled once and reused.
    QString adaptStatement(const QString &statement) const override
    {
        static const QRegularExpression serverBlob(QStringLiteral("BLOB\\s+SUB_TYPE\\s+\\w+(\\s+SEGMENT\\s+SIZE\\s+\\d+)?"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString adapted = statement;
        adapted.replace(serverBlob, QStringLiteral("BLOB"));
        return adapted;
    }
};

class FirebirdDialect final : public Dialect {
public:
    BackendKind kind() const override { return BackendKind::InterBase; }
    bool schemaChangesUsableBeforeCommit() const override { return false; }

    SqlQuery tableExistsQuery(const QString &table) const override
    {
        return {QStringLiteral("SELECT count(RDB$RELATION_NAME) FROM RDB$RELATIONS where UPPER(rdb$relation_name) = ?"), {table.toUpper()}};
    }

    SqlQuery columnExistsQuery(const QString &table, const QString &column) const override
    {
        return {QStringLiteral("select count(rdb$field_name) from rdb$relation_fields where UPPER(rdb$relation_name) = ? "
                               "and UPPER(rdb$Field_name) = ?"),
                {table.toUpper(), column.toUpper()}};
    }

    SqlQuery indexExistsQuery(const QString &index) const override
    {
        return {QStringLiteral("select count(rdb$index_name) from rdb$indices where upper(rdb$index_name) = ?"), {index.toUpper()}};
    }

    SqlQuery rowWindow(qint64 offset, qint64 rows) const override
    {
        // Bound offset first, then rows, matching the placeholder order.
        return {QStringLiteral(" offset ? rows fetch next ? rows only"), {offset, rows}};
    }

    QString columnType(const ColumnDef &column) const override
    {
        switch (column.type) {
        case ColumnType::Text: return QStringLiteral("varchar(%1)").arg(column.size);
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Float: return QStringLiteral("double precision");
        case ColumnType::Timestamp: return QStringLiteral("timestamp");
        // These are the blob spellings that the SQLite adaptStatement reduces to BLOB.
        case ColumnType::Blob: return QStringLiteral("BLOB SUB_TYPE 0");
        case ColumnType::Memo: return QStringLiteral("BLOB SUB_TYPE TEXT");
        }
        return {};
    }
};

class MsSqlDialect final : public Dialect {
public:
    // SQL Server keeps the base adaptStatement, so statements pass through it unchanged.
    BackendKind kind() const override { return BackendKind::MsSql; }

    SqlQuery tableExistsQuery(const QString &table) const override
    {
        return {QStringLiteral("select count(*) from INFORMATION_SCHEMA.TABLES where upper(TABLE_NAME) = ?"), {table.toUpper()}};
    }

    SqlQuery columnExistsQuery(const QString &table, const QString &column) const override
    {
        return {QStringLiteral("select count(*) from INFORMATION_SCHEMA.COLUMNS where upper(TABLE_NAME) = ? and upper(COLUMN_NAME) = ?"),
                {table.toUpper(), column.toUpper()}};
    }

    SqlQuery indexExistsQuery(const QString &index) const override
    {
        // sys.indexes covers every table, so an index of that name on any table counts.
        return {QStringLiteral("select count(*) from sys.indexes where upper(name) = ?"), {index.toUpper()}};
    }

    SqlQuery rowWindow(qint64 offset, qint64 rows) const override
    {
        return {QStringLiteral(" offset ? rows fetch next ? rows only"), {offset, rows}};
    }

    QString columnType(const ColumnDef &column) const override
    {
        switch (column.type) {
        case ColumnType::Text: return QStringLiteral("varchar(%1)").arg(column.size);
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Float: return QStringLiteral("float");
        case ColumnType::Timestamp: return QStringLiteral("datetime");
        case ColumnType::Blob: return QStringLiteral("image");
        case ColumnType::Memo: return QStringLiteral("text");
        }
        return {};
    }
};

} // namespace

// Standard is served by the SQLite dialect and InterBase by the Firebird one; a kind outside the
// three cases yields nullptr, which callers must check.
std::unique_ptr<Dialect> Dialect::create(BackendKind kind)
{
    switch (kind) {
    case BackendKind::Standard: return std::make_unique<SqliteDialect>();
    case BackendKind::InterBase: return std::make_unique<FirebirdDialect>();
    case BackendKind::MsSql: return std::make_unique<MsSqlDialect>();
    }
    return nullptr;
}

} // namespace qorid
