#include "biometrics/fpmanager/fingerprinttables.h"

#include "frame/site/visitorstable.h"
#include "frame/uniquenumberindexes.h"

namespace qorid::fpmanager {

namespace {

struct TableStatement {
    const char *table;
    const char *statement;
};

// The statements as the server knows them; other back ends get them adapted.
constexpr TableStatement kTables[] = {
    {"AnvisDoorLock",
     "create table AnvisDoorLock (  Clockid INTEGER, Time1Start timestamp, Time1End timestamp, Time2Start timestamp, "
     "Time2End timestamp, Time3Start timestamp, Time3End timestamp)"},
    {"fpAnviz",
     "create table fpAnviz (  staffno varchar(20), Finger0 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger1 BLOB SUB_TYPE TEXT SEGMENT "
     "SIZE 80, Finger2 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger3 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger4 BLOB SUB_TYPE TEXT "
     "SEGMENT SIZE 80, Finger5 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger6 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger7 BLOB SUB_TYPE "
     "TEXT SEGMENT SIZE 80, Finger8 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, Finger9 BLOB SUB_TYPE TEXT SEGMENT SIZE 80, ladmin varchar(5))"},
    {"AnvizUnits", "create table AnvizUnits (  Clockid integer, AIpAddress varchar(20), APort varchar(10), offline varchar(5), AName varchar(100))"},
    {"fpAnzSec", "create table fpAnzSec (  Clockid integer, staffno varchar(20), aSecurity varchar(20))"},
    {"fpAnzSecTemp", "create table fpAnzSecTemp (  Clockid integer, staffno varchar(20), aSecurity varchar(20))"},
    // Unit IDs a unit may still hold for card-holders given another since.
    {"fpAnzFormerId", "create table fpAnzFormerId (  Clockid integer, staffno varchar(20), aID varchar(4))"},
};

struct AddedColumn {
    const char *table;
    const char *column;
    const char *type;
};

constexpr AddedColumn kAddedColumns[] = {
    {"fpAnviz", "aID", "varchar(4)"},
    {"ANVIZUNITS", "ALEVEL", "varchar(100)"},
    {"ANVIZUNITS", "iX", "integer"},
    {"ANVIZUNITS", "iY", "integer"},
};

QString adapted(const Database &db, const char *statement)
{
    QString text = db.dialect().adaptStatement(QString::fromLatin1(statement));
    if (db.kind() == BackendKind::MsSql) {
        text.replace(QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80"), QStringLiteral("text"))
            .replace(QStringLiteral("timestamp"), QStringLiteral("datetime"));
    }
    return text;
}

Status createMissingTables(const Database &system)
{
    for (const TableStatement &table : kTables) {
        const auto exists = system.tableExists(QString::fromLatin1(table.table));
        if (!exists)
            return makeError(exists.error());
        if (*exists)
            continue;
        if (Status created = system.executeSchemaChanges({adapted(system, table.statement)}); !created)
            return created;
    }
    return Status::success();
}

void addMissingColumns(const Database &system)
{
    for (const AddedColumn &added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        const auto exists = system.columnExists(table, column);
        if (exists && *exists)
            continue;
        // Ignored on purpose: the column may have been added meanwhile, and
        // the manager works without the floor-plan columns.
        [[maybe_unused]] const Status ignored = system.executeSchemaChanges(
            {QStringLiteral("alter table ") + table + QStringLiteral(" add ") + column + QLatin1Char(' ') + QString::fromLatin1(added.type)});
    }
}

} // namespace

Status ensureFingerprintTables(const Database &cardHolders, const Database &system)
{
    // Without a card-holder database there is no visitor register to make.
    if (cardHolders.isOpen()) {
        if (Status visitors = ensureVisitorsTable(cardHolders, system); !visitors)
            return visitors;
    }
    if (Status tables = createMissingTables(system); !tables)
        return tables;
    addMissingColumns(system);
    // Tables made just now lack the unique indexes the start-up upgrade adds;
    // an index that cannot be made (numbers already held twice) is not fatal
    // here either, the upgrade records it.
    createSystemNumberIndexes(system);
    return Status::success();
}

} // namespace qorid::fpmanager
