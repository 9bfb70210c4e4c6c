// The compiled tables on SQLite, through the library's own interface on the
// connection's handle: Qt's per-statement overhead would cost more than the
// insert itself.

#include "access/compiledtables_p.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>

namespace qorid::compiled {

namespace {

// A prepared statement, finalised with its owner.
class Statement {
public:
    // Owns one sqlite3_stmt. sqlite3_finalize does nothing on a null pointer, so a Statement that
    // was never prepared, or failed to prepare, is also safe to destroy.
    Statement() = default;
    // Copying is deleted so that two owners never finalise the same statement.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    int prepare(sqlite3 *db, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // The byte length is passed in, so the text needs no terminator. If preparation fails,
        // SQLite leaves m_statement null.
        return sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_statement, nullptr);
    }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// Writes the CLKEMP and ACCCTL tables inside one BEGIN IMMEDIATE transaction. begin must succeed
// first: it reads the text limits and prepares the insert statements that the insert methods use.
// commit then rebuilds any dropped indexes, and rollback undoes the run.
class SqliteWriter final : public CompiledTablesWriter {
public:
    SqliteWriter(const Database &database, sqlite3 *db, const WriterOptions &options) : m_database(database), m_db(db), m_options(options) {}

    Status begin() override
    {
        auto limits = TextLimits::read(m_database);
        if (!limits)
            return makeError(limits.error());
        m_limits = std::move(limits).value();

        // The write lock at once, so that a second compilation waits here for
        // this run's own lock wait rather than failing half-way.
        const int previousWait = busyTimeout();
        // sqlite3_busy_timeout takes milliseconds. The wait applies only to this BEGIN, and the
        // connection's earlier wait is put back straight after it.
        sqlite3_busy_timeout(m_db, int(m_options.lockWait.count()));
        const int begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The message is taken right after the BEGIN, before the next call on the connection can
        // replace it.
        const QString error = errorText();
        sqlite3_busy_timeout(m_db, previousWait);
        // A lock still held after the wait gets the dedicated "busy" message instead of SQLite's
        // own text.
        if (begun == SQLITE_BUSY || begun == SQLITE_LOCKED)
            return makeError(compilationBusyMessage());
        if (begun != SQLITE_OK)
            return makeError(error);
        // From here on, rollback knows this run opened a transaction.
        m_begun = true;

        // Both inserts are prepared once per run and reused for every row; run resets them after
        // each step.
        if (m_clkEmp.prepare(m_db, clkEmpInsertStatement()) != SQLITE_OK)
            return makeError(errorText());
        if (m_accCtl.prepare(m_db, accCtlInsertStatement()) != SQLITE_OK)
            return makeError(errorText());
        return Status::success();
    }

    // The whole content is replaced: the tables' indexes are dropped first
    // and made again before the commit, from their own statements.
    Status deleteAll() override
    {
        if (Status dropped = dropIndexes(); !dropped)
            return dropped;
        if (Status deleted = execute(kDeleteClkEmp); !deleted)
            return deleted;
        return execute(kDeleteAccCtl);
    }

    Result<qint64> cardCount() override
    {
        Statement count;
        if (count.prepare(m_db, kCountCards) != SQLITE_OK || sqlite3_step(count.get()) != SQLITE_ROW)
            return makeError(errorText());
        return qint64(sqlite3_column_int64(count.get(), 0));
    }

    Status forEachCard(const std::function<Status(const CardRow &)> &visit) override
    {
        Statement cards;
        if (cards.prepare(m_db, kSelectCards) != SQLITE_OK)
            return makeError(errorText());
        return visitRows(cards.get(), visit);
    }

    // Starts at 1, so empty tables give 1. A NULL column reads as 0 through sqlite3_column_int64,
    // so it never lowers the result. For highest values of 40 and 52 in the two tables, it returns
    // 52.
    Result<qint64> highestIkey() override
    {
        qint64 highest = 1;
        for (const QString &select : {kHighestClkEmpIkey, kHighestAccCtlIkey}) {
            Statement max;
            if (max.prepare(m_db, select) != SQLITE_OK || sqlite3_step(max.get()) != SQLITE_ROW)
                return makeError(errorText());
            highest = std::max(highest, qint64(sqlite3_column_int64(max.get(), 0)));
        }
        return highest;
    }

    // One prepared delete per table is rebound for each card number. Each number's bytes live
    // until run has stepped the statement, as SQLITE_STATIC requires. An empty list deletes
    // nothing.
    Status deleteCards(const QStringList &cardNumbers) override
    {
        for (const QString &deleteCard : {kDeleteCardClkEmp, kDeleteCardAccCtl}) {
            Statement statement;
            if (statement.prepare(m_db, deleteCard) != SQLITE_OK)
                return makeError(errorText());
            for (const QString &number : cardNumbers) {
                const QByteArray utf8 = number.toUtf8();
                bindText(statement.get(), 1, utf8);
                if (Status deleted = run(statement.get()); !deleted)
                    return deleted;
            }
        }
        return Status::success();
    }

    Status forEachCardNumbered(const QStringList &cardNumbers, const std::function<Status(const CardRow &)> &visit) override
    {
        Statement cards;
        if (cards.prepare(m_db, kSelectCardNumbered) != SQLITE_OK)
            return makeError(errorText());
        for (const QString &number : cardNumbers) {
            const QByteArray utf8 = number.toUtf8();
            bindText(cards.get(), 1, utf8);
            const Status visited = visitRows(cards.get(), visit);
            // The statement is reset even after a failed visit, so it is never left part-way
            // through a step.
            sqlite3_reset(cards.get());
            if (!visited)
                return visited;
        }
        return Status::success();
    }

    // Oversized values are rejected before anything is bound. The parameter positions must match
    // the placeholders of clkEmpInsertStatement, and begin must have set m_limits and prepared
    // m_clkEmp.
    Status insertUnitRight(const CardValues &card, qint64 ikey, const UnitRightValues &values) override
    {
        if (Status fits = m_limits->checkUnitRight(card, values); !fits)
            return fits;
        sqlite3_stmt *insert = m_clkEmp.get();
        bindText(insert, 1, card.cardNumber.utf8);
        bindText(insert, 2, card.staffNo.utf8);
        sqlite3_bind_int64(insert, 3, ikey);
        sqlite3_bind_int64(insert, 4, values.unit);
        bindText(insert, 5, values.rights.utf8);
        sqlite3_bind_int64(insert, 6, values.accessLevel);
        bindText(insert, 7, values.accessName.utf8);
        return run(insert);
    }

    // Parameters 1 to 10 follow the order of accCtlInsertStatement. The bound bytes belong to card
    // and values, which outlive the step.
    Status insertTimeWindow(const CardValues &card, qint64 ikey, const TimeWindowValues &values) override
    {
        if (Status fits = m_limits->checkTimeWindow(card, values); !fits)
            return fits;
        sqlite3_stmt *insert = m_accCtl.get();
        bindText(insert, 1, card.cardNumber.utf8);
        bindText(insert, 2, card.staffNo.utf8);
        sqlite3_bind_int64(insert, 3, ikey);
        sqlite3_bind_int64(insert, 4, values.unit);
        bindText(insert, 5, values.rights.utf8);
        bindText(insert, 6, values.dayOfWeek.utf8);
        bindText(insert, 7, values.allDay.utf8);
        bindText(insert, 8, values.start.isoText);
        bindText(insert, 9, values.end.isoText);
        bindText(insert, 10, values.pinRequired.utf8);
        return run(insert);
    }

    // The indexes are rebuilt inside the transaction, before COMMIT. If COMMIT fails, m_begun
    // stays true so that rollback can still end the transaction.
    Status commit() override
    {
        if (Status made = recreateIndexes(); !made)
            return made;
        if (Status committed = execute(QStringLiteral("COMMIT")); !committed)
            return committed;
        m_begun = false;
        return Status::success();
    }

    void rollback() override
    {
        // sqlite3_get_autocommit returns nonzero when no transaction is open, for instance when
        // SQLite has already rolled one back, so ROLLBACK is sent only while one is still open.
        // The dropped indexes return with the rollback.
        if (m_begun && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_begun = false;
        m_droppedIndexes.clear();
    }

private:
    // The indexes that find a card's rows and the highest IKEY cost a whole
    // run more than twice its time when every row updates them one by one;
    // built once from the finished tables they cost a fraction of that. The
    // drop and the new build are part of the run's transaction: a run that
    // fails or is rolled back leaves the old rows with their indexes, and a
    // reader goes on reading the last committed tables, indexes included,
    // until the commit. An index SQLite made itself (a primary key's or a
    // unique column's) has no statement of its own and stays.
    Status dropIndexes()
    {
        Statement indexes;
        if (indexes.prepare(m_db,
                            QStringLiteral("select name, sql from sqlite_master where type = 'index' and sql is not null "
                                           "and upper(tbl_name) in ('CLKEMP', 'ACCCTL')"))
            != SQLITE_OK)
            return makeError(errorText());
        std::vector<std::pair<QString, QString>> found;
        // Anything other than another row or SQLITE_DONE ends the walk with SQLite's error.
        for (int stepped = sqlite3_step(indexes.get()); stepped != SQLITE_DONE; stepped = sqlite3_step(indexes.get())) {
            if (stepped != SQLITE_ROW)
                return makeError(errorText());
            const auto text = [&indexes](int column) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(indexes.get(), column)),
                                         sqlite3_column_bytes(indexes.get(), column));
            };
            found.emplace_back(text(0), text(1));
        }
        // All names are collected before any index is dropped, so the select over sqlite_master
        // has finished before the schema changes.
        for (const auto &[name, statement] : found) {
            QString quoted = name;
            // Double quotes inside the name are doubled, so a"b becomes "a""b" and stays a single
            // identifier.
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            if (Status dropped = execute(QStringLiteral("drop index \"%1\"").arg(quoted)); !dropped)
                return dropped;
            // A statement is recorded only after its drop succeeds.
            m_droppedIndexes << statement;
        }
        return Status::success();
    }

    Status recreateIndexes()
    {
        // The indexes are made again in the order they were dropped. The list is cleared only once
        // all of them exist again.
        for (const QString &statement : std::as_const(m_droppedIndexes)) {
            if (Status made = execute(statement); !made)
                return made;
        }
        m_droppedIndexes.clear();
        return Status::success();
    }

    // The bytes stay valid until the statement has run.
    static void bindText(sqlite3_stmt *statement, int column, const QByteArray &utf8)
    {
        // With SQLITE_STATIC, SQLite does not copy the bytes, so the caller's QByteArray must stay
        // alive until the step.
        sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }

    Status run(sqlite3_stmt *statement)
    {
        const int stepped = sqlite3_step(statement);
        // The reset right after the step lets the statement be bound and stepped again; the
        // bindings stay in place until they are replaced.
        sqlite3_reset(statement);
        if (stepped != SQLITE_DONE)
            return makeError(errorText());
        return Status::success();
    }

    // Every card row a select of the card columns gives.
    Status visitRows(sqlite3_stmt *cards, const std::function<Status(const CardRow &)> &visit)
    {
        const auto text = [cards](int column) {
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(cards, column));
            // A NULL column becomes an empty string.
            return data ? QString::fromUtf8(data, sqlite3_column_bytes(cards, column)) : QStringLiteral("");
        };
        for (;;) {
            const int stepped = sqlite3_step(cards);
            if (stepped == SQLITE_DONE)
                return Status::success();
            if (stepped != SQLITE_ROW)
                return makeError(errorText());
            // Each CardRow is built from the first three columns. A failed visit stops the walk
            // and returns its status.
            if (Status visited = visit(CardRow{text(0), text(1), text(2)}); !visited)
                return visited;
        }
    }

    Status execute(const QString &statement)
    {
        // The temporary UTF-8 array lives until sqlite3_exec returns.
        if (sqlite3_exec(m_db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return makeError(errorText());
        return Status::success();
    }

    int busyTimeout()
    {
        Statement pragma;
        if (pragma.prepare(m_db, QStringLiteral("pragma busy_timeout")) != SQLITE_OK || sqlite3_step(pragma.get()) != SQLITE_ROW)
            return 0;
        // Returns 0 if the query fails, so restoring it turns waiting off.
        return sqlite3_column_int(pragma.get(), 0);
    }

    QString errorText() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    const Database &m_database;
    sqlite3 *m_db;
    WriterOptions m_options;
    // Stays empty until begin has read the limits; the insert methods dereference it.
    std::optional<TextLimits> m_limits;
    Statement m_clkEmp;
    Statement m_accCtl;
    bool m_begun = false;
    // The statements of the indexes this run's transaction dropped.
    QStringList m_droppedIndexes;
};

} // namespace

// Qt's SQLite driver exposes its connection as a QVariant of type "sqlite3*". Any other driver,
// and a closed connection, gets a writer that only reports the failure.
std::unique_ptr<CompiledTablesWriter> createSqliteWriter(const Database &database, const WriterOptions &options)
{
    const QVariant handle = database.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return createFailedWriter(QStringLiteral("The connection %1 gives no SQLite handle").arg(database.name()));
    // The QVariant holds the pointer itself, so its data is read as a pointer to an sqlite3
    // pointer.
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db)
        return createFailedWriter(QStringLiteral("The database connection %1 is not open").arg(database.name()));
    return std::make_unique<SqliteWriter>(database, db, options);
}

} // namespace qorid::compiled
