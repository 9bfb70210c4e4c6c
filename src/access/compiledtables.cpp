/*
 * Builds the insert statements, picks the writer a caller gets, checks declared text sizes, and
 * holds the writer that goes through Qt's SQL layer. createCompiledTablesWriter gives a failed
 * writer for a closed connection, a native writer for SQLite or Firebird when asked for one, and
 * the portable writer otherwise. The portable writer must be begun first: begin() opens the
 * transaction and prepares both inserts, inserts gather values per column until a batch is full,
 * and commit() sends what is left before committing. Cards are read on a cloned connection that is
 * opened when first needed and removed with the writer.
 */
#include "access/compiledtables.h"

#include "access/compiledtables_p.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace qorid {

namespace {

// One "?" per column, in the columns' order: CLKEMP gets seven marks and ACCCTL ten, matching the
// arrays in compiledtables_p.h.
QString insertStatement(const char *table, const auto &columns)
{
    QStringList names;
    QStringList marks;
    for (const char *column : columns) {
        names << QLatin1String(column);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

QString compilationBusyMessage()
{
    return QStringLiteral("The access tables are being compiled at another workstation. Nothing was changed here; "
                          "run Update again when that compilation has finished.");
}

QString clkEmpInsertStatement() { return insertStatement("CLKEMP", compiled::kClkEmpColumns); }
QString accCtlInsertStatement() { return insertStatement("ACCCTL", compiled::kAccCtlColumns); }

std::unique_ptr<CompiledTablesWriter> createCompiledTablesWriter(const Database &database, WriterKind kind, const WriterOptions &options)
{
    // A closed connection still yields a writer, so the caller meets the error at its first call
    // rather than through a null pointer.
    if (!database.isOpen())
        return compiled::createFailedWriter(QStringLiteral("The database connection %1 is not open").arg(database.name()));
    if (kind == WriterKind::Native) {
        switch (database.kind()) {
        case BackendKind::Standard: return compiled::createSqliteWriter(database, options);
        case BackendKind::InterBase: return compiled::createFirebirdWriter(database, options);
        // SQL Server has no native writer here and falls through, like WriterKind::Portable, to
        // the portable writer.
        case BackendKind::MsSql: break;
        }
    }
    return compiled::createPortableWriter(database, options);
}

namespace compiled {

int characterCount(const QByteArray &utf8)
{
    int count = 0;
    for (const char byte : utf8) {
        // Continuation bytes of UTF-8 have the form 10xxxxxx and are skipped, so only the first
        // byte of each character is counted: "é" (bytes C3 A9) counts 1.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Declared sizes on SQLite

Result<TextLimits> TextLimits::read(const Database &database)
{
    // Takes the number inside the parentheses of a declared type: "varchar(20)" gives 20; a type
    // with no parentheses gives no size.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto declaredSizes = [&database](const char *table) -> Result<QHash<QString, int>> {
        auto query = database.query(SqlQuery(QStringLiteral("select name, type from pragma_table_info(?)"), {QLatin1String(table)}));
        if (!query)
            return makeError(query.error());
        QHash<QString, int> sizes;
        while (query->next()) {
            const auto match = size.match(query->value(1).toString());
            if (match.hasMatch())
                sizes.insert(query->value(0).toString().toUpper(), match.captured(1).toInt());
        }
        return sizes;
    };
    const auto clkEmp = declaredSizes("CLKEMP");
    if (!clkEmp)
        return makeError(clkEmp.error());
    const auto accCtl = declaredSizes("ACCCTL");
    if (!accCtl)
        return makeError(accCtl.error());

    TextLimits limits;
    const auto limit = [](const char *table, const QHash<QString, int> &sizes, const char *column) {
        // A column with no declared size gets -1, which check() lets through whatever its length.
        return Limit{table, column, sizes.value(QLatin1String(column), -1)};
    };
    // The order here is the order checkUnitRight and checkTimeWindow pair each limit with its
    // value; changing one means changing the other.
    limits.m_clkEmp = {limit("CLKEMP", *clkEmp, "EMP_NUM"), limit("CLKEMP", *clkEmp, "STAFFNO"), limit("CLKEMP", *clkEmp, "READER_SIDE_RIGHTS"),
                       limit("CLKEMP", *clkEmp, "AACCESSLEVEL")};
    limits.m_accCtl = {limit("ACCCTL", *accCtl, "EMP_NUM"),    limit("ACCCTL", *accCtl, "STAFFNO"), limit("ACCCTL", *accCtl, "READER_SIDE_RIGHTS"),
                       limit("ACCCTL", *accCtl, "ADAYOFWEEK"), limit("ACCCTL", *accCtl, "LALLDAY"), limit("ACCCTL", *accCtl, "LPINREQ")};
    return limits;
}

Status TextLimits::check(const Limit &limit, const BoundText &value)
{
    // Every character takes at least one byte: short values need no count.
    if (limit.maxCharacters < 0 || value.utf8.size() <= limit.maxCharacters)
        return Status::success();
    // Only reached when the bytes exceed the limit: with a limit of 10, twelve bytes holding two
    // two-byte characters count 10 characters and pass.
    const int characters = characterCount(value.utf8);
    if (characters <= limit.maxCharacters)
        return Status::success();
    return makeError(QStringLiteral("string right truncation: \"%1\" has %2 characters, %3.%4 holds %5")
                         .arg(value.text)
                         .arg(characters)
                         .arg(QLatin1String(limit.table), QLatin1String(limit.column))
                         .arg(limit.maxCharacters));
}

Status TextLimits::checkUnitRight(const CardValues &card, const UnitRightValues &values) const
{
    // The first value that does not fit ends the check, and its error names the table and column.
    for (const auto &[limit, value] : {std::pair{m_clkEmp[0], &card.cardNumber}, std::pair{m_clkEmp[1], &card.staffNo},
                                       std::pair{m_clkEmp[2], &values.rights}, std::pair{m_clkEmp[3], &values.accessName}}) {
        if (Status fits = check(limit, *value); !fits)
            return fits;
    }
    return Status::success();
}

Status TextLimits::checkTimeWindow(const CardValues &card, const TimeWindowValues &values) const
{
    for (const auto &[limit, value] :
         {std::pair{m_accCtl[0], &card.cardNumber}, std::pair{m_accCtl[1], &card.staffNo}, std::pair{m_accCtl[2], &values.rights},
          std::pair{m_accCtl[3], &values.dayOfWeek}, std::pair{m_accCtl[4], &values.allDay}, std::pair{m_accCtl[5], &values.pinRequired}}) {
        if (Status fits = check(limit, *value); !fits)
            return fits;
    }
    return Status::success();
}

// ---------------------------------------------------------------------------
// Through Qt's SQL layer

namespace {

QString uniqueReaderName(const Database &database)
{
    // The counter is shared by all writers and atomic, so writers created on several threads still
    // get distinct connection names.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1#cards%2").arg(database.name()).arg(++counter);
}

// A null value reads as the empty text, as CardRow promises for a missing value.
QString textOf(const QVariant &value) { return value.isNull() ? QStringLiteral("") : value.toString(); }

// Only these two native codes count as a lock held elsewhere; any other failure is reported with
// the driver's own text.
bool isBusy(const QSqlError &error) { return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6"); }

// Inserts are collected column by column and sent in batches. The cards are
// read on a second connection to the same database, as a driver may not keep
// a result open beside other statements on one connection.
class PortableWriter final : public CompiledTablesWriter {
public:
    PortableWriter(const Database &database, const WriterOptions &options) : m_database(database), m_options(options) {}

    // The cloned reader connection is closed and removed only when openReader made one.
    ~PortableWriter() override
    {
        m_clkEmp = QSqlQuery();
        m_accCtl = QSqlQuery();
        if (!m_readerName.isEmpty()) {
            QSqlDatabase::database(m_readerName, false).close();
            QSqlDatabase::removeDatabase(m_readerName);
        }
    }

    Status begin() override
    {
        // Only on SQLite are the declared sizes read, so m_limits stays empty and inserts go
        // unchecked on the other back ends.
        if (m_database.kind() == BackendKind::Standard) {
            auto limits = TextLimits::read(m_database);
            if (!limits)
                return makeError(limits.error());
            m_limits = std::move(limits).value();
            if (Status begun = beginImmediate(); !begun)
                return begun;
        } else if (Status begun = m_database.beginTransaction(); !begun) {
            return begun;
        }
        // Set before the statements are prepared, so a failed prepare still leaves rollback()
        // something to undo.
        m_begun = true;
        m_clkEmp = QSqlQuery(m_database.handle());
        m_accCtl = QSqlQuery(m_database.handle());
        if (!m_clkEmp.prepare(clkEmpInsertStatement()))
            return makeError(sqlErrorText(m_clkEmp.lastError()));
        if (!m_accCtl.prepare(accCtlInsertStatement()))
            return makeError(sqlErrorText(m_accCtl.lastError()));
        return Status::success();
    }

    Status deleteAll() override
    {
        // On SQL Server the table lock keeps a second compilation out even
        // when the tables are empty.
        const QString hint = m_database.kind() == BackendKind::MsSql ? QStringLiteral(" with (TABLOCKX)") : QString();
        if (Status deleted = m_database.execute(SqlQuery(kDeleteClkEmp + hint)); !deleted)
            return deleted;
        return m_database.execute(SqlQuery(kDeleteAccCtl + hint));
    }

    Result<qint64> cardCount() override
    {
        if (Status opened = openReader(); !opened)
            return makeError(opened.error());
        // Counted on the reader connection, which sees the table as last committed, not the rows
        // this transaction has deleted.
        QSqlQuery q(QSqlDatabase::database(m_readerName, false));
        if (!q.exec(kCountCards) || !q.next())
            return makeError(sqlErrorText(q.lastError()));
        return q.value(0).toLongLong();
    }

    Status forEachCard(const std::function<Status(const CardRow &)> &visit) override
    {
        if (Status opened = openReader(); !opened)
            return opened;
        QSqlQuery q(QSqlDatabase::database(m_readerName, false));
        // Forward-only, so the driver need not keep every row read so far while the cards are
        // visited.
        q.setForwardOnly(true);
        if (!q.exec(kSelectCards))
            return makeError(sqlErrorText(q.lastError()));
        while (q.next()) {
            if (Status visited = visit(CardRow{textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2))}); !visited)
                return visited;
        }
        // next() also returns false on a read error; the error check tells that apart from the end
        // of the rows.
        if (q.lastError().isValid())
            return makeError(sqlErrorText(q.lastError()));
        return Status::success();
    }

    Result<qint64> highestIkey() override
    {
        // On empty tables max(IKEY) is null, which reads as 0, so the answer is never below 1.
        qint64 highest = 1;
        for (const QString &select : {kHighestClkEmpIkey, kHighestAccCtlIkey}) {
            const auto max = m_database.scalar(SqlQuery(select));
            if (!max)
                return makeError(max.error());
            highest = std::max(highest, max->toLongLong());
        }
        return highest;
    }

    Status deleteCards(const QStringList &cardNumbers) override
    {
        // All the numbers are deleted from CLKEMP before any from ACCCTL; on the first failure the
        // earlier deletions stay inside the transaction until rollback.
        for (const QString &deleteCard : {kDeleteCardClkEmp, kDeleteCardAccCtl}) {
            for (const QString &number : cardNumbers) {
                if (Status deleted = m_database.execute(SqlQuery(deleteCard, {number})); !deleted)
                    return deleted;
            }
        }
        return Status::success();
    }

    Status forEachCardNumbered(const QStringList &cardNumbers, const std::function<Status(const CardRow &)> &visit) override
    {
        for (const QString &number : cardNumbers) {
            // Read whole before the card's rows are written on this connection.
            std::vector<CardRow> cards;
            {
                // Read on the main connection, so that it sees this transaction's own changes.
                auto q = m_database.query(SqlQuery(kSelectCardNumbered, {number}));
                if (!q)
                    return makeError(q.error());
                while (q->next())
                    cards.push_back(CardRow{textOf(q->value(0)), textOf(q->value(1)), textOf(q->value(2))});
            }
            for (const CardRow &card : cards) {
                if (Status visited = visit(card); !visited)
                    return visited;
            }
        }
        return Status::success();
    }

    Status insertUnitRight(const CardValues &card, qint64 ikey, const UnitRightValues &values) override
    {
        // The check comes before the values are appended, so a refused row leaves the batch as it
        // was.
        if (m_limits) {
            if (Status fits = m_limits->checkUnitRight(card, values); !fits)
                return fits;
        }
        // Positions follow kClkEmpColumns: card number, staff number, IKEY, unit, rights, access
        // level, access name.
        const QVariant row[] = {card.cardNumber.text, card.staffNo.text,     ikey, values.unit, values.rights.text,
                                values.accessLevel,   values.accessName.text};
        for (size_t i = 0; i < m_clkEmpColumns.size(); ++i)
            m_clkEmpColumns[i].append(row[i]);
        // With the default batchRows of 32, the 32nd gathered row sends the batch and empties the
        // lists.
        if (m_clkEmpColumns[0].size() >= m_options.batchRows)
            return flush(m_clkEmp, m_clkEmpColumns);
        return Status::success();
    }

    Status insertTimeWindow(const CardValues &card, qint64 ikey, const TimeWindowValues &values) override
    {
        if (m_limits) {
            if (Status fits = m_limits->checkTimeWindow(card, values); !fits)
                return fits;
        }
        // Positions follow kAccCtlColumns; start and end are bound as date-times, not as their ISO
        // text.
        const QVariant row[] = {card.cardNumber.text,
                                card.staffNo.text,
                                ikey,
                                values.unit,
                                values.rights.text,
                                values.dayOfWeek.text,
                                values.allDay.text,
                                values.start.value,
                                values.end.value,
                                values.pinRequired.text};
        for (size_t i = 0; i < m_accCtlColumns.size(); ++i)
            m_accCtlColumns[i].append(row[i]);
        if (m_accCtlColumns[0].size() >= m_options.batchRows)
            return flush(m_accCtl, m_accCtlColumns);
        return Status::success();
    }

    Status commit() override
    {
        // Both tables' remaining rows are sent before the commit, or rows of a part-filled batch
        // would be lost.
        if (Status flushed = flush(m_clkEmp, m_clkEmpColumns); !flushed)
            return flushed;
        if (Status flushed = flush(m_accCtl, m_accCtlColumns); !flushed)
            return flushed;
        if (Status committed = m_database.commit(); !committed)
            return committed;
        // Cleared only after a successful commit, so a failed commit can still be rolled back.
        m_begun = false;
        return Status::success();
    }

    void rollback() override
    {
        // Without a begun transaction nothing is rolled back, so calling this twice or before
        // begin() does nothing.
        if (m_begun)
            m_database.rollback();
        m_begun = false;
    }

private:
    Status beginImmediate()
    {
        // The write lock at once, so that a second compilation waits here
        // rather than failing half-way; the wait is this run's own.
        QSqlQuery q(m_database.handle());
        // When the current wait cannot be read, 0 is put back afterwards.
        const int previousWait = q.exec(QStringLiteral("pragma busy_timeout")) && q.next() ? q.value(0).toInt() : 0;
        q.exec(QStringLiteral("pragma busy_timeout = %1").arg(qint64(m_options.lockWait.count())));
        // With the default lockWait of 15000 ms, a second workstation waits up to 15 seconds here
        // for the lock.
        const bool begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const QSqlError error = q.lastError();
        q.exec(QStringLiteral("pragma busy_timeout = %1").arg(previousWait));
        if (begun)
            return Status::success();
        return makeError(isBusy(error) ? compilationBusyMessage() : sqlErrorText(error));
    }

    Status openReader()
    {
        // Opened once per writer; later calls reuse the same connection.
        if (!m_readerName.isEmpty())
            return Status::success();
        m_readerName = uniqueReaderName(m_database);
        // The clone takes the main connection's parameters under its own unique name, as a
        // separate connection to the same database.
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(m_database.handle(), m_readerName);
        if (!reader.open())
            return makeError(sqlErrorText(reader.lastError()));
        return Status::success();
    }

    template <size_t N>
    static Status flush(QSqlQuery &statement, std::array<QVariantList, N> &columns)
    {
        // All column lists grow together, so an empty first list means no rows are waiting.
        if (columns[0].isEmpty())
            return Status::success();
        for (QVariantList &column : columns)
            statement.addBindValue(column);
        const bool sent = statement.execBatch();
        for (QVariantList &column : columns)
            column.clear();
        if (!sent)
            return makeError(sqlErrorText(statement.lastError()));
        return Status::success();
    }

    const Database &m_database;
    WriterOptions m_options;
    // Empty except on SQLite, where begin() reads the declared sizes.
    std::optional<TextLimits> m_limits;
    QSqlQuery m_clkEmp;
    QSqlQuery m_accCtl;
    // One value list per column, each as long as the number of rows waiting to be sent.
    std::array<QVariantList, kClkEmpColumns.size()> m_clkEmpColumns;
    std::array<QVariantList, kAccCtlColumns.size()> m_accCtlColumns;
    // Empty until openReader, and the name under which the destructor removes the reader
    // connection.
    QString m_readerName;
    bool m_begun = false;
};

class FailedWriter final : public CompiledTablesWriter {
public:
    explicit FailedWriter(QString error) : m_error(std::move(error)) {}

    // Every step answers the error given at creation.
    Status begin() override { return makeError(m_error); }
    Status deleteAll() override { return makeError(m_error); }
    Result<qint64> cardCount() override { return makeError(m_error); }
    Status forEachCard(const std::function<Status(const CardRow &)> &) override { return makeError(m_error); }
    Result<qint64> highestIkey() override { return makeError(m_error); }
    Status deleteCards(const QStringList &) override { return makeError(m_error); }
    Status forEachCardNumbered(const QStringList &, const std::function<Status(const CardRow &)> &) override { return makeError(m_error); }
    Status insertUnitRight(const CardValues &, qint64, const UnitRightValues &) override { return makeError(m_error); }
    Status insertTimeWindow(const CardValues &, qint64, const TimeWindowValues &) override { return makeError(m_error); }
    Status commit() override { return makeError(m_error); }
    // Does nothing, as no transaction is ever begun.
    void rollback() override {}

private:
    QString m_error;
};

} // namespace

std::unique_ptr<CompiledTablesWriter> createPortableWriter(const Database &database, const WriterOptions &options)
{
    return std::make_unique<PortableWriter>(database, options);
}

std::unique_ptr<CompiledTablesWriter> createFailedWriter(const QString &error) { return std::make_unique<FailedWriter>(error); }

} // namespace compiled

} // namespace qorid
