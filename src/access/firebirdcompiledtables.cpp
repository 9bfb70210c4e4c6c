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

#include <QSqlDriver>

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qorid::compiled {

namespace {

constexpr unsigned short kDialect = SQL_DIALECT_V6;
constexpr short kUtf8CharacterSet = 4;

class FbStatus {
public:
    ISC_STATUS *vector() { return m_vector; }
    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }

    bool contains(ISC_STATUS code) const
    {
        const ISC_STATUS *at = m_vector;
        while (*at != isc_arg_end) {
            const ISC_STATUS type = *at++;
            if (type == isc_arg_cstring) {
                at += 2;
                continue;
            }
            const ISC_STATUS value = *at++;
            if (type == isc_arg_gds && value == code)
                return true;
        }
        return false;
    }

    QString text() const
    {
        QStringList lines;
        const ISC_STATUS *at = m_vector;
        char buffer[1024];
        while (fb_interpret(buffer, sizeof buffer, &at) > 0)
            lines << QString::fromUtf8(buffer);
        return lines.join(QLatin1Char('\n'));
    }

    Status status() const { return failed() ? Status(makeError(text())) : Status::success(); }

    // The attachment is gone (ended by the server or its administrator, or
    // the network failed): the server drops the transaction by itself.
    bool connectionLost() const
    {
        for (const ISC_STATUS code : {isc_att_shutdown, isc_shutdown, isc_conn_lost, isc_network_error, isc_net_read_err, isc_net_write_err,
                                      isc_lost_db_connection, isc_bad_db_handle}) {
            if (contains(code))
                return true;
        }
        return false;
    }

private:
    ISC_STATUS_ARRAY m_vector{};
};

// An XSQLDA for `count` values.
class Sqlda {
public:
    explicit Sqlda(short count = 1) { resize(count); }

    void resize(short count)
    {
        const size_t bytes = XSQLDA_LENGTH(count);
        m_storage.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
        std::memset(m_storage.data(), 0, bytes);
        get()->version = SQLDA_VERSION1;
        get()->sqln = count;
    }
    XSQLDA *get() { return reinterpret_cast<XSQLDA *>(m_storage.data()); }
    XSQLVAR &operator[](int at) { return get()->sqlvar[at]; }

private:
    std::vector<std::max_align_t> m_storage;
};

class FbStatement {
public:
    FbStatement(isc_db_handle *db, bool *connectionLost) : m_db(db), m_connectionLost(connectionLost) {}
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;
    ~FbStatement()
    {
        // Nothing more is sent on an attachment that has gone.
        if (m_handle && !*m_connectionLost) {
            FbStatus status;
            isc_dsql_free_statement(status.vector(), &m_handle, DSQL_drop);
        }
    }

    // Prepares `text`; a statement prepared before gives way to it.
    Status prepare(isc_tr_handle *transaction, const QString &text)
    {
        FbStatus status;
        if (!m_handle) {
            isc_dsql_allocate_statement(status.vector(), m_db, &m_handle);
            if (status.failed())
                return checked(status);
        }
        const QByteArray utf8 = text.toUtf8();
        isc_dsql_prepare(status.vector(), transaction, &m_handle, 0, utf8.constData(), kDialect, m_output.get());
        if (status.failed())
            return checked(status);
        if (m_output.get()->sqld > m_output.get()->sqln) {
            m_output.resize(m_output.get()->sqld);
            isc_dsql_describe(status.vector(), &m_handle, 1, m_output.get());
            if (status.failed())
                return checked(status);
        }
        isc_dsql_describe_bind(status.vector(), &m_handle, 1, m_input.get());
        if (status.failed())
            return checked(status);
        if (m_input.get()->sqld > m_input.get()->sqln) {
            m_input.resize(m_input.get()->sqld);
            isc_dsql_describe_bind(status.vector(), &m_handle, 1, m_input.get());
        }
        return checked(status);
    }

    Sqlda &input() { return m_input; }
    Sqlda &output() { return m_output; }

    Status execute(isc_tr_handle *transaction)
    {
        FbStatus status;
        isc_dsql_execute(status.vector(), transaction, &m_handle, 1, m_input.get()->sqld > 0 ? m_input.get() : nullptr);
        return checked(status);
    }

    // True for a row, false at the end.
    Result<bool> fetch()
    {
        FbStatus status;
        const ISC_STATUS fetched = isc_dsql_fetch(status.vector(), &m_handle, 1, m_output.get());
        if (fetched == 100)
            return false;
        if (fetched != 0)
            return makeError(checked(status).error());
        return true;
    }

    // Whether the last failure was a limit of the server's on one statement:
    // a message too large, or too many tables named in it.
    bool exceededLimit() const { return m_exceededLimit; }

private:
    Status checked(const FbStatus &status)
    {
        if (status.failed() && status.connectionLost())
            *m_connectionLost = true;
        m_exceededLimit =
            status.failed() && (status.contains(isc_imp_exc) || status.contains(isc_blktoobig) || status.contains(isc_too_many_contexts));
        return status.status();
    }

    isc_db_handle *m_db;
    bool *m_connectionLost;
    bool m_exceededLimit = false;
    isc_stmt_handle m_handle = 0;
    Sqlda m_input;
    Sqlda m_output;
};

// Buffers for the columns of a select, read as text.
class OutputRow {
public:
    Status bind(Sqlda &output)
    {
        const int count = output.get()->sqld;
        m_buffers.assign(size_t(count), {});
        m_indicators.assign(size_t(count), 0);
        for (int i = 0; i < count; ++i) {
            XSQLVAR &var = output[i];
            switch (var.sqltype & ~1) {
            case SQL_VARYING: m_buffers[size_t(i)].resize(var.sqllen + 2); break;
            case SQL_TEXT: m_buffers[size_t(i)].resize(var.sqllen); break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: m_buffers[size_t(i)].resize(8); break;
            default:
                return makeError(
                    QStringLiteral("The column %1 has a type the compilation does not read").arg(QLatin1String(var.sqlname, var.sqlname_length)));
            }
            var.sqldata = m_buffers[size_t(i)].data();
            var.sqlind = &m_indicators[size_t(i)];
        }
        return Status::success();
    }

    // The value as text; NULL is the empty text.
    QString text(Sqlda &output, int at) const
    {
        const XSQLVAR &var = output[at];
        if ((var.sqltype & 1) && m_indicators[size_t(at)] == -1)
            return QStringLiteral("");
        const char *data = var.sqldata;
        switch (var.sqltype & ~1) {
        case SQL_VARYING: {
            short length = 0;
            std::memcpy(&length, data, sizeof length);
            return QString::fromUtf8(data + 2, length);
        }
        case SQL_TEXT: {
            int length = var.sqllen;
            while (length > 0 && data[length - 1] == ' ')
                --length; // the padding of a fixed-length column
            return QString::fromUtf8(data, length);
        }
        case SQL_SHORT: return integerText(*reinterpret_cast<const ISC_SHORT *>(data), var.sqlscale);
        case SQL_LONG: return integerText(*reinterpret_cast<const ISC_LONG *>(data), var.sqlscale);
        case SQL_INT64: return integerText(*reinterpret_cast<const ISC_INT64 *>(data), var.sqlscale);
        }
        return QStringLiteral("");
    }

private:
    static QString integerText(qint64 value, short scale)
    {
        if (scale >= 0)
            return QString::number(value);
        qint64 divisor = 1;
        for (short i = scale; i < 0; ++i)
            divisor *= 10;
        return QString::number(double(value) / double(divisor), 'f', -scale);
    }

    std::vector<QByteArray> m_buffers;
    std::vector<short> m_indicators;
};

ISC_TIMESTAMP toTimestamp(const QDateTime &value)
{
    // Days since 17 November 1858, and ten-thousandths of a second.
    ISC_TIMESTAMP timestamp;
    timestamp.timestamp_date = ISC_DATE(value.date().toJulianDay() - 2400001);
    timestamp.timestamp_time = ISC_TIME(value.time().msecsSinceStartOfDay()) * 10;
    return timestamp;
}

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

// Sets the values of one statement's parameters, in order.
class ParameterWriter {
public:
    ParameterWriter(Sqlda &input, int first) : m_input(input), m_at(first) {}

    void text(const QByteArray &utf8)
    {
        XSQLVAR &var = next();
        var.sqltype = SQL_TEXT + 1;
        var.sqlsubtype = kUtf8CharacterSet;
        var.sqlscale = 0;
        var.sqllen = ISC_SHORT(utf8.size());
        var.sqldata = const_cast<char *>(utf8.constData());
    }
    void integer(ISC_INT64 &value) { fixed(SQL_INT64, &value, sizeof value); }
    void timestamp(ISC_TIMESTAMP &value) { fixed(SQL_TIMESTAMP, &value, sizeof value); }

private:
    XSQLVAR &next()
    {
        XSQLVAR &var = m_input[m_at++];
        var.sqlind = &m_notNull;
        return var;
    }
    void fixed(short type, void *data, size_t size)
    {
        XSQLVAR &var = next();
        var.sqltype = short(type + 1);
        var.sqlsubtype = 0;
        var.sqlscale = 0;
        var.sqllen = ISC_SHORT(size);
        var.sqldata = static_cast<char *>(data);
    }

    Sqlda &m_input;
    int m_at;
    static inline ISC_SHORT m_notNull = 0;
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
    const QVariant handle = database.handle().driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return createFailedWriter(QStringLiteral("The connection %1 gives no Firebird attachment").arg(database.name()));
    const isc_db_handle db = *static_cast<const isc_db_handle *>(handle.constData());
    if (!db)
        return createFailedWriter(QStringLiteral("The database connection %1 is not open").arg(database.name()));
    WriterOptions checked = options;
    checked.batchRows = std::max(1, options.batchRows);
    return std::make_unique<FirebirdWriter>(db, checked);
}

} // namespace qorid::compiled
