/*
 * Builds the row changes of a standing query's data set and applies them on the Global-Prod
 * connection. insertRow, modifyRow, deleteRow and deleteRows each return RowChange records that
 * carry the query's table and row key. Callers gather them into one vector and hand it to
 * saveAccessChanges, which wraps it in one CachedDataSet for applyUpdates.
 */
#include "access/accesssave.h"

#include "frame/appcontext.h"

#include <QSet>
#include <QSqlField>

namespace qorid {

const Database &controllerDatabase(AppContext &context) { return context.global().connection(ConnectionId::GlobalProd); }

// Reads column 0 of each row as text. A failed query returns its error, and no rows gives an empty
// list.
Result<QStringList> readTexts(const Database &db, const SqlQuery &statement)
{
    auto q = db.query(statement);
    if (!q)
        return makeError(q.error());
    QStringList texts;
    while (q->next())
        texts << q->value(0).toString();
    return texts;
}

namespace {

// Matches column names without case and returns the first pair that matches. Null means `values`
// leaves that column as stored.
const QVariant *valueFor(const FieldValues &values, const QString &column)
{
    for (const auto &[name, value] : values) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

} // namespace

RowChange insertRow(const StandingQuery &query, const FieldValues &values)
{
    RowChange change{ChangeKind::Insert, query.table, query.rowKey, {}};
    for (const auto &[name, value] : values)
        change.fields.push_back({name, FieldKind::Plain, {}, value});
    return change;
}

// Each column of `row` goes in with its stored value as the old value. Its new value is the one
// from `values`, or the stored value again when `values` does not name it.
RowChange modifyRow(const StandingQuery &query, const QSqlRecord &row, const FieldValues &values)
{
    RowChange change{ChangeKind::Modify, query.table, query.rowKey, {}};
    for (int i = 0; i < row.count(); ++i) {
        const QSqlField field = row.field(i);
        const QVariant *changed = valueFor(values, field.name());
        change.fields.push_back({field.name(), FieldKind::Plain, field.value(), changed ? *changed : field.value()});
    }
    return change;
}

// The new values stay empty, and every stored column is kept as the old value.
RowChange deleteRow(const StandingQuery &query, const QSqlRecord &row)
{
    RowChange change{ChangeKind::Delete, query.table, query.rowKey, {}};
    for (int i = 0; i < row.count(); ++i)
        change.fields.push_back({row.fieldName(i), FieldKind::Plain, row.value(i), {}});
    return change;
}

std::vector<RowChange> deleteRows(const StandingQuery &query, const std::vector<QSqlRecord> &rows)
{
    std::vector<RowChange> changes;
    QSet<QString> keys;
    for (const QSqlRecord &row : rows) {
        QString key;
        for (const QString &column : query.rowKey) {
            const QVariant value = row.value(column);
            // Each key column adds "N" for null or "V" plus its text, then a 0x1f separator, so a
            // null key and an empty-text key differ. For example, (null, "x") gives "N", 0x1f,
            // "Vx", 0x1f.
            key += (value.isNull() ? QStringLiteral("N") : QStringLiteral("V") + value.toString()) + QChar(0x1f);
        }
        // A repeated key is skipped: only the first row with that key is deleted, and it is
        // deleted once.
        if (keys.contains(key))
            continue;
        keys.insert(key);
        changes.push_back(deleteRow(query, row));
    }
    return changes;
}

Status saveAccessChanges(AppContext &context, const StandingQuery &query, std::vector<RowChange> changes)
{
    // An empty change list succeeds without calling applyUpdates.
    if (changes.empty())
        return Status::success();
    CachedDataSet set{kAccessDataModule, QString::fromLatin1(query.name), false, std::move(changes)};
    return applyUpdates(context.auditLog(), context.global().connection(ConnectionId::GlobalProd), {&set}, context.auditIdentity());
}

} // namespace qorid
