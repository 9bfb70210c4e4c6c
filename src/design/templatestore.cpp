/*
 * Reads templates and their elements through the GlobalIDHR connection using the shared queries.
 * Writes are built as RowChange lists inside cached data sets and handed to applyUpdates with the
 * audit log and identity. A save checks text widths for the Standard back end before anything is
 * written, then moves back pairings after a rename. Removal refuses a template still used as a
 * back, and clears element rows and the pairing afterwards. The default-template routine builds
 * its statements with defaultTemplateStatements and runs them in one transaction, or in three
 * stages where schema changes only take effect at commit.
 */
#include "design/templatestore.h"

#include "design/templatebacks.h"
#include "design/templatetables.h"
#include "frame/site/catalogue.h"
#include "frame/site/referencedata.h"

#include <QSqlRecord>

namespace qorid {

namespace {

const QString kDataModule = QStringLiteral("dmglobal");
const QString kTemplateQuery = QStringLiteral("qryTID");
const QString kLabelQuery = QStringLiteral("qryTIDLabels");

// One "?" per seed column, with the row's values bound by position; three columns A, B, C give
// "INSERT INTO TID (A, B, C) VALUES (?, ?, ?)". Each row must hold one value per column.
SqlQuery insertStatement(const QString &table, const SeedRows &seed, const QVariantList &row)
{
    QStringList marks;
    for (qsizetype i = 0; i < seed.columns.size(); ++i)
        marks << QStringLiteral("?");
    return SqlQuery(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, seed.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), row);
}

// The local tables do not hold a text to its declared width the way the
// servers do; a value too wide is refused here, as a server would refuse it,
// rather than stored whole.
Status checkTextWidths(const BackendKind kind, const RowChange &change)
{
    // Only the Standard back end is checked. Columns absent from the site definition, non-text
    // columns and NULL values are skipped, and the first value that is too wide ends the check
    // with an error. Width is counted in QString characters.
    if (kind != BackendKind::Standard)
        return Status::success();
    const TableDef *table = findSiteTable(SiteDatabase::System, change.table);
    if (!table)
        return Status::success();
    for (const FieldChange &field : change.fields) {
        const ColumnDef *column = table->column(field.name);
        if (!column || column->type != ColumnType::Text || field.newValue.isNull())
            continue;
        const QString text = field.newValue.toString();
        if (text.size() > column->size)
            return makeError(QStringLiteral("String right truncation: the value \"%1\" is %2 characters long, column %3 of %4 holds %5")
                                 .arg(text)
                                 .arg(text.size())
                                 .arg(field.name, change.table)
                                 .arg(column->size));
    }
    return Status::success();
}

} // namespace

DefaultTemplateStatements defaultTemplateStatements(BackendKind systemDriver)
{
    DefaultTemplateStatements statements;
    statements.dropTable = QStringLiteral("drop table tid");
    statements.createTable = createTemplateTableStatement(systemDriver);
    // Under MSSQL only the drop and the create are returned, with no rows and templateRows left at
    // 0.
    if (systemDriver == BackendKind::MsSql)
        return statements;
    const SeedRows &templateSeed = defaultTemplateRow();
    for (const QVariantList &row : templateSeed.rows)
        statements.rows.push_back(insertStatement(QStringLiteral("TID"), templateSeed, row));
    // templateRows counts only the tid inserts; the element wipe that follows belongs to the
    // element part, where the routine splits the list.
    statements.templateRows = statements.rows.size();
    statements.rows.push_back(SqlQuery(QStringLiteral("delete from TIDLABELS")));
    const SeedRows &elementSeed = defaultTemplateElementRows();
    for (const QVariantList &row : elementSeed.rows)
        statements.rows.push_back(insertStatement(QStringLiteral("TIDLABELS"), elementSeed, row));
    return statements;
}

TemplateStore::TemplateStore(AppContext &context) : m_context(context) {}

// Every read and save of this store goes through the GlobalIDHR connection.
const Database &TemplateStore::database() const { return m_context.global().connection(ConnectionId::GlobalIDHR); }

Result<std::vector<TemplateRow>> TemplateStore::templates() const
{
    auto rows = database().query(templateQuery());
    if (!rows)
        return makeError(rows.error());
    std::vector<TemplateRow> templates;
    while (rows->next())
        templates.push_back(TemplateRow::fromRecord(rows->record()));
    return templates;
}

Result<QStringList> TemplateStore::templateNames() const { return readTemplateNames(database()); }

Result<QStringList> readTemplateNames(const Database &system)
{
    auto rows = system.query(templateQuery());
    if (!rows)
        return makeError(rows.error());
    QStringList names;
    while (rows->next())
        names << rows->record().value(tid::IDNAME).toString();
    return names;
}

Result<std::optional<QString>> TemplateStore::locate(const QString &name) const
{
    // Matching runs over the fetched name list, so the comparison ignores case whatever the server
    // does; "main" finds "Main", and the first match in query order wins.
    const auto names = templateNames();
    if (!names)
        return makeError(names.error());
    for (const QString &stored : *names) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return std::optional<QString>(stored);
    }
    return std::optional<QString>();
}

Result<TemplateRow> TemplateStore::templateRow(const QString &idName) const
{
    auto rows = database().query(templateByNameQuery(idName));
    if (!rows)
        return makeError(rows.error());
    // No row is an error; if several rows come back, only the first is used.
    if (!rows->next())
        return makeError(QStringLiteral("There is no template named \"%1\"").arg(idName));
    return TemplateRow::fromRecord(rows->record());
}

Result<std::vector<TemplateElement>> TemplateStore::elements(const QString &idName) const
{
    auto rows = database().query(templateElementsQuery(idName));
    if (!rows)
        return makeError(rows.error());
    std::vector<TemplateElement> elements;
    while (rows->next())
        elements.push_back(TemplateElement::fromRecord(rows->record()));
    return elements;
}

Result<std::vector<TemplateElement>> TemplateStore::elementsNamedLike(const QString &name) const
{
    // Unlike elements(), the name is matched through upper() on both sides, and no order is
    // requested.
    auto rows = database().query(SqlQuery(QStringLiteral("select * from tidlabels where upper(idname) = upper(?)"), {name}));
    if (!rows)
        return makeError(rows.error());
    std::vector<TemplateElement> elements;
    while (rows->next())
        elements.push_back(TemplateElement::fromRecord(rows->record()));
    return elements;
}

// A plain save is the editor's save with no stored elements to delete.
Status TemplateStore::save(TemplateRow &row, const std::vector<TemplateElement> &newElements) { return replaceElements(row, {}, newElements); }

Status TemplateStore::replaceElements(TemplateRow &row, const std::vector<TemplateElement> &storedElements,
                                      const std::vector<TemplateElement> &newElements)
{
    const BackendKind kind = database().kind();
    CachedDataSet labels{kDataModule, kLabelQuery, false, {}};
    // Deletes are queued ahead of the inserts in the same label data set, and the label set is
    // passed to applyUpdates before the template set.
    for (const TemplateElement &element : storedElements)
        labels.changes.push_back(element.deleteChange());
    for (const TemplateElement &element : newElements) {
        RowChange change = element.insertChange();
        // The first element too wide returns before any change is applied.
        if (Status fits = checkTextWidths(kind, change); !fits)
            return fits;
        labels.changes.push_back(std::move(change));
    }
    CachedDataSet templates{kDataModule, kTemplateQuery, false, {}};
    RowChange change = row.pendingChange();
    if (Status fits = checkTextWidths(kind, change); !fits)
        return fits;
    // An unchanged row adds nothing, so saving only elements writes just the label set.
    if (!change.fields.empty())
        templates.changes.push_back(std::move(change));

    // The rename flag and the old name are taken before markSaved, which makes the original name
    // equal the current one.
    const bool renamed = !row.isNew() && row.originalIdName() != row.idName();
    const QString oldName = row.originalIdName();
    // On failure the row is not marked saved, so its pending change stays for another attempt.
    if (Status saved = applyUpdates(m_context.auditLog(), database(), {&labels, &templates}, m_context.auditIdentity()); !saved)
        return saved;
    row.markSaved();
    // A renamed template stays paired, as a front and as a back.
    if (renamed)
        return TemplateBacks(database()).renameTemplate(oldName, row.idName());
    return Status::success();
}

Status TemplateStore::remove(const QString &idName)
{
    // A back still printed behind other templates stays until they are
    // given another back or none.
    TemplateBacks backs(database());
    const auto fronts = backs.frontsOf(idName);
    // A failed lookup stops before anything is deleted. With fronts A and B the message reads: "X"
    // is the back of "A", "B".
    if (!fronts)
        return makeError(fronts.error());
    if (!fronts->isEmpty())
        return makeError(QStringLiteral("\"%1\" is the back of %2; give them another back or none first")
                             .arg(idName, QStringLiteral("\"") + fronts->join(QStringLiteral("\", \"")) + QStringLiteral("\"")));
    RowChange change;
    change.kind = ChangeKind::Delete;
    change.table = tid::Table;
    change.keyFields = QStringList{tid::IDNAME};
    // The delete carries only the key, with idName as its old value and no new value.
    change.fields.push_back({tid::IDNAME, FieldKind::Plain, idName, QVariant()});
    CachedDataSet templates{kDataModule, kTemplateQuery, false, {std::move(change)}};
    if (Status deleted = applyUpdates(m_context.auditLog(), database(), {&templates}, m_context.auditIdentity()); !deleted)
        return deleted;
    // The element rows are deleted by a direct statement after the logged template delete
    // succeeded, matching the name in any case.
    if (Status elements = database().execute(SqlQuery(QStringLiteral("delete from tidlabels where upper(idname) = upper(?)"), {idName})); !elements)
        return elements;
    return backs.forgetFront(idName);
}

DefaultTemplateRun TemplateStore::runDefaultTemplateRoutine(Rebuild rebuild)
{
    DefaultTemplateRun run;
    if (rebuild == Rebuild::No)
        return run;
    const Database &db = database();
    const DefaultTemplateStatements statements = defaultTemplateStatements(db.kind());
    // Logs the statement text as given, before dialect adaptation, and adds it with its error to
    // failed when it fails.
    const auto record = [&run](const QString &statement, const Status &status) {
        run.executed << statement;
        if (!status)
            run.failed << statement + QStringLiteral(": ") + status.error();
        return status;
    };
    const auto runAll = [&](const std::vector<SqlQuery> &steps) -> Status {
        for (const SqlQuery &statement : steps) {
            // Each statement's text is adapted by the dialect with its bindings kept, and the loop
            // stops at the first failure.
            const Status status = record(statement.text, db.execute(SqlQuery(db.dialect().adaptStatement(statement.text), statement.bindings)));
            if (!status)
                return status;
        }
        return Status::success();
    };
    const auto rowsBegin = statements.rows.begin();
    // Splits the rows at templateRows into the tid inserts and the element wipe plus element
    // inserts; under MSSQL both parts are empty.
    const auto elementsBegin = rowsBegin + static_cast<std::ptrdiff_t>(statements.templateRows);
    const std::vector<SqlQuery> templateRows(rowsBegin, elementsBegin);
    const std::vector<SqlQuery> elementRows(elementsBegin, statements.rows.end());
    const auto fill = [&]() -> Status {
        if (Status filled = runAll(templateRows); !filled)
            return filled;
        return runAll(elementRows);
    };

    // A site without the table (a first start) has nothing to drop.
    const auto present = db.tableExists(tid::Table);
    // If the existence check itself fails, its error is recorded and no statement runs.
    if (!present) {
        run.failed << present.error();
        return run;
    }
    QStringList rebuildTable{statements.createTable};
    if (*present)
        rebuildTable.prepend(statements.dropTable);
    std::vector<SqlQuery> rebuildSteps;
    for (const QString &statement : rebuildTable)
        rebuildSteps.emplace_back(statement);

    Status status;
    if (db.dialect().schemaChangesUsableBeforeCommit()) {
        status = db.inTransaction([&]() -> Status {
            if (Status rebuilt = runAll(rebuildSteps); !rebuilt)
                return rebuilt;
            return fill();
        });
    } else {
        // The drop and the create take effect at their commit, and only then
        // does the new table take rows. The new elements are tried first and
        // undone, then the table is rebuilt in a transaction of its own, then
        // filled: the likely failures (an element table of an older layout,
        // a template table still in use) come before anything has changed.
        status = db.beginTransaction();
        if (status) {
            // The element statements run once as a trial and are rolled back whatever the result,
            // then run again inside fill, so executed lists them twice on this path.
            status = runAll(elementRows);
            db.rollback();
        }
        if (status) {
            // The drop and the create go through executeSchemaChanges as one step, logged as a
            // single entry joined with "; ".
            status = record(rebuildTable.join(QStringLiteral("; ")), db.executeSchemaChanges(rebuildTable));
        }
        if (status)
            status = db.inTransaction(fill);
    }
    // A failed start or commit is no statement of its own, but it undid them all.
    if (!status && run.failed.isEmpty())
        run.failed << status.error();
    return run;
}

} // namespace qorid
