/*
 * Services shared by many windows. nextNumbers takes counter values from the single SYSNO row
 * inside a transaction and retries on write conflicts. generateStaffNumber draws from it until a
 * number is not yet in t_HRLnk. storeFreshNumber and storeCheckedValue retry other callers'
 * transactions after collisions. Between retries each loop sleeps a short random time that grows
 * with the attempt. The administrator test and the security code come from the log-in for
 * directory users and from the users table otherwise.
 */
#include "frame/recordservices.h"

#include "frame/userrights.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace qorid {

namespace {

bool isPlainColumnName(const QString &name)
{
    // One letter or underscore, then at most 30 more word characters: names of 1 to 31 characters.
    // The counter is formatted into SQL, so only such names pass.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    return plain.match(name).hasMatch();
}

} // namespace

RecordServices::RecordServices(SiteDatabases &global, Notifier &notifier, const LoggedInUser &user)
    : m_global(global), m_notifier(notifier), m_user(user)
{
}

Result<qint64> RecordServices::nextNumber(const QString &counter) { return nextNumbers(counter, 1); }

Result<qint64> RecordServices::nextNumbers(const QString &counter, int count)
{
    if (count < 1)
        return makeError(QStringLiteral("No numbers of %1 were asked for").arg(counter));
    // The counter names a column, which cannot be bound.
    if (!isPlainColumnName(counter))
        return makeError(QStringLiteral("%1 is not a counter").arg(counter));
    const Database &system = m_global.connection(ConnectionId::GlobalIDHR);
    // A counter that is not there would fail every retry alike.
    const auto known = system.columnExists(QStringLiteral("SYSNO"), counter);
    // When the check itself fails, the update below is still tried; only a definite "no such
    // column" stops here.
    if (known.ok() && !*known)
        return makeError(QStringLiteral("%1 is not a counter").arg(counter));
    // coalesce makes a null counter count from 0. Example: counter at 41 with count 3 is updated
    // to 44, read back as 44, and 44 - 3 + 1 = 42 is returned, so the caller owns 42, 43 and 44.
    const QString increment = QStringLiteral("update SYSNO set %1 = coalesce(%1, 0) + cast(? as integer)").arg(counter);
    const QString readBack = QStringLiteral("select %1 from SYSNO").arg(counter);

    QString lastError;
    for (int attempt = 0; attempt < m_maxAttempts; ++attempt) {
        qint64 number = 0;
        // The update takes the row's write lock first, so the value read back
        // in the same transaction is ours alone.
        const Status status = system.inTransaction([&]() -> Status {
            if (Status updated = system.execute(SqlQuery(increment, {count})); !updated)
                return updated;
            // The read has no where clause: SYSNO is taken as one row, and scalar gives its first
            // value.
            const auto value = system.scalar(SqlQuery(readBack));
            if (!value)
                return makeError(value.error());
            // After the coalesce update the value is never null from a present row, so null means
            // the table is empty.
            if (value->isNull())
                return makeError(QStringLiteral("The counter table SYSNO has no row"));
            number = value->toLongLong() - count + 1;
            return Status::success();
        });
        if (status)
            return number;
        lastError = status.error();
        // Only a clash with another workstation's write passes on a second
        // try; a missing row, a read-only database or a lost connection would
        // fail every retry alike, so it goes back to the caller to be shown once.
        if (!system.lastFailureWasWriteConflict())
            return makeError(lastError);
        // Every conflict is shown to the operator before the retry, so one call can show up to
        // m_maxAttempts messages.
        m_notifier.inform(lastError);
        // Two workstations that collided should not collide again in step.
        QThread::msleep(QRandomGenerator::global()->bounded(2, 20 + attempt));
    }
    return makeError(lastError);
}

Result<QString> RecordServices::generateStaffNumber(const QString &counter)
{
    const IniFile global = m_global.settings().globalFile(QStringLiteral("global.ini"));
    // When the site does not generate staff numbers, empty text is returned and the counter is
    // left alone.
    if (!global.readBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), false))
        return QString();
    const int padding = global.readInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), 3);
    const Database &system = m_global.connection(ConnectionId::GlobalIDHR);
    // Each number found taken in t_HRLnk still uses up a counter value. The loop ends only on a
    // free number or an error.
    for (;;) {
        const auto number = nextNumber(counter);
        if (!number)
            return makeError(number.error());
        const QString candidate = QString::number(*number);
        const auto taken = system.scalar(SqlQuery(QStringLiteral("select count(*) from t_HRLnk where STAFFNO = ?"), {candidate}));
        if (!taken)
            return makeError(taken.error());
        if (taken->toLongLong() == 0)
            return padWithZeros(candidate, padding);
    }
}

Result<bool> RecordServices::isAdministrator() const
{
    if (m_user.fromDirectory())
        return m_user.administrator;
    const auto rights = readUserRights(m_global.connection(ConnectionId::CentralGlobalID), m_user.code);
    if (!rights)
        return makeError(rights.error());
    // A user missing from the users table is not an administrator rather than an error.
    return rights->has_value() && (*rights)->administrator;
}

Result<QString> RecordServices::currentSecurityCode() const
{
    if (m_user.fromDirectory())
        return m_user.securityCode;
    const auto rights = readUserRights(m_global.connection(ConnectionId::CentralGlobalID), m_user.code);
    if (!rights)
        return makeError(rights.error());
    // A user missing from the users table has empty text as security code.
    return rights->has_value() ? (*rights)->securityCode : QString();
}

Result<qint64> storeFreshNumber(const Database &db, const std::function<Result<qint64>()> &choose, const std::function<Status(qint64)> &store,
                                const AfterNumberChosen &afterChosen, int maxAttempts)
{
    QString lastError = QStringLiteral("No number could be stored");
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        qint64 number = 0;
        // choose, afterChosen and store share one transaction, so a rollback also drops the chosen
        // number.
        const Status stored = db.inTransaction([&]() -> Status {
            const auto chosen = choose();
            if (!chosen)
                return makeError(chosen.error());
            number = *chosen;
            if (afterChosen)
                afterChosen(number);
            return store(number);
        });
        if (stored)
            return number;
        lastError = stored.error();
        // Only a duplicate key or a write conflict means another workstation won the number;
        // anything else is returned without a retry.
        if (!db.lastFailureWasDuplicateKey() && !db.lastFailureWasWriteConflict())
            return makeError(lastError);
        // Two workstations that collided should not collide again in step.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 5 + attempt));
    }
    return makeError(lastError);
}

Status storeCheckedValue(const Database &db, const std::function<Status()> &checkAndWrite, const QString &inUseMessage, int maxAttempts)
{
    // This error is returned as is only when maxAttempts is below 1 and the loop never runs.
    Status stored = makeError(inUseMessage);
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        stored = db.inTransaction(checkAndWrite);
        // A duplicate key also leaves the loop, since only a write conflict is retried.
        if (stored || !db.lastFailureWasWriteConflict())
            break;
        QThread::msleep(QRandomGenerator::global()->bounded(1, 5 + attempt));
    }
    // A unique index refusing the value becomes the caller's in-use text instead of the
    // database's.
    if (!stored && db.lastFailureWasDuplicateKey())
        return makeError(inUseMessage);
    return stored;
}

// Example: a draw of 42 gives "0042".
QString randomPin() { return padWithZeros(QString::number(QRandomGenerator::system()->bounded(9999)), 4); }

QString digitsOnly(const QString &text, int length)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // Example: "12-3a" with length 5 gives "00123"; more digits than `length` are kept.
    return padWithZeros(digits, length);
}

QString padWithZeros(const QString &text, int length)
{
    if (text.size() >= length)
        return text;
    return QString(length - text.size(), QLatin1Char('0')) + text;
}

} // namespace qorid
