/*
 * Owns the four named connections of a running site and brings their schema up to date. create
 * opens CentralGlobalID, GlobalIDHR and GlobalProd from the settings, connects the current
 * card-holder database through EmployeeID, then runs upgradeSchema. upgradeSchema adds missing
 * template columns, tables and indexes and logs each statement in m_upgradeLog as executed or
 * failed. Card-holder databases lacking the signature table are handled by runSignatureTablePass.
 * It walks every card-holder database named in the database list through EmployeeID, then
 * reconnects the current one. Failed checks in the early steps abort; the later additions are only
 * logged.
 */
#include "frame/sitedatabases.h"

#include "frame/cardholderindexes.h"
#include "frame/classificationdefault.h"
#include "frame/controllerindexes.h"
#include "frame/uniquenumberindexes.h"
#include "platform/pathutil.h"

#include <QDir>

namespace qorid {

namespace {

// Index into m_connections, so the constructor's list must place each connection at its id's
// numeric value.
int slot(ConnectionId id) { return static_cast<int>(id); }

// Template columns added by releases after the first, tested one by one in
// this order.
struct ColumnAddition {
    const char *column;
    const char *type;
};

// Each column is checked and added separately, so a site lacking only the later ones gets just
// those.
constexpr ColumnAddition kTemplateBarcodeColumns[] = {
    {"lBarVis", "varchar(5)"},
    {"aBarField", "varchar(50)"},
    {"aBarType", "varchar(50)"},
    {"aBarShowLabel", "varchar(20)"},
    {"aBarShowLabelLoc", "varchar(20)"},
    {"lBARCheckSum", "varchar(5)"},
    {"iBarWidth", "integer"},
    {"iBarHeight", "integer"},
    {"iBarLeft", "integer"},
    {"iBarTop", "integer"},
    {"iBarFontSize", "integer"},
    {"aBarFontType", "varchar(50)"},
    {"aBarFontColour", "varchar(50)"},
    {"aBarFontStyle", "varchar(50)"},
};

struct TableCreation {
    const char *table;
    const char *statement;
};

// The unit IDs fingerprint units may still hold for card-holders who have
// since been given another one: the next download deletes them.
constexpr TableCreation kFormerUnitIdTable = {"fpAnzFormerId", "create table fpAnzFormerId (  Clockid integer, staffno varchar(20), aID varchar(4))"};

// The back printed behind each template that has one; sites from before
// two-sided cards lack it.
constexpr TableCreation kTemplateBackTable = {"tidBack", "create table tidBack (IDNAME varchar(20), BACKNAME varchar(20), SHORTEDGE integer)"};

// Access-control tables of the controller database; "\t" is a tab as the
// statements have always been written.
constexpr TableCreation kControllerTables[] = {
    {"Installed_Clocks",
     "CREATE TABLE Installed_Clocks (   iClockid  Integer,  Clock_Number  Integer,  Reader_side\t integer,  Installed varchar(5),  "
     "Access_Side_Name varchar(100),  alevel varchar(100),  ix integer,  iy integer );"},
    {"AccRule",
     "CREATE TABLE AccRule (   aRuleName  varchar(100),  iRuleNUM\t INTEGER,  ADAYOFWEEK\t VARCHAR(20),   LALLDAY\t VARCHAR(5),   "
     "TSTART\t TIMESTAMP,   TEND\t TIMESTAMP,   LPINREQ\t VARCHAR(5) );"},
    {"ClkGroup", "CREATE TABLE ClkGroup (   aGroupName  varchar(100),  iClockID\t INTEGER,  iPortid integer );"},
    {"AccGroup",
     "CREATE TABLE AccGroup (   aGroupName  varchar(100),  aType  varchar(10),  aTypename\t varchar(50),  iRuleid integer,  "
     "iacctype integer,  aaccName varchar(50),  ldefault varchar(5) );"},
};

struct ReaderSideColumn {
    const char *table;
    const char *column;
    const char *statement;
};

// Pairs the column that is checked with the statement that adds it; the check uses the table name
// as spelt here.
constexpr ReaderSideColumn kReaderSideColumns[] = {
    {"ACCCTL", "Reader_side_rights", "alter TABLE ACCCTL add Reader_side_rights varchar(100)"},
    {"CLKeMP", "Reader_side_rights", "alter TABLE CLKeMP add Reader_side_rights varchar(100)"},
    {"ACCTEMP", "Reader_side_rights", "alter TABLE ACCTEMP add Reader_side_rights varchar(100)"},
    {"CONTROLLER_EMP_ACCESS_INFO", "Reader_side_rights", "alter TABLE CONTROLLER_EMP_ACCESS_INFO add Reader_side_rights varchar(100)"},
    {"CONTROLLER_LOGIN_INFO", "Reader_side", "alter TABLE CONTROLLER_LOGIN_INFO add Reader_side varchar(100)"},
    {"EMPACC", "Reader_side_rights", "alter TABLE EMPACC add Reader_side_rights varchar(100)"},
};

// Added in order by runSignatureTablePass, which stops at the first one that fails.
constexpr const char *kSignaturePlacementColumns[] = {
    "alter table TID add ASigTRANCOLOUR\tVARCHAR(15)", "alter table TID add ASigTRANSPARENT\tVARCHAR(15)", "alter table TID add ASigTop\tinteger",
    "alter table TID add ASigLeft\tinteger",           "alter table TID add ASigWidth\tinteger",           "alter table TID add ASigHeight\tinteger",
    "alter table TID add ASigVisible\tVARCHAR(5)",
};

} // namespace

// The list is always local tables in the dblist folder of the global system directory; that
// directory must end in a separator, since dblist is appended to it directly.
Result<std::unique_ptr<Database>> openDatabaseList(const Settings &settings, OpenMode mode)
{
    auto list = std::make_unique<Database>(QStringLiteral("dblist"));
    const QString folder = settings.globalSystemDirectory() + QStringLiteral("dblist");
    const ConnectionSpec spec{QStringLiteral("dblist"), QStringLiteral("STANDARD"), BackendKind::Standard, {QStringLiteral("PATH=") + folder}};
    if (Status opened = list->open(spec, mode); !opened)
        return makeError(opened.error());
    return list;
}

// Each connection gets the name connectionName gives its id; the message catalogue is built on the
// GlobalIDHR connection.
SiteDatabases::SiteDatabases(const Settings &settings, Notifier &notifier, QString messageLanguage)
    : m_settings(settings), m_notifier(notifier), m_connections{std::make_unique<Database>(connectionName(ConnectionId::GlobalIDHR)),
                                                                std::make_unique<Database>(connectionName(ConnectionId::EmployeeID)),
                                                                std::make_unique<Database>(connectionName(ConnectionId::CentralGlobalID)),
                                                                std::make_unique<Database>(connectionName(ConnectionId::GlobalProd))},
      m_messages(*m_connections[slot(ConnectionId::GlobalIDHR)], std::move(messageLanguage))
{
}

SiteDatabases::~SiteDatabases() = default;

Database &SiteDatabases::connection(ConnectionId id) { return *m_connections[slot(id)]; }
const Database &SiteDatabases::connection(ConnectionId id) const { return *m_connections[slot(id)]; }

Status SiteDatabases::create()
{
    // Closing first lets a repeated create reopen these; the loop stops at the first connection
    // that fails, naming it and its location.
    connection(ConnectionId::GlobalProd).close();
    connection(ConnectionId::CentralGlobalID).close();
    for (const ConnectionId id : {ConnectionId::CentralGlobalID, ConnectionId::GlobalIDHR, ConnectionId::GlobalProd}) {
        const ConnectionSpec spec = buildConnectionSpec(id, m_settings);
        if (Status opened = connection(id).open(spec); !opened)
            return makeError(QStringLiteral("%1 (%2): %3").arg(connectionName(id), connection(id).location(), opened.error()));
    }
    // The result is not checked; upgradeSchema decides by whether the EmployeeID connection is
    // open.
    connectCurrentCardHolderDatabase();
    return upgradeSchema();
}

bool SiteDatabases::connectCurrentCardHolderDatabase() { return connectCardHolder(SignaturePass::Allowed); }

// Reopens EmployeeID at the current location from the settings. With Allowed, a missing signature
// table starts runSignatureTablePass, which ends by calling this with Running so the pass cannot
// start again.
bool SiteDatabases::connectCardHolder(SignaturePass pass)
{
    const QString location = m_settings.currentDatabaseLocation();
    // No current database is configured: returns false without a message.
    if (location == kNoCardHolderDatabase)
        return false;

    Database &employee = connection(ConnectionId::EmployeeID);
    employee.close();
    Status status = employee.open(buildConnectionSpec(ConnectionId::EmployeeID, m_settings, location, BcdLine::Include));
    if (status && pass == SignaturePass::Allowed) {
        const auto hasSignatures = employee.tableExists(QStringLiteral("tempsig"));
        if (!hasSignatures)
            status = makeError(hasSignatures.error());
        else if (!*hasSignatures)
            status = runSignatureTablePass();
    }
    if (status) {
        // The issue history table is also made on connecting; only a failed check is fatal, a
        // failed creation is not.
        const auto hasIssueHistory = tableExists(ConnectionId::GlobalIDHR, QStringLiteral("tidExpire"));
        if (!hasIssueHistory)
            status = makeError(hasIssueHistory.error());
        else if (!*hasIssueHistory)
            createIssueHistoryTable();
    }
    if (status)
        return true;

    // A failed open, signature pass or check ends here, with the error shown to the operator
    // between catalogue texts.
    m_notifier.inform(m_messages.header(644) + m_messages.text(644) + QStringLiteral("\r") + status.error() + QStringLiteral("\n\r\r")
                      + m_messages.text(645) + QLatin1Char(' ') + m_messages.text(646));
    return false;
}

// Opens EmployeeID at any location, replacing whatever it held; the signature pass uses it and
// reconnects the current database afterwards.
bool SiteDatabases::connectCardHolderTo(const QString &location)
{
    Database &employee = connection(ConnectionId::EmployeeID);
    employee.close();
    const Status status = employee.open(buildConnectionSpec(ConnectionId::EmployeeID, m_settings, location, BcdLine::Omit));
    if (status)
        return true;
    m_notifier.inform(m_messages.text(812) + QStringLiteral(" \r") + status.error() + QStringLiteral("\n\r\r") + m_messages.text(813));
    return false;
}

Result<bool> SiteDatabases::tableExists(ConnectionId id, const QString &table) const { return connection(id).tableExists(table); }

Result<bool> SiteDatabases::columnExists(ConnectionId id, const QString &table, const QString &column) const
{
    return connection(id).columnExists(table, column);
}

// Note the argument order, type before column: table tid, type integer, column iBarWidth runs
// alter TABLE  tid add iBarWidth integer; errors are logged by runStatement and otherwise ignored.
void SiteDatabases::addColumn(ConnectionId id, const QString &table, const QString &columnType, const QString &column)
{
    runStatementIgnoringErrors(id, QStringLiteral("alter TABLE  ") + table + QStringLiteral(" add ") + column + QLatin1Char(' ') + columnType);
}

Status SiteDatabases::runStatement(ConnectionId id, const QString &statement)
{
    const Database &db = connection(id);
    // Runs the dialect-adapted text but logs the statement as given, so the log reads the same on
    // every backend.
    const Status status = db.execute(SqlQuery(db.dialect().adaptStatement(statement)));
    if (status)
        m_upgradeLog.executed << statement;
    else
        m_upgradeLog.failed << statement + QStringLiteral(": ") + status.error();
    return status;
}

bool SiteDatabases::runStatementIgnoringErrors(ConnectionId id, const QString &statement) { return runStatement(id, statement).ok(); }

// Steps run in a fixed order; a failed check or table creation aborts the upgrade, while failed
// column additions and index statements are only logged.
Status SiteDatabases::upgradeSchema()
{
    for (const ColumnAddition &addition : kTemplateBarcodeColumns) {
        const auto exists = columnExists(ConnectionId::GlobalIDHR, QStringLiteral("tid"), QLatin1String(addition.column));
        if (!exists)
            return makeError(exists.error());
        if (!*exists)
            addColumn(ConnectionId::GlobalIDHR, QStringLiteral("tid"), QLatin1String(addition.type), QLatin1String(addition.column));
    }

    // With no card-holder database open there is no signature table to check.
    if (connection(ConnectionId::EmployeeID).isOpen()) {
        // A missing signature table here runs the pass and then clears CreateSignature in the
        // qorid settings.
        const auto hasSignatures = tableExists(ConnectionId::EmployeeID, QStringLiteral("tempsig"));
        if (!hasSignatures)
            return makeError(hasSignatures.error());
        if (!*hasSignatures) {
            if (Status pass = runSignatureTablePass(); !pass)
                return pass;
            if (Status written = m_settings.qoridIni().writeBool(QStringLiteral("Program"), QStringLiteral("CreateSignature"), false); !written)
                return written;
        }
    }
    // Recorded, not fatal: the list still opens without the default.
    if (connection(ConnectionId::EmployeeID).isOpen()) {
        if (const auto given = giveClassificationDefault(connection(ConnectionId::EmployeeID)); given)
            m_upgradeLog.executed << *given;
        else
            m_upgradeLog.failed << given.error();
        // The browsing indexes, as extra indexes only; recorded, not fatal.
        const IndexCreation indexes = createCardHolderIndexes(connection(ConnectionId::EmployeeID));
        m_upgradeLog.executed << indexes.executed;
        m_upgradeLog.failed << indexes.failed;
    }

    // A controller or template table that is neither present nor creatable aborts the upgrade.
    if (Status created = createMissingControllerTables(); !created)
        return created;
    for (const TableCreation &creation : {kFormerUnitIdTable, kTemplateBackTable}) {
        if (Status created = createTableIfMissing(ConnectionId::GlobalIDHR, QLatin1String(creation.table), QLatin1String(creation.statement));
            !created)
            return created;
    }
    addMissingColumnsIgnoringErrors();
    // The unique numbers' indexes and those of the per-card compilation,
    // as extra indexes only; recorded, not fatal.
    for (const IndexCreation &indexes :
         {createSystemNumberIndexes(connection(ConnectionId::GlobalIDHR)), createControllerNumberIndexes(connection(ConnectionId::GlobalProd)),
          createControllerIndexes(connection(ConnectionId::GlobalProd))}) {
        m_upgradeLog.executed << indexes.executed;
        m_upgradeLog.failed << indexes.failed;
    }
    return Status::success();
}

Status SiteDatabases::createMissingControllerTables()
{
    for (const TableCreation &creation : kControllerTables) {
        if (Status created = createTableIfMissing(ConnectionId::GlobalProd, QLatin1String(creation.table), QLatin1String(creation.statement));
            !created)
            return created;
    }
    return Status::success();
}

Status SiteDatabases::createTableIfMissing(ConnectionId id, const QString &table, const QString &statement)
{
    // Success when the table exists or was made; a failed existence check is returned at once.
    const auto exists = tableExists(id, table);
    if (!exists)
        return makeError(exists.error());
    if (*exists)
        return Status::success();
    Status created = runStatement(id, statement);
    if (created)
        return created;
    // Workstations starting at the same moment upgrade together: the table
    // another one made in between is as good as ours.
    const auto madeElsewhere = tableExists(id, table);
    // If the recheck itself fails or finds no table, the original creation error is returned.
    return madeElsewhere.ok() && *madeElsewhere ? Status::success() : created;
}

void SiteDatabases::addMissingColumnsIgnoringErrors()
{
    // From here on a failed check or statement is passed over.
    const auto missing = [this](ConnectionId id, const QString &table, const QString &column) {
        // A failed check counts as not missing, so nothing is added after a check error.
        const auto exists = columnExists(id, table, column);
        return exists.ok() && !*exists;
    };
    const ConnectionId prod = ConnectionId::GlobalProd;
    if (missing(prod, QStringLiteral("AccGroup"), QStringLiteral("iportnum")))
        runStatementIgnoringErrors(prod, QStringLiteral("alter TABLE AccGroup add iportnum integer"));
    if (missing(prod, QStringLiteral("AccRULE"), QStringLiteral("ikey")))
        addColumn(prod, QStringLiteral("AccRULE"), QStringLiteral("integer"), QStringLiteral("ikey"));
    if (missing(prod, QStringLiteral("CONTROLLER_EMP_INFO"), QStringLiteral("aAccGroup")))
        runStatementIgnoringErrors(prod, QStringLiteral("alter TABLE CONTROLLER_EMP_INFO add aAccGroup varchar(100)"));

    const auto hasIssueHistory = tableExists(ConnectionId::GlobalIDHR, QStringLiteral("tidExpire"));
    // CreateIssued is cleared once creation was tried, whether or not it worked; a failed settings
    // write is only logged.
    if (hasIssueHistory.ok() && !*hasIssueHistory) {
        createIssueHistoryTable();
        const Status written = m_settings.qoridIni().writeBool(QStringLiteral("Program"), QStringLiteral("CreateIssued"), false);
        if (!written)
            m_upgradeLog.failed << written.error();
    }

    const auto hasDoorModes = tableExists(prod, QStringLiteral("Clock_Door_Modes"));
    if (hasDoorModes.ok() && !*hasDoorModes)
        runStatementIgnoringErrors(prod,
                                   QStringLiteral("Create TABLE Clock_Door_Modes ( iClockID integer, iKey integer, dStart timestamp, "
                                                  "dend timestamp, adayOfWeek varchar(20), itype integer)"));

    // How the program reaches each biometric terminal of BIOUNITS.
    for (const char *column : {"AIPADDRESS varchar(20)", "APORT varchar(10)", "ATYPE varchar(10)", "AUNITTYPE varchar(50)"}) {
        const QString definition = QLatin1String(column);
        // The column name is the text before the first space, e.g. AIPADDRESS from AIPADDRESS
        // varchar(20).
        const QString name = definition.section(QLatin1Char(' '), 0, 0);
        if (missing(prod, QStringLiteral("BIOUNITS"), name))
            runStatementIgnoringErrors(prod, QStringLiteral("alter TABLE BIOUNITS add ") + definition);
    }

    for (const ReaderSideColumn &readerSide : kReaderSideColumns) {
        if (missing(prod, QLatin1String(readerSide.table), QLatin1String(readerSide.column)))
            runStatementIgnoringErrors(prod, QLatin1String(readerSide.statement));
    }
}

QString SiteDatabases::issueHistoryStatement() const
{
    // MS SQL gets datetime and explicit null columns; other backends get timestamp.
    if (connection(ConnectionId::GlobalIDHR).kind() == BackendKind::MsSql)
        return QStringLiteral("create table tidExpire ( staffno varchar(20) null,   ikey integer null,   dIssued datetime null,   "
                              "dexpires datetime null,   aIssuedby varchar(50) null,   iIssueNo integer null,   acardtype varchar(100) null );");
    return QStringLiteral("create table tidExpire ( staffno varchar(20),   ikey integer,   dIssued timestamp,   dexpires timestamp,   "
                          "aIssuedby varchar(50),   iIssueNo integer,   acardtype varchar(100) );");
}

void SiteDatabases::createIssueHistoryTable() { runStatementIgnoringErrors(ConnectionId::GlobalIDHR, issueHistoryStatement()); }

QString SiteDatabases::signatureTableStatement() const
{
    // The picture column is image on MS SQL and a binary blob otherwise.
    const QString pictureColumn = connection(ConnectionId::GlobalIDHR).kind() == BackendKind::MsSql
        ? QStringLiteral("GIMAGE\timage,")
        : QStringLiteral("GIMAGE\tBLOB SUB_TYPE 0 SEGMENT SIZE 80,");
    // The parts are joined by newlines into one statement, from CREATE TABLE tEmpSig down to the
    // closing );.
    return QStringList{QStringLiteral("CREATE TABLE tEmpSig"), QStringLiteral("("), QStringLiteral("STAFFNO\tVARCHAR(20),"),
                       QStringLiteral("IKEY\tINTEGER,"),       pictureColumn,       QStringLiteral("ADESCRIPTION\tVARCHAR(50),"),
                       QStringLiteral("lCurrent\tVARCHAR(5)"), QStringLiteral(");")}
        .join(QLatin1Char('\n'));
}

// Creates the signature table in every card-holder database the list names, and on the
// InterBase-type server also in the installation's own one. It then adds the placement columns to
// TID and reconnects the current card-holder database. A problem with one database is reported and
// the next one is tried, so once the list has been read the pass returns success.
Status SiteDatabases::runSignatureTablePass()
{
    auto list = openDatabaseList(m_settings);
    if (!list)
        return makeError(list.error());
    auto rows = list.value()->query(SqlQuery(QStringLiteral("select * from dblist where  upper(type) = ?"), {QStringLiteral("EMPLOYEE")}));
    if (!rows)
        return makeError(rows.error());
    QStringList locations;
    // All locations are read before the EmployeeID connection starts switching between them.
    while (rows->next())
        locations << rows->value(QStringLiteral("Location")).toString();

    const QString statement = signatureTableStatement();
    const auto reportProblem = [this](const QString &location, const QString &error) {
        m_notifier.inform(QStringLiteral("A problem occured with the database at ") + location + QStringLiteral("\n\r") + error);
    };
    for (const QString &location : locations) {
        if (!connectCardHolderTo(location))
            continue; // the operator has been told
        const auto exists = tableExists(ConnectionId::EmployeeID, QStringLiteral("tempsig"));
        if (!exists) {
            reportProblem(location, exists.error());
            continue;
        }
        if (!*exists) {
            if (Status created = runStatement(ConnectionId::EmployeeID, statement); !created)
                reportProblem(location, created.error());
        }
    }

    // The server installation's own card-holder database, which the list
    // may not name; it is a database file only on the InterBase-type server.
    // It is checked like the others: it is usually also in the list, and
    // creating the table twice would only report a failure.
    if (connection(ConnectionId::GlobalIDHR).kind() == BackendKind::InterBase) {
        // The same path the site creator gives the card-holder database on Firebird.
        const QString location = m_settings.globalSystemDirectory() + QStringLiteral("tables/employee/employee.gdb");
        if (connectCardHolderTo(location)) {
            const auto exists = tableExists(ConnectionId::EmployeeID, QStringLiteral("tempsig"));
            if (!exists)
                reportProblem(location, exists.error());
            else if (!*exists) {
                if (Status created = runStatement(ConnectionId::EmployeeID, statement); !created)
                    reportProblem(location, created.error());
            }
        }
    }
    list.value()->close();

    for (const char *placement : kSignaturePlacementColumns) {
        // The first failing alter ends the loop, so the remaining placement columns are not tried.
        if (!runStatementIgnoringErrors(ConnectionId::GlobalIDHR, QLatin1String(placement)))
            break;
    }
    // Running keeps this reconnect from starting the pass again; its result is not checked.
    connectCardHolder(SignaturePass::Running);
    return Status::success();
}

} // namespace qorid
