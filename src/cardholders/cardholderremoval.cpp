#include "cardholders/cardholderremoval.h"

#include "frame/site/catalogue.h"

#include <QSqlField>
#include <QSqlRecord>

namespace qorid {

namespace {

const QString kMaster = QStringLiteral("master");

// How the audit line treats a column of master: the program's own
// definition knows memo and picture columns; a column it does not know is a
// picture when the driver hands it over as bytes.
FieldKind auditKind(const QSqlField &column)
{
    static const TableDef *const known = findSiteTable(SiteDatabase::CardHolder, kMaster);
    if (const ColumnDef *def = known ? known->column(column.name()) : nullptr) {
        if (def->type == ColumnType::Blob)
            return FieldKind::Picture;
        return def->type == ColumnType::Memo ? FieldKind::Memo : FieldKind::Plain;
    }
    return column.metaType().id() == QMetaType::QByteArray ? FieldKind::Picture : FieldKind::Plain;
}

std::vector<FieldChange> removedFields(const QSqlRecord &row)
{
    std::vector<FieldChange> fields;
    fields.reserve(size_t(row.count()));
    for (int i = 0; i < row.count(); ++i)
        fields.push_back({row.fieldName(i), auditKind(row.field(i)), row.value(i), {}});
    return fields;
}

// Inside the transaction: one RD line per row read, then the one statement
// that removes them. Should another workstation add or remove a card-holder
// between the reading and the deleting, the lines would not match what was
// removed, so the removal is refused.
Status readAndDelete(const Database &db, AuditLog &log, const AuditIdentity &who, const DataSetName &dataSet, QStringList &removed)
{
    auto rows = db.query(SqlQuery(QStringLiteral("select * from master")));
    if (!rows)
        return makeError(rows.error());
    while (rows->next()) {
        const QSqlRecord row = rows->record();
        log.logRowChange(ChangeKind::Delete, who.user, dataSet, removedFields(row), who.database);
        removed << row.value(QStringLiteral("StaffNo")).toString();
    }
    rows->finish();
    auto deleted = db.query(SqlQuery(QStringLiteral("delete from master")));
    if (!deleted)
        return makeError(deleted.error());
    const int affected = deleted->numRowsAffected();
    if (affected >= 0 && affected != removed.size())
        return makeError(QStringLiteral("The card-holders changed while they were being removed (%1 read, %2 found to delete); nothing was removed")
                             .arg(removed.size())
                             .arg(affected));
    return Status::success();
}

} // namespace

Result<CardHolderRemoval> removeAllCardHolders(AppContext &context, const DataSetName &dataSet)
{
    const Database &db = context.global().connection(ConnectionId::EmployeeID);
    AuditLog &log = context.auditLog();
    const AuditIdentity who = context.auditIdentity();
    // Lines still pending from an earlier, committed save stay pending.
    const qsizetype earlierLines = log.pendingLines().size();
    CardHolderRemoval removal;
    const Status removed = db.inTransaction([&] { return readAndDelete(db, log, who, dataSet, removal.staffNumbers); });
    if (!removed) {
        log.discardPendingLinesAfter(earlierLines);
        return makeError(QStringLiteral("The card-holders could not be removed; none was: %1").arg(removed.error()));
    }
    if (Status written = log.writePendingLines(); !written)
        removal.auditProblem = QStringLiteral("The card-holders were removed, but their audit records could not be written: %1").arg(written.error());
    return removal;
}

} // namespace qorid
