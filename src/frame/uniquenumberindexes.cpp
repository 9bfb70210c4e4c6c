#include "frame/uniquenumberindexes.h"

#include <span>

namespace qorid {

namespace {

struct UniqueIndex {
    const char *name;
    const char *table;
    // A column, or an expression when `expression` is set.
    const char *key;
    bool expression = false;
};

// An empty text counts as no number: nullif() makes it NULL, and a unique
// index admits any number of NULLs on both back ends.
constexpr UniqueIndex kSystemIndexes[] = {
    {"QORID_ANVIZUNITS_CLOCKID", "AnvizUnits", "Clockid"},
    {"QORID_FPANVIZ_AID", "fpAnviz", "nullif(trim(aID), '')", true},
};

constexpr UniqueIndex kControllerIndexes[] = {
    {"QORID_BIOUNITS_CLOCKID", "BIOUNITS", "CLOCKID"},
    {"QORID_FINGERPRINT_BIOID", "FINGERPRINT", "nullif(trim(BioId), '')", true},
};

QString statementFor(const UniqueIndex &index, BackendKind kind)
{
    const QString name = QLatin1String(index.name);
    const QString table = QLatin1String(index.table);
    const QString key = QLatin1String(index.key);
    if (kind == BackendKind::InterBase && index.expression)
        return QStringLiteral("create unique index %1 on %2 computed by (%3)").arg(name, table, key);
    return QStringLiteral("create unique index %1 on %2 (%3)").arg(name, table, key);
}

IndexCreation createIndexes(const Database &db, std::span<const UniqueIndex> indexes)
{
    IndexCreation creation;
    // An "MSSQL" database's schema is kept by its server's administrator.
    if (db.kind() == BackendKind::MsSql || !db.isOpen())
        return creation;
    for (const UniqueIndex &index : indexes) {
        const QString statement = statementFor(index, db.kind());
        const auto hasTable = db.tableExists(QLatin1String(index.table));
        const auto exists = db.indexExists(QLatin1String(index.name));
        if (!hasTable || !exists) {
            creation.failed << statement + QStringLiteral(": ") + (hasTable ? exists.error() : hasTable.error());
            continue;
        }
        if (!*hasTable || *exists)
            continue;
        if (Status made = db.executeSchemaChanges({statement}); made)
            creation.executed << statement;
        else
            creation.failed << statement + QStringLiteral(": ") + made.error();
    }
    return creation;
}

} // namespace

IndexCreation createSystemNumberIndexes(const Database &system) { return createIndexes(system, kSystemIndexes); }

IndexCreation createControllerNumberIndexes(const Database &controller) { return createIndexes(controller, kControllerIndexes); }

} // namespace qorid
