/*
 * Lists the controller database's extra indexes as create statements and makes those the database
 * lacks. controllerIndexStatements yields one statement per kIndexes entry, in the same order, and
 * createControllerIndexes relies on that order to find each statement's table by position. Each
 * index is checked and created on its own, and failures are collected without stopping the rest.
 */
#include "frame/controllerindexes.h"

namespace qorid {

namespace {

struct ControllerIndex {
    const char *name;
    const char *table;
    const char *column;
    // Firebird reads max() only from a descending index.
    bool highestFirst = false;
};

constexpr ControllerIndex kIndexes[] = {
    {"QORID_CLKEMP_CARD", "CLKEMP", "EMP_NUM"},
    {"QORID_ACCCTL_CARD", "ACCCTL", "EMP_NUM"},
    {"QORID_CLKEMP_IKEY", "CLKEMP", "IKEY", true},
    {"QORID_ACCCTL_IKEY", "ACCCTL", "IKEY", true},
    {"QORID_CARDS_NUMBER", "CONTROLLER_EMP_INFO", "EMP_NUM"},
    {"QORID_CARDS_STAFF", "CONTROLLER_EMP_INFO", "STAFFNO"},
};

} // namespace

std::vector<IndexStatement> controllerIndexStatements(BackendKind kind)
{
    std::vector<IndexStatement> statements;
    // MSSQL gets no statements, so createControllerIndexes does nothing there either.
    if (kind == BackendKind::MsSql)
        return statements;
    for (const ControllerIndex &index : kIndexes) {
        // Only InterBase gets the descending keyword; any other back end makes the IKEY indexes
        // ascending. Example: QORID_CLKEMP_IKEY on InterBase gives "create descending index
        // QORID_CLKEMP_IKEY on CLKEMP (IKEY)".
        const bool descending = index.highestFirst && kind == BackendKind::InterBase;
        statements.push_back({QLatin1String(index.name),
                              QStringLiteral("create %1index %2 on %3 (%4)")
                                  .arg(descending ? QStringLiteral("descending ") : QString(), QLatin1String(index.name), QLatin1String(index.table),
                                       QLatin1String(index.column))});
    }
    return statements;
}

IndexCreation createControllerIndexes(const Database &controller)
{
    IndexCreation creation;
    // A site without a controller database has nothing to index.
    if (!controller.isOpen())
        return creation;
    const std::vector<IndexStatement> statements = controllerIndexStatements(controller.kind());
    // kIndexes[at] is the entry each statement came from. This holds because MSSQL returns no
    // statements and every other kind yields all entries in order.
    for (size_t at = 0; at < statements.size(); ++at) {
        const IndexStatement &index = statements[at];
        const auto hasTable = controller.tableExists(QLatin1String(kIndexes[at].table));
        // The index lookup runs only when the table exists. Otherwise the table answer, an error
        // or false, is reused in its place.
        const auto exists = hasTable && *hasTable ? controller.indexExists(index.name) : hasTable;
        if (!exists) {
            creation.failed << index.statement + QStringLiteral(": ") + exists.error();
            continue;
        }
        // A missing table is skipped without being counted as a failure.
        if (!*hasTable || *exists)
            continue;
        if (Status made = controller.executeSchemaChanges({index.statement}); made)
            creation.executed << index.statement;
        else
            creation.failed << index.statement + QStringLiteral(": ") + made.error();
    }
    return creation;
}

} // namespace qorid
