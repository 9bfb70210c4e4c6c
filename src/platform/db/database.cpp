/*
 * Wraps one Qt SQL connection to SQLite, Firebird or SQL Server, chosen by the ConnectionSpec's
 * kind, and runs prepared statements with positional bindings on it. open registers a uniquely
 * named QSqlDatabase, and closes it again when any step fails. execute, scalar and the exists
 * checks go through query, which clears and then records the last QSqlError, so that a caller can
 * ask afterwards whether a failure was a write conflict or a duplicate key. inTransaction begins
 * (BEGIN IMMEDIATE on SQLite), commits on success and rolls back otherwise. Schema changes are
 * adapted by the dialect, and on Firebird they run in a transaction of their own.
 */
#include "platform/db/database.h"

#include "platform/db/firebirdadmin.h"
#include "platform/filesystem.h"
#include "platform/pathutil.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <initializer_list>

namespace qorid {

namespace {

QString uniqueQtConnectionName(const QString &name)
{
    // Qt keeps connections in one process-wide registry by name; the shared counter gives each
    // open a new name such as "main#3", so two Database objects with one name, or one reopened,
    // never share an entry.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1#%2").arg(name).arg(++counter);
}

// Statements are written with a closing ";" in places; the server's DSQL
// does not take one.
QString withoutClosingSemicolon(QString text)
{
    // Trimming first lets "select 1;  " lose its ";", and several closing semicolons are all
    // removed.
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

} // namespace

QString sqlErrorText(const QSqlError &error)
{
    // The database's text comes last, with the driver's text put before it unless it already
    // contains it: driver "Unable to execute statement" and database "no such table: x" give
    // "Unable to execute statement: no such table: x". When the database text is empty, the
    // driver's text is answered alone.
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text;
}

// Starting with the Standard dialect gives m_dialect a value before any open.
Database::Database(QString name) : m_name(std::move(name)), m_dialect(Dialect::create(BackendKind::Standard)) {}

Database::~Database() { close(); }

QString Database::location() const
{
    switch (m_spec.kind) {
    case BackendKind::Standard: return m_spec.parameter(QStringLiteral("PATH"));
    case BackendKind::MsSql: return m_spec.parameter(QStringLiteral("Server Name"));
    case BackendKind::InterBase: {
        const QString server = m_spec.parameter(QStringLiteral("Server Name"));
        const QString path = m_spec.parameter(QStringLiteral("Database Name"));
        // Firebird's location is written as "server - path", the form splitServerLocation reads
        // back; with no server it is the path alone.
        return server.isEmpty() ? path : server + QStringLiteral(" - ") + path;
    }
    }
    return {};
}

Status Database::open(const ConnectionSpec &spec, OpenMode mode)
{
    // Any earlier connection is dropped first. m_spec and the dialect are set before the open,
    // because the open methods read their parameters from m_spec. A failed open is closed again,
    // which unregisters the connection Qt already holds under the new name.
    close();
    m_spec = spec;
    m_dialect = Dialect::create(spec.kind);
    m_qtConnectionName = uniqueQtConnectionName(m_name);
    Status status;
    switch (spec.kind) {
    case BackendKind::Standard: status = openSqlite(mode); break;
    case BackendKind::InterBase: status = openFirebird(); break;
    case BackendKind::MsSql: status = openMsSql(); break;
    }
    if (!status)
        close();
    return status;
}

Status Database::openSqlite(OpenMode mode)
{
    const QString folder = m_spec.parameter(QStringLiteral("PATH"));
    const QString resolvedFolder = resolveCaseInsensitive(folder);
    if (folder.isEmpty() || !QFileInfo(resolvedFolder).isDir())
        return makeError(QStringLiteral("The folder %1 does not exist").arg(folder));
    const QString file = QDir(resolvedFolder).filePath(kLocalTablesFileName);
    // In the other mode a missing file is created by opening it.
    if (mode == OpenMode::Existing && !QFileInfo::exists(file))
        return makeError(QStringLiteral("There are no tables in %1").arg(folder));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtConnectionName);
    db.setDatabaseName(file);
    // A locked database is retried for up to 15000 ms before a statement fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db.open())
        return makeError(sqlErrorText(db.lastError()));
    // Reading the catalogue tells a file that is not a database at once,
    // rather than at the first query of some window.
    if (const auto check = scalar(SqlQuery(QStringLiteral("select count(*) from sqlite_master"))); !check)
        return makeError(QStringLiteral("%1: %2").arg(file, check.error()));
    // The journal depends on the kind of file system the folder lies on.
    return setJournal(sqliteJournalFor(fileSystemType(resolvedFolder)));
}

Status Database::setJournal(SqliteJournal journal)
{
    // WAL lets readers keep seeing the last committed state while a writer
    // works, but only for processes on one machine: a folder shared over the
    // network keeps the rollback journal, which also turns back a database
    // that was left in WAL mode.
    const bool wal = journal == SqliteJournal::Wal;
    auto mode = scalar(SqlQuery(wal ? QStringLiteral("pragma journal_mode=WAL") : QStringLiteral("pragma journal_mode=DELETE")));
    if (!mode)
        return makeError(mode.error());
    if (!wal && mode->toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return makeError(QStringLiteral("%1 lies on a network file system, where its journal mode \"%2\" is not safe, and it cannot be switched to "
                                        "the rollback journal while another workstation has it open")
                             .arg(location(), mode->toString()));
    return Status::success();
}

Status Database::openFirebird()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_qtConnectionName);
    const QString server = m_spec.parameter(QStringLiteral("Server Name"));
    QString user = m_spec.parameter(QStringLiteral("User Name"));
    // The name is filled in only when both are empty; a server with no user name keeps the empty
    // name.
    if (user.isEmpty() && server.isEmpty())
        user = QStringLiteral("SYSDBA"); // the embedded engine wants a name but checks no password
    db.setHostName(server);
    db.setDatabaseName(toNativeSeparators(m_spec.parameter(QStringLiteral("Database Name"))));
    db.setUserName(user);
    db.setPassword(m_spec.parameter(QStringLiteral("PASSWORD")));
    // The connection character set is UTF-8, so that text is exchanged as UTF-8.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        return makeError(sqlErrorText(db.lastError()));
    return Status::success();
}

Status Database::openMsSql()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_qtConnectionName);
    // Each ODBC value is put in braces with every "}" doubled, so that a value holding ";" or "}"
    // stays one value: "a}b" becomes "{a}}b}".
    const auto braced = [](QString value) { return QLatin1Char('{') + value.replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}'); };
    db.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;UID=%2;PWD=%3;")
                           .arg(braced(m_spec.parameter(QStringLiteral("Server Name"))), braced(m_spec.parameter(QStringLiteral("User Name"))),
                                braced(m_spec.parameter(QStringLiteral("PASSWORD")))));
    if (!db.open())
        return makeError(sqlErrorText(db.lastError()));
    return Status::success();
}

void Database::close()
{
    // An empty name means that the connection was never opened or is already closed, so a second
    // close does nothing.
    if (m_qtConnectionName.isEmpty())
        return;
    {
        // The QSqlDatabase copy lives only in this block, so that it is gone before
        // removeDatabase; Qt warns when a connection still in use is removed.
        QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_qtConnectionName);
    m_qtConnectionName.clear();
}

bool Database::isOpen() const { return !m_qtConnectionName.isEmpty() && handle().isOpen(); }

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_qtConnectionName, false); }

Error Database::failure(const QSqlError &error) const
{
    // m_lastFailure is mutable, so const statements can record it for lastFailureWasWriteConflict
    // and lastFailureWasDuplicateKey.
    m_lastFailure = error;
    return makeError(sqlErrorText(error));
}

bool Database::lastFailureWasWriteConflict() const { return isWriteConflict(m_spec.kind, m_lastFailure); }

bool Database::lastFailureWasDuplicateKey() const { return isDuplicateKey(m_spec.kind, m_lastFailure); }

Result<QSqlQuery> Database::query(const SqlQuery &statement) const
{
    // Cleared at the start of every statement, so those two checks describe only the latest
    // statement.
    m_lastFailure = QSqlError();
    if (!isOpen())
        return makeError(QStringLiteral("The database connection %1 is not open").arg(m_name));
    QSqlQuery q(handle());
    // The rows are read once, in order, so the driver does not need to keep them for moving back.
    q.setForwardOnly(true);
    if (!q.prepare(withoutClosingSemicolon(statement.text)))
        return failure(q.lastError());
    // The bindings are positional: the nth value fills the nth "?".
    for (const QVariant &value : statement.bindings)
        q.addBindValue(value);
    if (!q.exec())
        return failure(q.lastError());
    return q;
}

Status Database::execute(const SqlQuery &statement) const
{
    const auto result = query(statement);
    if (!result)
        return makeError(result.error());
    return Status::success();
}

Result<QVariant> Database::scalar(const SqlQuery &statement) const
{
    auto result = query(statement);
    if (!result)
        return makeError(result.error());
    QSqlQuery &q = result.value();
    // A statement with no rows answers a null QVariant, not an error; otherwise the answer is the
    // first column of the first row.
    if (!q.next())
        return QVariant();
    return q.value(0);
}

Result<bool> Database::tableExists(const QString &table) const
{
    const auto count = scalar(m_dialect->tableExistsQuery(table));
    if (!count)
        return makeError(count.error());
    // A null count converts to 0 and so answers false.
    return count->toLongLong() > 0;
}

Result<bool> Database::columnExists(const QString &table, const QString &column) const
{
    const auto count = scalar(m_dialect->columnExistsQuery(table, column));
    if (!count)
        return makeError(count.error());
    return count->toLongLong() > 0;
}

Result<bool> Database::indexExists(const QString &index) const
{
    const auto count = scalar(m_dialect->indexExistsQuery(index));
    if (!count)
        return makeError(count.error());
    return count->toLongLong() > 0;
}

Status Database::beginTransaction() const
{
    m_lastFailure = QSqlError();
    if (!isOpen())
        return makeError(QStringLiteral("The database connection %1 is not open").arg(m_name));
    QSqlDatabase db = handle();
    if (m_spec.kind == BackendKind::Standard) {
        // SQLite's plain BEGIN defers the write lock to the first write: two
        // workstations that both read, then both write, deadlock, and one of
        // them fails at once with "database is locked" whatever the busy
        // timeout. Taking the write lock at the start makes writers queue
        // (up to the busy timeout) while readers go on reading.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return failure(begin.lastError());
        return Status::success();
    }
    // The other back ends use the driver's own transaction.
    if (!db.transaction())
        return failure(db.lastError());
    return Status::success();
}

Status Database::commit() const
{
    m_lastFailure = QSqlError();
    QSqlDatabase db = handle();
    if (!db.commit())
        return failure(db.lastError());
    return Status::success();
}

// What the rollback answers is not reported.
void Database::rollback() const { handle().rollback(); }

Status Database::inTransaction(const std::function<Status()> &work) const
{
    if (Status begun = beginTransaction(); !begun)
        return begun;
    // When the begin fails, work never runs. A failed commit replaces success with its error, and
    // the transaction is then rolled back as well.
    Status status = work();
    if (status)
        status = commit();
    if (!status)
        rollback();
    return status;
}

namespace {

bool mentionsAny(const QString &text, std::initializer_list<QLatin1String> phrases)
{
    // The phrases are matched case-insensitively, anywhere in the text.
    return std::any_of(phrases.begin(), phrases.end(), [&text](QLatin1String phrase) { return text.contains(phrase, Qt::CaseInsensitive); });
}

} // namespace

Status Database::executeSchemaChanges(const QStringList &statements) const
{
    QStringList adapted;
    for (const QString &statement : statements)
        adapted << withoutClosingSemicolon(m_dialect->adaptStatement(statement));
    // Firebird runs the whole list through firebirdadmin on this connection's handle. The others
    // run it in one transaction that stops at the first failing statement, and the statements
    // before it are rolled back with it.
    if (m_spec.kind == BackendKind::InterBase)
        return executeSchemaChangesInOwnTransaction(handle(), adapted);
    return inTransaction([&]() -> Status {
        for (const QString &statement : std::as_const(adapted)) {
            if (Status done = execute(SqlQuery(statement)); !done)
                return done;
        }
        return Status::success();
    });
}

bool isWriteConflict(BackendKind kind, const QSqlError &error)
{
    // With no error, both checks answer false, as they do after a statement that succeeded.
    if (error.type() == QSqlError::NoError)
        return false;
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    switch (kind) {
    case BackendKind::Standard: {
        // SQLITE_BUSY, also in its extended forms (BUSY_RECOVERY, BUSY_SNAPSHOT).
        bool numeric = false;
        const int code = error.nativeErrorCode().toInt(&numeric);
        // Extended result codes keep the primary code in the low byte: 517 (BUSY_SNAPSHOT) is
        // 0x205, and 0x205 & 0xFF is 5.
        return numeric && (code & 0xFF) == 5;
    }
    // The code is compared as text; the phrases are searched in the database and driver texts
    // together.
    case BackendKind::InterBase:
        // SQLCODE -913 covers deadlocks and update conflicts; a lock conflict
        // or lock time-out comes as -901, which many other errors share.
        return error.nativeErrorCode() == QLatin1String("-913")
            || mentionsAny(text,
                           {QLatin1String("deadlock"), QLatin1String("update conflicts with concurrent update"), QLatin1String("lock conflict"),
                            QLatin1String("lock time-out")});
    case BackendKind::MsSql:
        // 1205: chosen as deadlock victim; 1222: lock request time-out.
        return error.nativeErrorCode() == QLatin1String("1205") || error.nativeErrorCode() == QLatin1String("1222")
            || mentionsAny(text, {QLatin1String("deadlock"), QLatin1String("lock request time out")});
    }
    return false;
}

bool isDuplicateKey(BackendKind kind, const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    switch (kind) {
    case BackendKind::Standard: {
        // SQLITE_CONSTRAINT (also NOT NULL and CHECK) narrowed by its text.
        bool numeric = false;
        const int code = error.nativeErrorCode().toInt(&numeric);
        // SQLITE_CONSTRAINT_UNIQUE is 2067, that is 0x813, and 0x813 & 0xFF is 19; the text test
        // leaves out NOT NULL and CHECK failures, which share code 19.
        return numeric && (code & 0xFF) == 19 && mentionsAny(text, {QLatin1String("UNIQUE constraint"), QLatin1String("PRIMARY KEY")});
    }
    case BackendKind::InterBase:
        // SQLCODE -803.
        return error.nativeErrorCode() == QLatin1String("-803")
            || mentionsAny(text, {QLatin1String("violation of PRIMARY or UNIQUE KEY"), QLatin1String("duplicate value")});
    // SQL Server is judged only by its error numbers, without any text test.
    case BackendKind::MsSql:
        // 2601: duplicate key in a unique index; 2627: unique constraint.
        return error.nativeErrorCode() == QLatin1String("2601") || error.nativeErrorCode() == QLatin1String("2627");
    }
    return false;
}

} // namespace qorid
