/*
 * Builds a new site from SiteOptions in one pass. createSite checks the options, makes both
 * folders absolute and hands them to a SiteBuilder. The builder refuses a location that already
 * holds site settings or databases. It then makes the folder tree, creates and opens the four
 * databases, and fills them with tables, indexes, reference rows, the administrator and the
 * database-list entry, plus optional demo data. Finally it closes the databases and writes the
 * settings files. As it goes it records the folders, Firebird files and new settings files it
 * made, so a failure part-way can remove them; on success the created paths are the result.
 */
#include "frame/site/sitecreator.h"

#include "frame/cardholderindexes.h"
#include "frame/controllerindexes.h"
#include "frame/settings.h"
#include "frame/site/catalogue.h"
#include "frame/site/demodata.h"
#include "frame/site/referencedata.h"
#include "frame/uniquenumberindexes.h"
#include "platform/db/database.h"
#include "platform/db/firebirdadmin.h"
#include "platform/passwordhash.h"
#include "platform/pathutil.h"
#include "platform/textflag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

namespace qorid {

namespace {

// The folders of a site below its data folder.
struct SiteLayout {
    QString system;      // global system directory
    QString central;     // central system directory
    QString employee;    // card-holder database folder
    QString local;       // local data directory
    QString fingerprint; // fingerprint data directory
    QString dblist;      // the database list's folder

    explicit SiteLayout(const QString &dataDir)
    {
        // Each folder below is appended straight to this root, so the root must end in a
        // separator: data folder /srv/site gives /srv/site/system/.
        const QString root = withTrailingSeparator(QDir(dataDir).absolutePath());
        system = root + QStringLiteral("system/");
        central = root + QStringLiteral("central/");
        employee = root + QStringLiteral("employee/");
        local = root + QStringLiteral("local/");
        fingerprint = root + QStringLiteral("fingerprint/");
        // The database list sits inside the system folder, e.g. /srv/site/system/dblist/.
        dblist = system + QStringLiteral("dblist/");
    }
};

// One physical database of the new site and how settings name it.
struct PhysicalDatabase {
    QString folder;   // local tables: the folder; Firebird: the folder holding the file
    QString fileName; // Firebird file name
    // Written to the database list and the settings, e.g. host1 - /srv/site/system/system.fdb for
    // a Firebird server, or just the folder for local tables.
    QString location; // the settings' form: a folder, or "server - path"
    // Owned here; removeWhatWasMade closes it and releases it by clearing the map.
    std::unique_ptr<Database> db;
};

class SiteBuilder {
public:
    // Keeps a reference to options, so the options must outlive the builder; createSite's local
    // copy does, since the builder is a temporary used within one statement.
    explicit SiteBuilder(const SiteOptions &options) : m_options(options), m_layout(options.dataDir) {}

    Result<QStringList> run()
    {
        // A refusal returns before anything is made, so nothing needs removing.
        if (Status refused = refuseExistingSite(); !refused)
            return makeError(refused.error());
        Status status = build();
        if (!status) {
            // Rollback runs after any failed step, using whatever makeFolder, createDatabase and
            // write have recorded so far.
            const QStringList leftBehind = removeWhatWasMade();
            if (leftBehind.isEmpty())
                return makeError(status.error());
            // A database that could not be dropped would make the next
            // attempt refuse the site as existing: name it.
            return makeError(status.error() + QStringLiteral("\nNot removed: ") + leftBehind.join(QStringLiteral(", ")));
        }
        return m_created;
    }

private:
    // Firebird is chosen by the InterBase backend kind; every other kind takes the local-tables
    // path.
    bool firebird() const { return m_options.backend == BackendKind::InterBase; }

    // On Firebird the card-holder database sits where the signature-table
    // pass looks for the installation's own one.
    QString employeeFolder() const { return firebird() ? m_layout.system + QStringLiteral("tables/employee/") : m_layout.employee; }

    // Server host1 and path /d/system/system.fdb give host1 - /d/system/system.fdb; an empty
    // server gives the bare path.
    QString serverLocation(const QString &path) const { return m_options.server.isEmpty() ? path : m_options.server + QStringLiteral(" - ") + path; }

    // Checks the settings files in configDir and the database files of both backends, whichever
    // backend is asked for, so a site made with either one is refused; the first path found ends
    // the check.
    Status refuseExistingSite() const
    {
        const QStringList settingsFiles{QStringLiteral("QorID.Ini"), QStringLiteral("QorCent.INI"), QStringLiteral("QorWork.ini")};
        for (const QString &name : settingsFiles) {
            // The settings names are looked up through resolveCaseInsensitive, while the database
            // files below are tested at their exact paths.
            const QString path = resolveCaseInsensitive(m_options.configDir + QLatin1Char('/') + name);
            if (QFileInfo::exists(path))
                return makeError(QStringLiteral("A site already exists: %1 is there").arg(path));
        }
        const QStringList databaseFiles{m_layout.system + kLocalTablesFileName,   m_layout.system + QStringLiteral("system.fdb"),
                                        m_layout.central + kLocalTablesFileName,  m_layout.central + QStringLiteral("central.fdb"),
                                        m_layout.employee + kLocalTablesFileName, m_layout.system + QStringLiteral("tables/employee/employee.gdb"),
                                        m_layout.dblist + kLocalTablesFileName};
        for (const QString &path : databaseFiles) {
            if (QFileInfo::exists(path))
                return makeError(QStringLiteral("A site already exists: %1 is there").arg(path));
        }
        return Status::success();
    }

    // Creates the folder with any missing parents and records it for rollback; a folder that
    // already exists is accepted and not recorded, so rollback does not remove it.
    Status makeFolder(const QString &folder)
    {
        if (QFileInfo(folder).isDir())
            return Status::success();
        // Remember the topmost folder we create, so a failure can remove it.
        QString topmost = QDir::cleanPath(folder);
        // Walks up while the parent is missing. For /srv/site/system/ with only /srv existing:
        // /srv/site/system, then parent /srv/site is missing so topmost becomes /srv/site, whose
        // parent /srv exists, and the walk stops.
        while (!QFileInfo::exists(QFileInfo(topmost).path()))
            topmost = QFileInfo(topmost).path();
        if (!QDir().mkpath(folder))
            return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
        // Only the topmost new folder is kept for removal; removing it recursively also takes
        // everything made below it.
        m_madeFolders << topmost;
        m_created << folder;
        return Status::success();
    }

    // The order matters: tables need open databases, indexes and rows need tables, and the
    // settings are written last, so they only ever name databases that were filled.
    Status build()
    {
        for (const QString &folder : {m_layout.system, m_layout.central, employeeFolder(), m_layout.local, m_layout.fingerprint, m_layout.dblist,
                                      m_layout.system + QStringLiteral("access/")}) {
            if (Status made = makeFolder(folder); !made)
                return made;
        }
        if (Status opened = createDatabases(); !opened)
            return opened;
        if (Status tables = createTables(); !tables)
            return tables;
        if (Status indexes = createIndexes(); !indexes)
            return indexes;
        if (Status seeded = insertReferenceData(); !seeded)
            return seeded;
        if (Status admin = insertAdministrator(); !admin)
            return admin;
        if (Status list = registerCardHolderDatabase(); !list)
            return list;
        if (m_options.demo) {
            // The system database is passed twice because the controller tables are created in it
            // (databaseFor maps Controller to System).
            const SiteConnections site{*m_databases[SiteDatabase::System].db, *m_databases[SiteDatabase::CardHolder].db,
                                       *m_databases[SiteDatabase::Central].db, *m_databases[SiteDatabase::System].db};
            if (Status demo = addDemoData(site, m_layout.system); !demo)
                return makeError(QStringLiteral("Adding the demonstration data failed: ") + demo.error());
        }
        // Closed before the settings are written; if writing fails, removeWhatWasMade closes them
        // again.
        for (auto &[kind, physical] : m_databases)
            physical.db->close();
        return writeSettingsFiles();
    }

    // Creates one database, either a Firebird file or a local-tables folder, and opens it with
    // OpenMode::CreateFiles. It is kept under which only once the open succeeds.
    Status createDatabase(SiteDatabase which, const QString &folder, const QString &fileName)
    {
        PhysicalDatabase physical;
        physical.folder = folder;
        physical.fileName = fileName;
        physical.db = std::make_unique<Database>(QStringLiteral("site"));
        ConnectionSpec spec;
        spec.name = QStringLiteral("site");
        // The database list is local tables even on Firebird, matching the fixed STANDARD
        // connection openDatabaseList uses.
        if (!firebird() || which == SiteDatabase::DbList) {
            physical.location = folder;
            spec.driverName = QStringLiteral("STANDARD");
            spec.kind = BackendKind::Standard;
            spec.parameters = QStringList{QStringLiteral("PATH=") + folder};
            // The local-tables file is recorded before opening; rollback removes it only through a
            // folder that makeFolder created.
            m_created << folder + kLocalTablesFileName;
        } else {
            const QString path = folder + fileName;
            physical.location = serverLocation(path);
            // The Firebird file is created before the connection is opened; if creation fails,
            // nothing is recorded for this database.
            if (Status made = createFirebirdDatabase(m_options.server, path, m_options.serverUser, m_options.serverPassword); !made)
                return makeError(QStringLiteral("Cannot create the database %1: %2").arg(physical.location, made.error()));
            // Recorded as soon as the file exists, so a failed open below still lets rollback drop
            // it.
            m_firebirdFiles << path;
            m_created << path;
            spec.driverName = QStringLiteral("INTRBASE");
            spec.kind = BackendKind::InterBase;
            spec.parameters =
                QStringList{QStringLiteral("Server Name=") + m_options.server, QStringLiteral("Database Name=") + path,
                            QStringLiteral("User Name=") + m_options.serverUser, QStringLiteral("PASSWORD=") + m_options.serverPassword};
        }
        if (Status opened = physical.db->open(spec, OpenMode::CreateFiles); !opened)
            return makeError(QStringLiteral("Cannot open the new database %1: %2").arg(physical.location, opened.error()));
        // Stored only after a successful open, so m_databases holds opened databases only.
        m_databases.emplace(which, std::move(physical));
        return Status::success();
    }

    Status createDatabases()
    {
        // The system and controller tables share one database, so that both
        // connections reach the fingerprint tables.
        if (Status s = createDatabase(SiteDatabase::System, m_layout.system, QStringLiteral("system.fdb")); !s)
            return s;
        if (Status s = createDatabase(SiteDatabase::Central, m_layout.central, QStringLiteral("central.fdb")); !s)
            return s;
        if (Status s = createDatabase(SiteDatabase::CardHolder, employeeFolder(), QStringLiteral("employee.gdb")); !s)
            return s;
        // DbList has no file name because it is always local tables.
        return createDatabase(SiteDatabase::DbList, m_layout.dblist, QString());
    }

    // Maps a table's SiteDatabase to an opened database; std::map::at throws if createDatabases
    // has not stored that kind.
    Database &databaseFor(SiteDatabase which)
    {
        if (which == SiteDatabase::Controller)
            which = SiteDatabase::System;
        return *m_databases.at(which).db;
    }

    Status createTables()
    {
        for (const SiteTable &table : siteTables()) {
            Database &db = databaseFor(table.database);
            // Each catalogue table is created in its own database, in that backend's dialect; the
            // first failure stops the loop.
            const QString statement = db.dialect().createTableStatement(table.definition);
            if (Status created = db.execute(SqlQuery(statement)); !created)
                return makeError(QStringLiteral("Cannot create the table %1: %2").arg(table.definition.name, created.error()));
        }
        return Status::success();
    }

    Status createIndexes()
    {
        // All four index groups run before any result is checked, since the braced list is built
        // first; only the first failed statement of the first failing group is reported.
        for (const IndexCreation &creation :
             {createCardHolderIndexes(databaseFor(SiteDatabase::CardHolder)), createSystemNumberIndexes(databaseFor(SiteDatabase::System)),
              createControllerNumberIndexes(databaseFor(SiteDatabase::Controller)), createControllerIndexes(databaseFor(SiteDatabase::Controller))}) {
            if (!creation.failed.isEmpty())
                return makeError(QStringLiteral("Cannot create the index: ") + creation.failed.first());
        }
        return Status::success();
    }

    // Builds one parameterized insert with a ? per column and runs it once per row. Columns Name,
    // Type, Location give insert into dblist (Name, Type, Location) values (?, ?, ?). The first
    // failing row stops the loop.
    static Status insertRows(const Database &db, const QString &table, const QStringList &columns, const std::vector<QVariantList> &rows)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString statement =
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const QVariantList &row : rows) {
            if (Status inserted = db.execute(SqlQuery(statement, row)); !inserted)
                return makeError(QStringLiteral("Cannot fill the table %1: %2").arg(table, inserted.error()));
        }
        return Status::success();
    }

    Status insertReferenceData()
    {
        for (const SeedRows &seed : referenceData()) {
            const Database &db = databaseFor(seed.database);
            // Each seed table is filled inside db.inTransaction, one transaction per table.
            const Status status = db.inTransaction([&] { return insertRows(db, seed.table, seed.columns, seed.rows); });
            if (!status)
                return status;
        }
        return Status::success();
    }

    Status insertAdministrator()
    {
        // A failed hash stops creation before any user row is written.
        const auto hash = hashPassword(m_options.adminPassword);
        if (!hash)
            return makeError(hash.error());
        // The users row in the central database stores the hash, not the password.
        return insertRows(databaseFor(SiteDatabase::Central), QStringLiteral("users"),
                          {QStringLiteral("Asystem"), QStringLiteral("cUserCode"), QStringLiteral("lAdministrator"), QStringLiteral("aSecurityCode"),
                           QStringLiteral("aPasswordHash")},
                          {{QStringLiteral("QorID"), m_options.adminUser, flagText(true), QStringLiteral("ADMIN"), *hash}});
    }

    Status registerCardHolderDatabase()
    {
        // The card-holder database is listed under the location it was opened with, the same value
        // written to the CURRENTEmployeeDATABASE section.
        return insertRows(databaseFor(SiteDatabase::DbList), QStringLiteral("dblist"),
                          {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Location")},
                          {{QStringLiteral("Employees"), QStringLiteral("Employee"), cardHolderLocation()}});
    }

    QString cardHolderLocation() const { return m_databases.at(SiteDatabase::CardHolder).location; }

    // Writes one key. The file is recorded for rollback only when this write created it, so a file
    // that already existed is not deleted on failure.
    Status write(const IniFile &file, const QString &section, const QString &key, const QString &value)
    {
        const bool existed = file.exists();
        Status status = file.writeString(section, key, value);
        if (status && !existed) {
            m_writtenFiles << file.resolvedPath();
            m_created << file.resolvedPath();
        }
        return status;
    }

    Status writeSettingsFiles()
    {
        const Settings settings(m_options.configDir);
        // configDir is made only now, after the databases are filled; makeFolder records it for
        // rollback like the data folders.
        if (Status made = makeFolder(m_options.configDir); !made)
            return made;
        const IniFile qorid = settings.qoridIni();
        const IniFile central = settings.qorCentIni();
        // Local tables need no file name, so GlobalSystemFile is written empty for them.
        const QString systemFile = firebird() ? m_databases.at(SiteDatabase::System).location : QString();
        const QString centralFile = firebird() ? m_databases.at(SiteDatabase::Central).location : QString();
        // Key writes to the qorid and central settings files, applied in order; the first failing
        // write stops the rest.
        const struct {
            const IniFile &file;
            const char *section;
            const char *key;
            QString value;
        } values[] = {
            {qorid, "PROGRAM", "GlobalSystemDirectory", m_layout.system},
            {qorid, "PROGRAM", "GlobalSystemFile", systemFile},
            {qorid, "PROGRAM", "WorkGlobalSystemFile", systemFile},
            {qorid, "PROGRAM", "LocalDataDirectory", m_layout.local},
            {qorid, "Database", "Type", firebird() ? QStringLiteral("INTRBASE") : QStringLiteral("STANDARD")},
            {qorid, "CURRENTEmployeeDATABASE", "Name", QStringLiteral("Employees")},
            {qorid, "CURRENTEmployeeDATABASE", "Type", QStringLiteral("Employee")},
            {qorid, "CURRENTEmployeeDATABASE", "Location", cardHolderLocation()},
            {qorid, "template", "Current", QStringLiteral("Main")},
            {central, "PROGRAM", "GlobalSystemDirectory", m_layout.central},
            {central, "PROGRAM", "GlobalSystemFile", centralFile},
        };
        for (const auto &v : values) {
            if (Status s = write(v.file, QLatin1String(v.section), QLatin1String(v.key), v.value); !s)
                return s;
        }
        // QorWork.ini receives the fingerprint folder as its global system directory.
        if (Status s = write(settings.qorWorkIni(), QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"), m_layout.fingerprint); !s)
            return s;
        // The default template set is delivered with the site.
        if (Status s = write(IniFile(m_layout.system + QStringLiteral("qoridglb.ini")), QStringLiteral("default"), QStringLiteral("firsttimerun"),
                             QStringLiteral("0"));
            !s)
            return s;
        // The server log-in is stored only for a Firebird server; an empty server writes no
        // credentials.
        if (firebird() && !m_options.server.isEmpty()) {
            if (Status s = settings.writeDatabaseCredentials(m_options.serverUser, m_options.serverPassword); !s)
                return s;
            // Limits the credentials file to its owner; the result of setPermissions is not
            // checked.
            QFile::setPermissions(settings.credentialsStorePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_writtenFiles << settings.credentialsStorePath();
            m_created << settings.credentialsStorePath();
        }
        return Status::success();
    }

    // Returns the databases that could not be dropped.
    QStringList removeWhatWasMade()
    {
        // Connections are closed and released first, so the database files are no longer open when
        // they are dropped and their folders removed.
        for (auto &[kind, physical] : m_databases)
            physical.db->close();
        m_databases.clear();
        QStringList leftBehind;
        for (const QString &path : m_firebirdFiles) {
            if (Status dropped = dropFirebirdDatabase(m_options.server, path, m_options.serverUser, m_options.serverPassword); !dropped)
                leftBehind << path + QStringLiteral(" (") + dropped.error() + QLatin1Char(')');
        }
        for (const QString &file : m_writtenFiles)
            QFile::remove(file);
        // Folders are removed newest first. Each is the topmost one makeFolder created, removed
        // with everything inside it, local-tables files included.
        for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
            QDir(*it).removeRecursively();
        return leftBehind;
    }

    const SiteOptions &m_options;
    SiteLayout m_layout;
    // Controller is never a key here; databaseFor maps it to System.
    std::map<SiteDatabase, PhysicalDatabase> m_databases;
    // Every path made, in order; run returns it on success.
    QStringList m_created;
    // Topmost folders makeFolder created, removed recursively on failure.
    QStringList m_madeFolders;
    // Settings and credentials files this run created, deleted on failure.
    QStringList m_writtenFiles;
    // Firebird files to drop on failure; the list is filled as soon as each file exists.
    QStringList m_firebirdFiles;
};

} // namespace

// Checks the required options, makes both folders absolute so the layout and settings hold full
// paths, then builds the site.
Result<QStringList> createSite(const SiteOptions &options)
{
    // Empty folders are refused before QDir could resolve them to the working directory.
    if (options.configDir.isEmpty() || options.dataDir.isEmpty())
        return makeError(QStringLiteral("Both the settings folder and the data folder are needed"));
    // A user code of spaces only is refused, but the code is stored as given, untrimmed.
    if (options.adminUser.trimmed().isEmpty())
        return makeError(QStringLiteral("The administrator needs a user code"));
    if (options.adminPassword.isEmpty())
        return makeError(QStringLiteral("The administrator needs a password"));
    SiteOptions absolute = options;
    absolute.configDir = QDir(options.configDir).absolutePath();
    absolute.dataDir = QDir(options.dataDir).absolutePath();
    return SiteBuilder(absolute).run();
}

} // namespace qorid
