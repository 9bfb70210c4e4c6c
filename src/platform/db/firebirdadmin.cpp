/*
 * Calls the Firebird client library directly for the work Qt's SQL driver does not do: creating a
 * database through execute-immediate, dropping one after attaching with a parameter block, and
 * running a batch of DDL in a transaction started and ended here on the attachment Qt's driver
 * already holds. Each engine failure becomes a Status that carries the engine's message.
 */
#include "platform/db/firebirdadmin.h"

#include "platform/db/firebirdapi.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>

namespace qorid {

namespace {

using firebird::FbStatus;

// The engine's explanation, or a plain one when it gives none.
Status failure(const FbStatus &status)
{
    const QString text = status.text();
    return makeError(text.isEmpty() ? QStringLiteral("Firebird error") : text);
}

// Wraps a value in single quotes for the statement text and doubles any quote inside it, so a'b
// becomes 'a''b'.
QString quoted(QString value) { return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

QString connectionString(const QString &server, const QString &path) { return server.isEmpty() ? path : server + QLatin1Char(':') + path; }

// A database parameter block naming the user and password.
QByteArray parameterBlock(const QString &user, const QString &password)
{
    // Each entry is a tag byte, a one-byte length and the value, so values are cut to 255 bytes;
    // an empty password leaves its entry out.
    QByteArray block;
    block.append(static_cast<char>(isc_dpb_version1));
    const auto add = [&block](char tag, const QByteArray &value) {
        block.append(tag);
        block.append(static_cast<char>(value.size()));
        block.append(value);
    };
    add(static_cast<char>(isc_dpb_user_name), user.toUtf8().left(255));
    if (!password.isEmpty())
        add(static_cast<char>(isc_dpb_password), password.toUtf8().left(255));
    return block;
}

} // namespace

Status createFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password)
{
    // An empty user falls back to SYSDBA, as it also does in dropFirebirdDatabase.
    const QString effectiveUser = user.isEmpty() ? QStringLiteral("SYSDBA") : user;
    QString statement = QStringLiteral("CREATE DATABASE %1 USER %2").arg(quoted(connectionString(server, path)), quoted(effectiveUser));
    if (!password.isEmpty())
        statement += QStringLiteral(" PASSWORD %1").arg(quoted(password));
    statement += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");

    FbStatus status;
    isc_db_handle db = 0;
    isc_tr_handle transaction = 0;
    const QByteArray sql = statement.toUtf8();
    // With a null database handle, CREATE DATABASE attaches the new database to db, which is then
    // detached. The password, when given, travels in the statement text.
    if (isc_dsql_execute_immediate(status.vector(), &db, &transaction, 0, sql.constData(), firebird::kDialect, nullptr))
        return failure(status);
    isc_detach_database(status.vector(), &db);
    return Status::success();
}

Status dropFirebirdDatabase(const QString &server, const QString &path, const QString &user, const QString &password)
{
    FbStatus status;
    isc_db_handle db = 0;
    const QByteArray name = connectionString(server, path).toUtf8();
    const QByteArray dpb = parameterBlock(user.isEmpty() ? QStringLiteral("SYSDBA") : user, password);
    if (isc_attach_database(status.vector(), 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData()))
        return failure(status);
    // Dropping needs an attached handle, so a failed attach, such as a missing file or a refused
    // login, is reported before any drop is tried.
    if (isc_drop_database(status.vector(), &db))
        return failure(status);
    return Status::success();
}

Status executeSchemaChangesInOwnTransaction(const QSqlDatabase &db, const QStringList &statements)
{
    // The driver's handle holds the connection's attachment.
    const QVariant native = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!native.isValid() || !native.canConvert<isc_db_handle>())
        return makeError(QStringLiteral("The database connection is not open"));
    isc_db_handle attachment = native.value<isc_db_handle>();
    FbStatus status;
    isc_tr_handle transaction = 0;
    // No transaction parameter buffer is passed, so the engine's default transaction options
    // apply.
    if (isc_start_transaction(status.vector(), &transaction, 1, &attachment, 0, nullptr))
        return failure(status);
    // Rollback errors go to a separate status and are dropped, so the reported error stays the one
    // that caused the rollback.
    const auto rollBack = [&transaction](const FbStatus &failed) {
        FbStatus ignored;
        isc_rollback_transaction(ignored.vector(), &transaction);
        return failure(failed);
    };
    // The first failing statement ends the loop, and the statements before it are undone along
    // with it.
    for (const QString &statement : statements) {
        const QByteArray sql = statement.toUtf8();
        if (isc_dsql_execute_immediate(status.vector(), &attachment, &transaction, 0, sql.constData(), firebird::kDialect, nullptr))
            return rollBack(status);
    }
    if (isc_commit_transaction(status.vector(), &transaction))
        return rollBack(status);
    return Status::success();
}

} // namespace qorid
