#pragma once
// A small layer over the Firebird client library's C interface, for work the
// SQL driver cannot do on a connection's attachment: native transaction
// options, statements prepared once and executed with many rows, results
// read without conversion. The caller owns the attachment (the connection's)
// and the transaction handles.
//
// Parameter and result buffers are pointed at, not copied: the values a
// ParameterWriter is given must live until the statement is executed.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ibase.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace qorid::firebird {

inline constexpr unsigned short kDialect = SQL_DIALECT_V6;
inline constexpr short kUtf8CharacterSet = 4;
inline constexpr short kOctetsCharacterSet = 1;

// The client library's attachment behind an open QIBASE connection.
Result<isc_db_handle> attachmentOf(const Database &database);

// A status vector of one call.
class FbStatus {
public:
    ISC_STATUS *vector() { return m_vector; }
    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }
    // Whether the error chain holds the error code `code`.
    bool contains(ISC_STATUS code) const;
    // The messages of the error chain, one per line.
    QString text() const;
    Status status() const { return failed() ? Status(makeError(text())) : Status::success(); }
    // The attachment is gone (ended by the server or its administrator, or
    // the network failed): the server drops the transaction by itself.
    bool connectionLost() const;

private:
    ISC_STATUS_ARRAY m_vector{};
};

// An XSQLDA for `count` values.
class Sqlda {
public:
    explicit Sqlda(short count = 1) { resize(count); }

    void resize(short count);
    XSQLDA *get() { return reinterpret_cast<XSQLDA *>(m_storage.data()); }
    XSQLVAR &operator[](int at) { return get()->sqlvar[at]; }

private:
    std::vector<std::max_align_t> m_storage;
};

// A statement on an attachment. A call that finds the attachment gone sets
// `*connectionLost`; nothing more is sent on it afterwards, not even the
// statement's release.
class FbStatement {
public:
    FbStatement(isc_db_handle *db, bool *connectionLost) : m_db(db), m_connectionLost(connectionLost) {}
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;
    ~FbStatement();

    // Prepares `text` and describes its parameters and columns; a statement
    // prepared before gives way to it.
    Status prepare(isc_tr_handle *transaction, const QString &text);
    Sqlda &input() { return m_input; }
    Sqlda &output() { return m_output; }
    Status execute(isc_tr_handle *transaction);
    // True for a row, false at the end.
    Result<bool> fetch();
    // Closes the open cursor, so that the statement can run again.
    Status closeCursor();
    // Whether the last failure was a limit of the server's on one statement:
    // a message too large, or too many tables named in it.
    bool exceededLimit() const { return m_exceededLimit; }

private:
    Status checked(const FbStatus &status);

    isc_db_handle *m_db;
    bool *m_connectionLost;
    isc_stmt_handle m_handle = 0;
    bool m_exceededLimit = false;
    Sqlda m_input;
    Sqlda m_output;
};

// Buffers for the columns of a select, read as text (texts and integers).
class OutputRow {
public:
    Status bind(Sqlda &output);
    // The value as text; NULL is the empty text.
    QString text(Sqlda &output, int at) const;
    // A text column's bytes as the server sent them; nullopt for NULL.
    std::optional<QByteArray> bytes(Sqlda &output, int at) const;

private:
    std::vector<QByteArray> m_buffers;
    std::vector<short> m_indicators;
};

// Sets the values of one statement's parameters, in order: texts as UTF-8,
// 64-bit integers and timestamps, never NULL.
class ParameterWriter {
public:
    ParameterWriter(Sqlda &input, int first) : m_input(input), m_at(first) {}

    void text(const QByteArray &utf8);
    // Bytes taken as they are (character set OCTETS).
    void octets(const QByteArray &bytes);
    void integer(ISC_INT64 &value) { fixed(SQL_INT64, &value, sizeof value); }
    void timestamp(ISC_TIMESTAMP &value) { fixed(SQL_TIMESTAMP, &value, sizeof value); }

private:
    XSQLVAR &next();
    void fixed(short type, void *data, size_t size);

    Sqlda &m_input;
    int m_at;
    static inline ISC_SHORT m_notNull = 0;
};

// Days since 17 November 1858, and ten-thousandths of a second.
ISC_TIMESTAMP toTimestamp(const QDateTime &value);

} // namespace qorid::firebird
