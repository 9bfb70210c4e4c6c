// The compiled tables on Firebird, through the client library on the
// connection's attachment. Only the native transaction options can reserve
// CLKEMP and ACCCTL for this run: a second compilation waits for the
// reservation (or is refused after the lock wait), while the controller
// service and everyone else go on reading the last committed content. A
// plain transaction would not keep a second run out when both tables are
// empty, as deleting nothing locks nothing.
//
// Rows are sent in batches, each one EXECUTE BLOCK of many inserts, which
// saves a round trip to the server per row.

#include "access/compiledtables_p.h"
#include "platform/db/firebirdapi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qorid::compiled {

namespace {

using namespace firebird;

// Rows waiting to be sent, with their values where the XSQLDA can point.
struct PendingUnitRight {
    QByteArray cardNumber;
    QByteArray staffNo;
    ISC_INT64 ikey;
    ISC_INT64 unit;
    QByteArray rights;
    ISC_INT64 accessLevel;
    QByteArray accessName;
};

struct PendingTimeWindow {
    QByteArray cardNumber;
    QByteArray staffNo;
    ISC_INT64 ikey;
    ISC_INT64 unit;
    QByteArray rights;
    QByteArray dayOfWeek;
    QByteArray allDay;
    ISC_TIMESTAMP start;
    ISC_TIMESTAMP end;
    QByteArray pinRequired;
};

void writeParameters(ParameterWriter &out, PendingUnitRight &row)
{
    out.text(row.cardNumber);
    out.text(row.staffNo);
    out.integer(row.ikey);
    out.integer(row.unit);
    out.text(row.rights);
    out.integer(row.accessLevel);
    out.text(row.accessName);
}

void writeParameters(ParameterWriter &out, PendingTimeWindow &row)
{
    out.text(row.cardNumber);
    out.text(row.staffNo);
    out.integer(row.ikey);
    out.integer(row.unit);
    out.text(row.rights);
    out.text(row.dayOfWeek);
    out.text(row.allDay);
    out.timestamp(row.start);
    out.timestamp(row.end);
    out.text(row.pinRequired);
}

// One EXECUTE BLOCK inserting `rows` rows; each parameter takes the type of
// the column it fills, so a value that does not fit fails as in a plain
// insert.
template <size_t N>
QString blockStatement(const char *table, const std::array<const char *, N> &columns, int rows)
{
    QStringList parameters;
    QString inserts;
    QStringList names;
    for (const char *column : columns)
        names << QLatin1String(column);
    for (int row = 0; row < rows; ++row) {
        QStringList values;
        for (size_t column = 0; column < N; ++column) {
            const QString name = QStringLiteral("P%1_%2").arg(row).arg(column);
            parameters << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(name, QLatin1String(table), QLatin1String(columns[column]));
            values << QLatin1Char(':') + name;
        }
        inserts += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                       .arg(QLatin1String(table), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN\n%2END").arg(parameters.join(QStringLiteral(", ")), inserts);
}

// The server builds one message of all a statement's parameters, each value
// in the size its column declares (four bytes a character for UTF8 text),
// aligned for its type and followed by its NULL flag. Servers that limit a
// message to 64 KiB refuse a block of many wide rows, so a block stays
// within that size wherever it runs.
constexpr qint64 kMessageLimit = 65535;

qint64 alignedTo(qint64 offset, qint64 alignment) { return (offset + alignment - 1) / alignment * alignment; }

// The bytes one row's parameters take in that message, described by the
// prepared single-row statement.
qint64 rowMessageBytes(Sqlda &input)
{
    qint64 offset = 0;
    for (int i = 0; i < input.get()->sqld; ++i) {
        const XSQLVAR &var = input[i];
        qint64 length = var.sqllen;
        qint64 alignment = 8;
        switch (var.sqltype & ~1) {
        case SQL_TEXT: alignment = 1; break;
        case SQL_VARYING:
            length += 2;
            alignment = 2;
            break;
        case SQL_SHORT: alignment = 2; break;
        case SQL_LONG:
        case SQL_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: alignment = 4; break;
        }
        offset = alignedTo(offset, alignment) + length;
        offset = alignedTo(offset, 2) + 2;
    }
    return alignedTo(offset, 8);
}

// As many rows as fit in one message, at most `wanted`, at least one.
int rowsPerMessage(Sqlda &singleRowInput, int wanted)
{
    const qint64 perRow = std::max<qint64>(1, rowMessageBytes(singleRowInput));
    return int(std::clamp<qint64>(kMessageLimit / perRow, 1, wanted));
}

// The rows of one table: full batches go as one block, the rest one by one.
// A batch holds as many rows as the columns' declared sizes let into one
// message, at most the rows asked for.
template <typename Row>
class BatchedInsert {
public:
    BatchedInsert(isc_db_handle *db, bool *connectionLost, int batchRows)
        : m_single(db, connectionLost), m_block(db, connectionLost), m_batchRows(batchRows)
    {
        m_pending.reserve(size_t(batchRows));
    }

    template <size_t N>
    Status prepare(isc_tr_handle *transaction, const char *table, const std::array<const char *, N> &columns, const QString &single)
    {
        if (Status prepared = m_single.prepare(transaction, single); !prepared)
            return prepared;
        m_batchRows = rowsPerMessage(m_single.input(), m_batchRows);
        // Should the server count differently, smaller blocks are tried,
        // down to the single-row statement.
        while (m_batchRows > 1) {
            const Status prepared = m_block.prepare(transaction, blockStatement(table, columns, m_batchRows));
            if (prepared || !m_block.exceededLimit())
                return prepared;
            m_batchRows /= 2;
        }
        return Status::success();
    }

    Status add(isc_tr_handle *transaction, Row row)
    {
        m_pending.push_back(std::move(row));
        if (int(m_pending.size()) < m_batchRows)
            return Status::success();
        if (m_batchRows == 1)
            return flush(transaction);
        ParameterWriter out(m_block.input(), 0);
        for (Row &pending : m_pending)
            writeParameters(out, pending);
        const Status sent = m_block.execute(transaction);
        m_pending.clear();
        return sent;
    }

    Status flush(isc_tr_handle *transaction)
    {
        for (Row &pending : m_pending) {
            ParameterWriter out(m_single.input(), 0);
            writeParameters(out, pending);
            if (Status sent = m_single.execute(transaction); !sent) {
                m_pending.clear();
                return sent;
            }
        }
        m_pending.clear();
        return Status::success();
    }

private:
    FbStatement m_single;
    FbStatement m_block;
    int m_batchRows;
    std::vector<Row> m_pending;
};

class FirebirdWriter final : public CompiledTablesWriter {
public:
    FirebirdWriter(isc_db_handle db, const WriterOptions &options)
        : m_db(db), m_options(options), m_unitRights(&m_db, &m_connectionLost, options.batchRows),
          m_timeWindows(&m_db, &m_connectionLost, options.batchRows)
    {
    }

    ~FirebirdWriter() override { rollback(); }

    Status begin() override
    {
        const QByteArray parameters = transactionParameters();
        FbStatus status;
        isc_start_transaction(status.vector(), &m_transaction, 1, &m_db, ISC_USHORT(parameters.size()), parameters.constData());
        if (status.contains(isc_lock_timeout) || status.contains(isc_lock_conflict) || status.contains(isc_deadlock))
            return makeError(compilationBusyMessage());
        if (status.failed())
            return checked(status);
        if (Status prepared = m_unitRights.prepare(&m_transaction, "CLKEMP", kClkEmpColumns, clkEmpInsertStatement()); !prepared)
            return prepared;
        return m_timeWindows.prepare(&m_transaction, "ACCCTL", kAccCtlColumns, accCtlInsertStatement());
    }

    Status deleteAll() override
    {
        if (Status deleted = executeImmediate(kDeleteClkEmp); !deleted)
            return deleted;
        return executeImmediate(kDeleteAccCtl);
    }

    Result<qint64> cardCount() override
    {
        FbStatement count(&m_db, &m_connectionLost);
        OutputRow row;
        if (Status prepared = count.prepare(&m_transaction, kCountCards); !prepared)
            return makeError(prepared.error());
        if (Status bound = row.bind(count.output()); !bound)
            return makeError(bound.error());
        if (Status run = count.execute(&m_transaction); !run)
            return makeError(run.error());
        const auto fetched = count.fetch();
        if (!fetched)
            return makeError(fetched.error());
        return *fetched ? row.text(count.output(), 0).toLongLong() : 0;
    }

    Status forEachCard(const std::function<Status(const CardRow &)> &visit) override
    {
        FbStatement cards(&m_db, &m_connectionLost);
        OutputRow row;
        if (Status prepared = cards.prepare(&m_transaction, kSelectCards); !prepared)
            return prepared;
        if (Status bound = row.bind(cards.output()); !bound)
            return bound;
        if (Status run = cards.execute(&m_transaction); !run)
            return run;
        for (;;) {
            const auto fetched = cards.fetch();
            if (!fetched)
                return makeError(fetched.error());
            if (!*fetched)
                return Status::success();
            Sqlda &output = cards.output();
            if (Status visited = visit(CardRow{row.text(output, 0), row.text(output, 1), row.text(output, 2)}); !visited)
                return visited;
        }
    }

    Status insertUnitRight(const CardValues &card, qint64 ikey, const UnitRightValues &values) override
    {
        return m_unitRights.add(&m_transaction,
                                PendingUnitRight{card.cardNumber.utf8, card.staffNo.utf8, ikey, values.unit, values.rights.utf8, values.accessLevel,
                                                 values.accessName.utf8});
    }

    Status insertTimeWindow(const CardValues &card, qint64 ikey, const TimeWindowValues &values) override
    {
        return m_timeWindows.add(&m_transaction,
                                 PendingTimeWindow{card.cardNumber.utf8, card.staffNo.utf8, ikey, values.unit, values.rights.utf8,
                                                   values.dayOfWeek.utf8, values.allDay.utf8, toTimestamp(values.start.value),
                                                   toTimestamp(values.end.value), values.pinRequired.utf8});
    }

    Status commit() override
    {
        if (Status flushed = m_unitRights.flush(&m_transaction); !flushed)
            return flushed;
        if (Status flushed = m_timeWindows.flush(&m_transaction); !flushed)
            return flushed;
        FbStatus status;
        isc_commit_transaction(status.vector(), &m_transaction);
        return checked(status);
    }

    void rollback() override
    {
        if (!m_transaction)
            return;
        // On an attachment that has gone the server has dropped the
        // transaction's changes already, and a request on it may never be
        // answered: nothing more is sent then.
        if (!m_connectionLost) {
            FbStatus status;
            isc_rollback_transaction(status.vector(), &m_transaction);
        }
        m_transaction = 0;
    }

private:
    // Snapshot, waiting for the lock at most the lock wait, with both
    // tables reserved for this transaction's writes.
    QByteArray transactionParameters() const
    {
        QByteArray tpb;
        tpb += char(isc_tpb_version3);
        tpb += char(isc_tpb_write);
        tpb += char(isc_tpb_concurrency);
        const qint64 seconds = (m_options.lockWait.count() + 999) / 1000;
        if (seconds <= 0) {
            tpb += char(isc_tpb_nowait);
        } else {
            tpb += char(isc_tpb_wait);
            tpb += char(isc_tpb_lock_timeout);
            tpb += char(4);
            for (int byte = 0; byte < 4; ++byte)
                tpb += char((seconds >> (8 * byte)) & 0xFF);
        }
        for (const char *table : {"CLKEMP", "ACCCTL"}) {
            tpb += char(isc_tpb_lock_write);
            tpb += char(std::strlen(table));
            tpb += table;
            tpb += char(isc_tpb_protected);
        }
        return tpb;
    }

    Status executeImmediate(const QString &statement)
    {
        FbStatus status;
        const QByteArray utf8 = statement.toUtf8();
        isc_dsql_execute_immediate(status.vector(), &m_db, &m_transaction, 0, utf8.constData(), kDialect, nullptr);
        return checked(status);
    }

    Status checked(const FbStatus &status)
    {
        if (status.failed() && status.connectionLost())
            m_connectionLost = true;
        return status.status();
    }

    isc_db_handle m_db;
    isc_tr_handle m_transaction = 0;
    bool m_connectionLost = false;
    WriterOptions m_options;
    BatchedInsert<PendingUnitRight> m_unitRights;
    BatchedInsert<PendingTimeWindow> m_timeWindows;
};

} // namespace

std::unique_ptr<CompiledTablesWriter> createFirebirdWriter(const Database &database, const WriterOptions &options)
{
    const auto db = firebird::attachmentOf(database);
    if (!db)
        return createFailedWriter(db.error());
    WriterOptions checked = options;
    checked.batchRows = std::max(1, options.batchRows);
    return std::make_unique<FirebirdWriter>(*db, checked);
}

} // namespace qorid::compiled
