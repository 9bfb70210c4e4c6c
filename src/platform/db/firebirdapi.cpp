/*
 * Thin helpers over the Firebird C API, used beside Qt's driver. attachmentOf takes the raw
 * attachment out of a Qt connection, FbStatus reads the status vector each call fills, and
 * FbStatement prepares, executes and fetches through two Sqlda descriptors. OutputRow gives each
 * described output column a buffer and an indicator and reads it back as text or bytes;
 * ParameterWriter fills the input descriptor in call order. A connection-lost flag reached through
 * a pointer stops a statement from calling the engine once any call reports the link gone.
 */
#include "platform/db/firebirdapi.h"

#include <QSqlDriver>
#include <QStringList>

#include <cstring>

namespace qorid::firebird {

Result<isc_db_handle> attachmentOf(const Database &database)
{
    // A payload whose size differs from an attachment handle means some other driver, and a zero
    // handle means no attachment.
    const QVariant handle = database.handle().driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return makeError(QStringLiteral("The connection %1 gives no Firebird attachment").arg(database.name()));
    const isc_db_handle db = *static_cast<const isc_db_handle *>(handle.constData());
    if (!db)
        return makeError(QStringLiteral("The database connection %1 is not open").arg(database.name()));
    return db;
}

bool FbStatus::contains(ISC_STATUS code) const
{
    const ISC_STATUS *at = m_vector;
    // The vector is a run of type/value entries ended by isc_arg_end; a C-string argument takes
    // two slots after its type, a length and a pointer, so it is stepped over as a whole.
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

QString FbStatus::text() const
{
    QStringList lines;
    const ISC_STATUS *at = m_vector;
    char buffer[1024];
    // fb_interpret moves at forward and writes one message per call into the buffer, cut to 1024
    // bytes; each message becomes one line.
    while (fb_interpret(buffer, sizeof buffer, &at) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

bool FbStatus::connectionLost() const
{
    for (const ISC_STATUS code : {isc_att_shutdown, isc_shutdown, isc_conn_lost, isc_network_error, isc_net_read_err, isc_net_write_err,
                                  isc_lost_db_connection, isc_bad_db_handle}) {
        if (contains(code))
            return true;
    }
    return false;
}

void Sqlda::resize(short count)
{
    const size_t bytes = XSQLDA_LENGTH(count);
    // Storage is counted in max_align_t elements, rounded up, so the descriptor is aligned; the
    // requested bytes are zeroed before the version and capacity are set.
    m_storage.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
    std::memset(m_storage.data(), 0, bytes);
    get()->version = SQLDA_VERSION1;
    get()->sqln = count;
}

FbStatement::~FbStatement()
{
    // After a lost connection the handle is abandoned rather than freed, since freeing would call
    // the engine over a link already reported gone.
    if (m_handle && !*m_connectionLost) {
        FbStatus status;
        isc_dsql_free_statement(status.vector(), &m_handle, DSQL_drop);
    }
}

Status FbStatement::prepare(isc_tr_handle *transaction, const QString &text)
{
    FbStatus status;
    if (!m_handle) {
        isc_dsql_allocate_statement(status.vector(), m_db, &m_handle);
        if (status.failed())
            return checked(status);
    }
    const QByteArray utf8 = text.toUtf8();
    // Prepare also describes the output into m_output at its current capacity; when there are more
    // columns than that, the descriptor is enlarged and described again. Parameters get the same
    // two steps.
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

Status FbStatement::execute(isc_tr_handle *transaction)
{
    FbStatus status;
    isc_dsql_execute(status.vector(), transaction, &m_handle, 1, m_input.get()->sqld > 0 ? m_input.get() : nullptr);
    return checked(status);
}

Result<bool> FbStatement::fetch()
{
    FbStatus status;
    const ISC_STATUS fetched = isc_dsql_fetch(status.vector(), &m_handle, 1, m_output.get());
    // The code 100 is taken as the end of the cursor and yields false; any other non-zero code is
    // an error.
    if (fetched == 100)
        return false;
    if (fetched != 0)
        return makeError(checked(status).error());
    return true;
}

Status FbStatement::closeCursor()
{
    FbStatus status;
    isc_dsql_free_statement(status.vector(), &m_handle, DSQL_close);
    return checked(status);
}

Status FbStatement::checked(const FbStatus &status)
{
    if (status.failed() && status.connectionLost())
        *m_connectionLost = true;
    // This flag is assigned on every check, so it reflects only the last call; the connection-lost
    // flag, by contrast, is only ever set.
    m_exceededLimit = status.failed() && (status.contains(isc_imp_exc) || status.contains(isc_blktoobig) || status.contains(isc_too_many_contexts));
    return status.status();
}

namespace {

// A negative scale places the decimal point: 12345 with scale -2 gives divisor 100 and the text
// 123.45, with exactly two decimals. A zero or positive scale prints the stored integer.
QString integerText(qint64 value, short scale)
{
    if (scale >= 0)
        return QString::number(value);
    qint64 divisor = 1;
    for (short i = scale; i < 0; ++i)
        divisor *= 10;
    return QString::number(double(value) / double(divisor), 'f', -scale);
}

} // namespace

Status OutputRow::bind(Sqlda &output)
{
    const int count = output.get()->sqld;
    m_buffers.assign(size_t(count), {});
    m_indicators.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR &var = output[i];
        // The low bit of sqltype marks a nullable column, so it is masked off to get the base
        // type.
        switch (var.sqltype & ~1) {
        // A varying column is a two-byte length followed by up to sqllen bytes; every integer
        // width gets 8 bytes, enough for the widest.
        case SQL_VARYING: m_buffers[size_t(i)].resize(var.sqllen + 2); break;
        case SQL_TEXT: m_buffers[size_t(i)].resize(var.sqllen); break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: m_buffers[size_t(i)].resize(8); break;
        default:
            return makeError(QStringLiteral("The column %1 has a type that is read neither as text nor as a number")
                                 .arg(QLatin1String(var.sqlname, var.sqlname_length)));
        }
        var.sqldata = m_buffers[size_t(i)].data();
        var.sqlind = &m_indicators[size_t(i)];
    }
    return Status::success();
}

QString OutputRow::text(Sqlda &output, int at) const
{
    const XSQLVAR &var = output[at];
    // A null reads as an empty string, the same as empty text, whereas bytes() returns nullopt for
    // it.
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

std::optional<QByteArray> OutputRow::bytes(Sqlda &output, int at) const
{
    const XSQLVAR &var = output[at];
    if ((var.sqltype & 1) && m_indicators[size_t(at)] == -1)
        return std::nullopt;
    const char *data = var.sqldata;
    switch (var.sqltype & ~1) {
    case SQL_VARYING: {
        short length = 0;
        std::memcpy(&length, data, sizeof length);
        return QByteArray(data + 2, length);
    }
    case SQL_TEXT: return QByteArray(data, var.sqllen);
    }
    return QByteArray();
}

void ParameterWriter::octets(const QByteArray &bytes)
{
    XSQLVAR &var = next();
    // The +1 marks the parameter nullable, with sqlind pointing at the writer's single shared
    // m_notNull. The descriptor keeps a pointer into bytes, not a copy, so the array must live
    // until the statement has executed.
    var.sqltype = SQL_TEXT + 1;
    var.sqlsubtype = kOctetsCharacterSet;
    var.sqlscale = 0;
    var.sqllen = ISC_SHORT(bytes.size());
    var.sqldata = const_cast<char *>(bytes.constData());
}

void ParameterWriter::text(const QByteArray &utf8)
{
    XSQLVAR &var = next();
    var.sqltype = SQL_TEXT + 1;
    var.sqlsubtype = kUtf8CharacterSet;
    var.sqlscale = 0;
    var.sqllen = ISC_SHORT(utf8.size());
    var.sqldata = const_cast<char *>(utf8.constData());
}

XSQLVAR &ParameterWriter::next()
{
    XSQLVAR &var = m_input[m_at++];
    var.sqlind = &m_notNull;
    return var;
}

void ParameterWriter::fixed(short type, void *data, size_t size)
{
    XSQLVAR &var = next();
    var.sqltype = short(type + 1);
    var.sqlsubtype = 0;
    var.sqlscale = 0;
    var.sqllen = ISC_SHORT(size);
    var.sqldata = static_cast<char *>(data);
}

ISC_TIMESTAMP toTimestamp(const QDateTime &value)
{
    ISC_TIMESTAMP timestamp;
    timestamp.timestamp_date = ISC_DATE(value.date().toJulianDay() - 2400001);
    // Milliseconds times 10 gives ten-thousandths of a second: 1500 ms after midnight becomes
    // 15000.
    timestamp.timestamp_time = ISC_TIME(value.time().msecsSinceStartOfDay()) * 10;
    return timestamp;
}

} // namespace qorid::firebird
