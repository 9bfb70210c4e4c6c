/*
 * Turns each cached row change into one parameterised insert, update or delete, and runs all the
 * changes of a save inside one database transaction. statementFor checks every name through
 * checkNames before it builds any text. Modify and Delete take their where clause from
 * keyCondition, which uses the key fields' old values, and Modify sets only the fields that
 * isChanged reports. applyUpdates walks every data set's changes in order and queues each audit
 * line in the log before the statement runs, then commits. On failure it rolls back, drops only
 * the lines this call queued and clears the failed set's changes; audit lines reach the file only
 * after a commit.
 */
#include "frame/cachedupdates.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace qorid {

namespace {

// Table and column names come from the program, never from outside; a name
// that is not a plain identifier is refused rather than put into a statement.
bool isPlainIdentifier(const QString &name)
{
    // The static pattern is compiled once. A leading digit, or any space, dot, quote or bracket,
    // fails the match, so "Staff No" and "dbo.master" are both refused.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

// Runs before any statement is built, so every name later put into statement text has passed
// isPlainIdentifier. An empty field list is refused for every kind of change, a Delete included.
Status checkNames(const RowChange &change)
{
    if (!isPlainIdentifier(change.table))
        return makeError(QStringLiteral("\"%1\" is not a table name").arg(change.table));
    if (change.fields.empty())
        return makeError(QStringLiteral("A change of %1 names no fields").arg(change.table));
    for (const FieldChange &field : change.fields) {
        if (!isPlainIdentifier(field.name))
            return makeError(QStringLiteral("\"%1\" is not a column name of %2").arg(field.name, change.table));
    }
    return Status::success();
}

// Key names match field names without regard to case, so the key "staffno" finds the field
// "StaffNo". The first match wins, and the field's own spelling is what goes into the condition.
const FieldChange *findField(const RowChange &change, const QString &name)
{
    for (const FieldChange &field : change.fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// "where k1 = ? and k2 is null ..." on the key fields' old values.
Result<SqlQuery> keyCondition(const RowChange &change)
{
    if (change.keyFields.isEmpty())
        return makeError(QStringLiteral("A change of %1 names no key fields").arg(change.table));
    QStringList conditions;
    QVariantList bindings;
    for (const QString &key : change.keyFields) {
        const FieldChange *field = findField(change, key);
        if (!field)
            return makeError(QStringLiteral("The key field %1 is not among the fields of the change of %2").arg(key, change.table));
        // A null old value would never match with "= ?" in SQL, so it becomes "is null" and binds
        // nothing. Example: keys StaffNo "A1" and absClass null give " where StaffNo = ? and
        // absClass is null" with bindings ["A1"].
        if (field->oldValue.isNull()) {
            conditions << field->name + QStringLiteral(" is null");
        } else {
            conditions << field->name + QStringLiteral(" = ?");
            bindings << field->oldValue;
        }
    }
    return SqlQuery(QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")), bindings);
}

// A QString or QByteArray variant that holds a null string counts as null even when the QVariant
// itself is not null. An empty but non-null string does not count as null.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isNull();
    return false;
}

Status applyChange(const Database &db, const RowChange &change)
{
    const auto statement = statementFor(change);
    if (!statement)
        return makeError(statement.error());
    // An empty text is how statementFor reports a modification that changes no field, so it counts
    // as done without touching the database.
    if (statement->text.isEmpty())
        return Status::success();
    auto result = db.query(*statement);
    if (!result)
        return makeError(result.error());
    // Modify and Delete find the row by its old key values, so zero affected rows means no row
    // matches them any more. An insert is not checked this way.
    if (change.kind != ChangeKind::Insert && result->numRowsAffected() == 0)
        return makeError(QStringLiteral("The row of %1 to be %2 was not found: another workstation has changed or removed it")
                             .arg(change.table, change.kind == ChangeKind::Modify ? QStringLiteral("updated") : QStringLiteral("deleted")));
    return Status::success();
}

} // namespace

bool isChanged(const FieldChange &field)
{
    const QVariant &before = field.oldValue;
    const QVariant &after = field.newValue;
    const bool wasNull = isNullValue(before);
    const bool isNull = isNullValue(after);
    // Nulls are decided first: null against empty text is a change, null against null is not. If
    // either side holds bytes they compare as bytes. Differing types fall back to text, so the int
    // 5 and the QString "5" count as unchanged.
    if (wasNull || isNull)
        return wasNull != isNull;
    if (before.typeId() == QMetaType::QByteArray || after.typeId() == QMetaType::QByteArray)
        return before.toByteArray() != after.toByteArray();
    if (before.typeId() == after.typeId())
        return before != after;
    return before.toString() != after.toString();
}

Result<SqlQuery> statementFor(const RowChange &change)
{
    if (Status named = checkNames(change); !named)
        return makeError(named.error());
    switch (change.kind) {
    case ChangeKind::Insert: {
        QStringList columns;
        QStringList placeholders;
        QVariantList values;
        // Every field is inserted, changed or not, with one placeholder per field in field order,
        // so the values line up one to one.
        for (const FieldChange &field : change.fields) {
            columns << field.name;
            placeholders << QStringLiteral("?");
            values << field.newValue;
        }
        return SqlQuery(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(change.table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                        values);
    }
    case ChangeKind::Modify: {
        // The where clause is built before the changed fields are checked, so a missing key field
        // is an error even when nothing changed.
        const auto where = keyCondition(change);
        if (!where)
            return makeError(where.error());
        QStringList assignments;
        QVariantList values;
        for (const FieldChange &field : change.fields) {
            if (!isChanged(field))
                continue;
            assignments << field.name + QStringLiteral(" = ?");
            values << field.newValue;
        }
        if (assignments.isEmpty())
            return SqlQuery();
        // The set values come first and the key bindings after them, matching the order of the ?
        // marks in the text.
        return SqlQuery(QStringLiteral("update %1 set %2").arg(change.table, assignments.join(QStringLiteral(", "))) + where->text,
                        values + where->bindings);
    }
    case ChangeKind::Delete: {
        const auto where = keyCondition(change);
        if (!where)
            return makeError(where.error());
        return SqlQuery(QStringLiteral("delete from %1").arg(change.table) + where->text, where->bindings);
    }
    }
    return makeError(QStringLiteral("Unknown kind of change"));
}

Status applyUpdates(AuditLog &log, const Database &db, const std::vector<CachedDataSet *> &sets, const AuditIdentity &who)
{
    // Lines still pending from an earlier save that committed belong to that
    // save; a rollback here must not drop them.
    const qsizetype earlierLines = log.pendingLines().size();
    if (Status begun = db.beginTransaction(); !begun)
        return begun;

    Status status;
    CachedDataSet *failedSet = nullptr;
    for (CachedDataSet *set : sets) {
        for (const RowChange &change : set->changes) {
            // Nothing to write and nothing to record.
            if (change.kind == ChangeKind::Modify && std::none_of(change.fields.begin(), change.fields.end(), isChanged))
                continue;
            // The line is queued before its statement runs, so the line of a change that fails is
            // also pending and is discarded on the rollback path.
            if (set->audited)
                log.logRowChange(change.kind, who.user, set->auditName(), change.fields, who.database);
            status = applyChange(db, change);
            if (!status)
                break;
        }
        // The inner break only leaves this set's loop. This check stops the outer loop too and
        // records which set failed.
        if (!status) {
            failedSet = set;
            break;
        }
    }
    // A failed commit takes the same rollback path as a failed change, but failedSet stays null,
    // so no set's changes are cleared.
    if (status)
        status = db.commit();
    if (!status) {
        db.rollback();
        // Truncates back to the count taken before the transaction began, so lines still pending
        // from an earlier committed save survive.
        log.discardPendingLinesAfter(earlierLines);
        if (failedSet)
            failedSet->changes.clear();
        return status;
    }

    // The changes are cleared before the audit write because the database already holds them, and
    // a failed write must not lead to them being applied again.
    for (CachedDataSet *set : sets)
        set->changes.clear();
    if (Status written = log.writePendingLines(); !written)
        return makeError(QStringLiteral("The change was saved, but its audit record could not be written: %1").arg(written.error()));
    return Status::success();
}

} // namespace qorid
