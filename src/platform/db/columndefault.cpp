/*
 * Reads whether a column has a default from each back end's catalogue, and gives a column a text
 * default. Firebird is changed with ALTER TABLE; on SQLite, the table's stored CREATE TABLE text
 * is rewritten inside one transaction, with writable_schema switched on and the schema version
 * raised. withColumnDefault does the text edit: definitionRanges splits the column list at its
 * outer commas, definedName picks each part's column name, and the DEFAULT clause is appended to
 * the matching part. Table and column names are checked as plain identifiers before anything is
 * run, because they are written straight into the SQL text.
 */
#include "platform/db/columndefault.h"

#include <QRegularExpression>

#include <vector>

namespace qorid {

namespace {

bool isPlainIdentifier(const QString &name)
{
    // A letter or underscore followed by letters, digits and underscores: "Order_2" passes, "Order
    // Details" and "a-b" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// The column definitions of a CREATE TABLE text: the ranges between the
// commas at the outer level of its parentheses, quotes respected.
struct Range {
    qsizetype start;
    qsizetype end;
};

std::vector<Range> definitionRanges(const QString &statement)
{
    std::vector<Range> ranges;
    // Scanning starts after the first "(". A nested pair such as DECIMAL(10,2) raises the depth,
    // so its comma stays inside one range. The first ")" at depth 0 closes the last range and ends
    // the scan. Example: "CREATE TABLE t (a INT, b DECIMAL(10,2))" gives "a INT" and " b
    // DECIMAL(10,2)". A list that is never closed yields only the ranges ended by commas.
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    if (open < 0)
        return ranges;
    int depth = 0;
    QChar quote;
    qsizetype start = open + 1;
    for (qsizetype at = open + 1; at < statement.size(); ++at) {
        const QChar c = statement.at(at);
        // Inside a quote, only its closing character counts, so a comma or parenthesis in 'x,y' or
        // [p)q] splits nothing; a doubled quote as in 'it''s' closes and reopens, which leaves the
        // state as it was.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(')') || (c == QLatin1Char(',') && depth == 0)) {
            ranges.push_back({start, at});
            if (c == QLatin1Char(')'))
                break;
            start = at + 1;
        }
    }
    return ranges;
}

// The name a column definition starts with, without its quotes; empty for a
// table constraint (PRIMARY KEY (...), UNIQUE (...) and the like).
QString definedName(const QString &definition)
{
    static const QRegularExpression name(QStringLiteral("^\\s*([\"`\\[]?)([^\\s\"`\\]]+)"));
    static const QStringList constraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                         QStringLiteral("FOREIGN")};
    const auto match = name.match(definition);
    if (!match.hasMatch())
        return {};
    // A quoted name is always a column, even "Primary"; unquoted, the constraint words are matched
    // case-insensitively.
    const bool quoted = !match.captured(1).isEmpty();
    if (!quoted && constraints.contains(match.captured(2), Qt::CaseInsensitive))
        return {};
    return match.captured(2);
}

Result<QStringList> setFirebirdDefault(const Database &db, const QString &table, const QString &column, const QString &value)
{
    // The value enters as a text literal; the table and column names are written as given, after
    // setColumnDefault has checked them as plain identifiers. The one statement run is the answer.
    const QString statement = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table, column, sqlTextLiteral(value));
    if (Status altered = db.execute(SqlQuery(statement)); !altered)
        return makeError(altered.error());
    return QStringList{statement};
}

// The changed definition text of `table`, and the table's stored name.
struct ChangedDefinition {
    QString storedName;
    QString text;
};

Result<ChangedDefinition> changedSqliteDefinition(const Database &db, const QString &table, const QString &column, const QString &value)
{
    // The table is found case-insensitively, and its stored name is kept so that the update below
    // matches its sqlite_master row exactly.
    auto rows = db.query(SqlQuery(QStringLiteral("select name, sql from sqlite_master where type = 'table' and upper(name) = upper(?)"), {table}));
    if (!rows)
        return makeError(rows.error());
    if (!rows->next())
        return makeError(QStringLiteral("There is no table %1").arg(table));
    const auto text = withColumnDefault(rows->value(1).toString(), column, value);
    // withColumnDefault answers nullopt both when the column is absent and when it already
    // declares a default.
    if (!text)
        return makeError(QStringLiteral("The definition of %1 has no column %2 without a default").arg(table, column));
    return ChangedDefinition{rows->value(0).toString(), *text};
}

Result<QStringList> setSqliteDefault(const Database &db, const QString &table, const QString &column, const QString &value)
{
    QStringList executed;
    // All the steps run in one transaction, so a failure at any step rolls back the rewritten text
    // and the version number together.
    const Status changed = db.inTransaction([&]() -> Status {
        const auto definition = changedSqliteDefinition(db, table, column, value);
        if (!definition)
            return makeError(definition.error());
        // The version is read first so that it can be set one higher, for example from 41 to 42.
        const auto version = db.scalar(SqlQuery(QStringLiteral("PRAGMA schema_version")));
        if (!version)
            return makeError(version.error());
        // Kept apart so that the failure path below can switch the flag off again.
        const SqlQuery writableOff(QStringLiteral("PRAGMA writable_schema = OFF"));
        // A new schema version makes every connection read the definitions again.
        const SqlQuery steps[] = {
            SqlQuery(QStringLiteral("PRAGMA writable_schema = ON")),
            SqlQuery(QStringLiteral("update sqlite_master set sql = ? where type = 'table' and name = ?"),
                     {definition->text, definition->storedName}),
            SqlQuery(QStringLiteral("PRAGMA schema_version = %1").arg(version->toLongLong() + 1)),
            writableOff,
        };
        for (const SqlQuery &step : steps) {
            // When a step fails, the flag is turned off before returning; when that also fails,
            // both messages are joined with a newline.
            if (Status done = db.execute(step); !done) {
                // The switch belongs to the connection, not to the transaction.
                if (Status off = db.execute(writableOff); !off)
                    return makeError(done.error() + QLatin1Char('\n') + off.error());
                return done;
            }
            executed << step.text;
        }
        return Status::success();
    });
    if (!changed)
        return makeError(changed.error());
    // The list holds the four statements as written, with "?" in place of the bound definition and
    // name.
    return executed;
}

} // namespace

std::optional<QString> withColumnDefault(const QString &createStatement, const QString &column, const QString &value)
{
    // The word DEFAULT anywhere in the definition, in any case, counts as a declared default, and
    // then nothing is changed.
    static const QRegularExpression declaresDefault(QStringLiteral("\\bDEFAULT\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const Range &range : definitionRanges(createStatement)) {
        const QString definition = createStatement.mid(range.start, range.end - range.start);
        // A constraint gives an empty name, which never equals a column name.
        if (definedName(definition).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (declaresDefault.match(definition).hasMatch())
            return std::nullopt;
        qsizetype end = range.end;
        // Trailing white space is stepped over so that the clause follows the last word: in "(a
        // INT, b TEXT\n)" the clause goes right after "TEXT", before the newline.
        while (end > range.start && createStatement.at(end - 1).isSpace())
            --end;
        QString changed = createStatement;
        changed.insert(end, QStringLiteral(" DEFAULT ") + sqlTextLiteral(value));
        return changed;
    }
    // Only the first definition that names the column decides; when none does, the answer is
    // nullopt.
    return std::nullopt;
}

Result<ColumnDefault> readColumnDefault(const Database &db, const QString &table, const QString &column)
{
    SqlQuery query;
    // Each back end's catalogue answers one row per existing column, holding that column's default
    // text or NULL.
    switch (db.kind()) {
    case BackendKind::Standard:
        query = SqlQuery(QStringLiteral("select dflt_value from pragma_table_info(?) where upper(name) = upper(?)"), {table, column});
        break;
    case BackendKind::InterBase:
        // A column takes its domain's default when it declares none.
        query = SqlQuery(QStringLiteral("select coalesce(rf.rdb$default_source, f.rdb$default_source) from rdb$relation_fields rf "
                                        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                        "where upper(rf.rdb$relation_name) = upper(?) and upper(rf.rdb$field_name) = upper(?)"),
                         {table, column});
        break;
    case BackendKind::MsSql:
        query = SqlQuery(QStringLiteral("select COLUMN_DEFAULT from INFORMATION_SCHEMA.COLUMNS where upper(TABLE_NAME) = upper(?) "
                                        "and upper(COLUMN_NAME) = upper(?)"),
                         {table, column});
        break;
    }
    auto rows = db.query(query);
    if (!rows)
        return makeError(rows.error());
    // No row means the table or the column is missing; a NULL default in that row means None.
    if (!rows->next())
        return ColumnDefault::NoColumn;
    return rows->value(0).isNull() ? ColumnDefault::None : ColumnDefault::Present;
}

Result<QStringList> setColumnDefault(const Database &db, const QString &table, const QString &column, const QString &value)
{
    // The names are checked first, on every back end, so a name that is not plain is refused with
    // this message even on MSSQL.
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column))
        return makeError(QStringLiteral("%1.%2 is not a plain column name").arg(table, column));
    switch (db.kind()) {
    case BackendKind::Standard: return setSqliteDefault(db, table, column, value);
    case BackendKind::InterBase: return setFirebirdDefault(db, table, column, value);
    // MSSQL falls through to the refusal below.
    case BackendKind::MsSql: break;
    }
    return makeError(QStringLiteral("The tables of an MSSQL database are changed by the server's administrator"));
}

} // namespace qorid
