/*
 * Creates a visitor card-holder database and records it in the database list. The name and
 * location are checked first, and the name must not match any existing entry regardless of case. A
 * connection spec is then built for the location, storage is prepared in the way the back end
 * requires, the database is opened with file creation and every card-holder table is created
 * inside one transaction. The list row is inserted last, so any failure before that point leaves
 * the list unchanged.
 */
#include "cardholders/visitordatabase.h"

#include "frame/appcontext.h"
#include "frame/connections.h"
#include "frame/site/catalogue.h"
#include "frame/sitedatabases.h"
#include "frame/userrights.h"
#include "platform/db/firebirdadmin.h"

#include <QDir>
#include <QFileInfo>

namespace qorid {

namespace {

Status createCardHolderTables(const Database &db)
{
    // Only card-holder tables are created. The first failure ends the loop, and its error,
    // prefixed with the table's name, becomes the transaction's result.
    return db.inTransaction([&]() -> Status {
        for (const SiteTable &table : siteTables()) {
            if (table.database != SiteDatabase::CardHolder)
                continue;
            if (Status created = db.execute(SqlQuery(db.dialect().createTableStatement(table.definition))); !created)
                return makeError(QStringLiteral("Cannot create the table %1: %2").arg(table.definition.name, created.error()));
        }
        return Status::success();
    });
}

} // namespace

Status createVisitorDatabase(const Settings &settings, const QString &name, const QString &location)
{
    // A name or location made only of whitespace counts as empty.
    if (name.trimmed().isEmpty() || location.trimmed().isEmpty())
        return makeError(QStringLiteral("A new database needs a name and a location"));
    auto list = openDatabaseList(settings);
    if (!list)
        return makeError(list.error());
    // Both sides are upper-cased, so "Visitors" is refused when "VISITORS" is already listed.
    const auto known = list.value()->scalar(SqlQuery(QStringLiteral("select count(*) from dblist where upper(Name) = upper(?)"), {name}));
    if (!known)
        return makeError(known.error());
    if (known->toLongLong() > 0)
        return makeError(QStringLiteral("There is already a database called %1").arg(name));

    const ConnectionSpec spec = buildConnectionSpec(ConnectionId::EmployeeID, settings, location, BcdLine::Omit);
    switch (spec.kind) {
    case BackendKind::MsSql: return makeError(QStringLiteral("New databases on an MSSQL server are made by the server's administrator"));
    // Local tables are refused if the folder already holds the tables file; otherwise the folder
    // and any missing parents are created.
    case BackendKind::Standard:
        if (QFileInfo::exists(QDir(location).filePath(kLocalTablesFileName)))
            return makeError(QStringLiteral("There is already a database in %1").arg(location));
        if (!QDir().mkpath(location))
            return makeError(QStringLiteral("Cannot create the folder %1").arg(location));
        break;
    case BackendKind::InterBase:
        // On Firebird, the database file is made on the server before it is opened, using the
        // spec's server, path and credentials.
        if (Status made = createFirebirdDatabase(spec.parameter(QStringLiteral("Server Name")), spec.parameter(QStringLiteral("Database Name")),
                                                 spec.parameter(QStringLiteral("User Name")), spec.parameter(QStringLiteral("PASSWORD")));
            !made)
            return made;
        break;
    }
    Database db(QStringLiteral("visitors"));
    if (Status opened = db.open(spec, OpenMode::CreateFiles); !opened)
        return opened;
    if (Status tables = createCardHolderTables(db); !tables)
        return tables;
    db.close();
    // The result of this insert is the function's result.
    return list.value()->execute(
        SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"), {name, QStringLiteral("Visitor"), location}));
}

Status createVisitorDatabase(AppContext &context, const QString &name, const QString &location)
{
    // A refusal from the rights check is returned unchanged, and nothing is created.
    if (Status allowed = mayMaintainSite(context); !allowed)
        return allowed;
    return createVisitorDatabase(context.settings(), name, location);
}

} // namespace qorid
