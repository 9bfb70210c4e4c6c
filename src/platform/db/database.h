#pragma once
// One named database connection over any of the three back ends.
//
// A connection is opened from a ConnectionSpec (its driver name and
// parameter lines); statements run with bound values only.

#include "platform/db/backend.h"
#include "platform/db/dialect.h"
#include "platform/db/sqlquery.h"
#include "platform/filesystem.h"
#include "platform/result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace qorid {

enum class OpenMode {
    Existing,    // the database must already exist
    CreateFiles, // a local-table file is created when missing (site creation)
};

class Database {
public:
    explicit Database(QString name);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &name() const { return m_name; }
    const ConnectionSpec &spec() const { return m_spec; }
    BackendKind kind() const { return m_spec.kind; }
    const Dialect &dialect() const { return *m_dialect; }
    // Where the connection points, for messages: a file, or server and path.
    QString location() const;

    Status open(const ConnectionSpec &spec, OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const;
    QSqlDatabase handle() const;

    Result<QSqlQuery> query(const SqlQuery &statement) const;
    Status execute(const SqlQuery &statement) const;
    Result<QVariant> scalar(const SqlQuery &statement) const;

    Result<bool> tableExists(const QString &table) const;
    Result<bool> columnExists(const QString &table, const QString &column) const;
    Result<bool> indexExists(const QString &index) const;

    // Whether the last statement, transaction start or commit on this
    // connection failed because another transaction was writing the same rows
    // (a lock or update conflict, SQLite busy): such a failure may pass when
    // tried again, unlike a missing row, a read-only database or a lost
    // connection.
    bool lastFailureWasWriteConflict() const;
    // Whether the last statement on this connection failed because a unique
    // index or key already holds its value (another workstation stored the
    // same number first, say).
    bool lastFailureWasDuplicateKey() const;

    Status beginTransaction() const;
    Status commit() const;
    void rollback() const;
    // Runs `work` in one transaction: committed when it succeeds, rolled back
    // when it fails (the failure is passed on).
    Status inTransaction(const std::function<Status()> &work) const;
    // Runs schema changes (CREATE, DROP, ALTER) in one transaction of their
    // own: all of them take effect or none. Statements are adapted to the
    // back end. On Firebird they take effect only at commit, so a later
    // statement of another transaction sees them only after this returns.
    Status executeSchemaChanges(const QStringList &statements) const;

private:
    Status openSqlite(OpenMode mode);
    Status openFirebird();
    Status openMsSql();
    Status setJournal(SqliteJournal journal);
    Error failure(const QSqlError &error) const;

    QString m_name;
    QString m_qtConnectionName;
    ConnectionSpec m_spec;
    std::unique_ptr<Dialect> m_dialect;
    mutable QSqlError m_lastFailure;
};

// Whether `error`, raised by a back end of `kind`, is a conflict with another
// transaction's write.
bool isWriteConflict(BackendKind kind, const QSqlError &error);

// Whether `error`, raised by a back end of `kind`, is a violation of a
// unique index or key.
bool isDuplicateKey(BackendKind kind, const QSqlError &error);

// The text of a failed Qt SQL operation, for the operator.
QString sqlErrorText(const class QSqlError &error);

} // namespace qorid
