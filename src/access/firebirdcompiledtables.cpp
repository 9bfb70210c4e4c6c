// The compiled tables on Firebird, through the client library on the
// connection's attachment. Only the native transaction options can reserve
// CLKEMP and ACCCTL for this run: a second compilation waits for the
// reservation (or is refused after the lock wait), while the controller
// service and everyone else go on reading the last committed content. A
// plain transaction would not keep a second run out when both tables are
// empty, as deleting nothing locks nothing.
//
// Rows are sent in batches, each one EXECUTE BLOCK of many inserts, which
// saves a round trip to the server per row. Faster still, the server writes
// the cards' rows itself (writeCardsInDatabase): the rows of each template
// the cards name go into two global temporary tables of this program's own,
// and one EXECUTE BLOCK walks the cards as the card query reads them, copying
// each card's template rows into CLKEMP and ACCCTL with the IKEY values
// counted on. Only the template rows cross the connection, not the rows of
// every card.
//
// The indexes that find a card's rows (card number, highest IKEY) are kept
// up to date row by row during a whole run, which costs it time. They cannot
// be set aside inside the run's transaction: Firebird refuses to make an
// index active again after the same transaction changed the table ("object
// TABLE is in use"). Setting them aside in a transaction of their own would
// leave them inactive after a run cut off half-way, and needs the tables to
// themselves, which the controller service's prepared statements on them
// refuse.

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

// A template's row in the helper tables: its key (the bytes of the card's
// aAccGroup and "#"), its place among the template's rows, its values.
struct KeyedUnitRight {
    QByteArray key;
    ISC_INT64 position;
    ISC_INT64 unit;
    QByteArray rights;
    ISC_INT64 accessLevel;
    QByteArray accessName;
};

struct KeyedTimeWindow {
    QByteArray key;
    ISC_INT64 position;
    ISC_INT64 unit;
    QByteArray rights;
    QByteArray dayOfWeek;
    QByteArray allDay;
    ISC_TIMESTAMP start;
    ISC_TIMESTAMP end;
    QByteArray pinRequired;
};

void writeParameters(ParameterWriter &out, KeyedUnitRight &row)
{
    out.octets(row.key);
    out.integer(row.position);
    out.integer(row.unit);
    out.text(row.rights);
    out.integer(row.accessLevel);
    out.text(row.accessName);
}

void writeParameters(ParameterWriter &out, KeyedTimeWindow &row)
{
    out.octets(row.key);
    out.integer(row.position);
    out.integer(row.unit);
    out.text(row.rights);
    out.text(row.dayOfWeek);
    out.text(row.allDay);
    out.timestamp(row.start);
    out.timestamp(row.end);
    out.text(row.pinRequired);
}

// The helper tables: global temporary tables, so each transaction sees only
// its own rows and they go at its end. They hold no data between runs and
// nothing else reads them. Texts are wider than the compiled tables' columns
// so that a value too long fails where it always did, on CLKEMP or ACCCTL.
constexpr int kTemplateKeyBytes = 1000;

// The card block answers a progress row after every slice of cards. The
// server sends a selectable block's rows in batches (some sixty rows each),
// so the slices are small: the progress window moves about twenty times.
constexpr qint64 kProgressRows = 1280;
constexpr std::array kRightsColumns = {"TKEY", "POS", "CONTROLLER_NUM", "READER_SIDE_RIGHTS", "IACCESSLEVEL", "AACCESSLEVEL"};
constexpr std::array kWindowsColumns = {"TKEY", "POS", "CONTROLLER_NUM", "READER_SIDE_RIGHTS", "ADAYOFWEEK", "LALLDAY", "TSTART", "TEND", "LPINREQ"};

const QStringList &helperTableStatements()
{
    static const QStringList statements = {
        QStringLiteral("create global temporary table QORID_COMPILE_RIGHTS (TKEY varchar(%1) character set octets, POS integer, "
                       "CONTROLLER_NUM bigint, READER_SIDE_RIGHTS varchar(1000), IACCESSLEVEL bigint, AACCESSLEVEL varchar(1000)) "
                       "on commit delete rows")
            .arg(kTemplateKeyBytes),
        QStringLiteral("create index QORID_COMPILE_RIGHTS_KEY on QORID_COMPILE_RIGHTS (TKEY, POS)"),
        QStringLiteral("create global temporary table QORID_COMPILE_WINDOWS (TKEY varchar(%1) character set octets, POS integer, "
                       "CONTROLLER_NUM bigint, READER_SIDE_RIGHTS varchar(1000), ADAYOFWEEK varchar(1000), LALLDAY varchar(1000), "
                       "TSTART timestamp, TEND timestamp, LPINREQ varchar(1000)) on commit delete rows")
            .arg(kTemplateKeyBytes),
        QStringLiteral("create index QORID_COMPILE_WINDOWS_KEY on QORID_COMPILE_WINDOWS (TKEY, POS)"),
    };
    return statements;
}

QString plainInsert(const char *table, const auto &columns)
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
        m_helperTables = m_options.rowsInDatabase && ensureHelperTables();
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
        m_replacingAll = true;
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
        m_cardCount = *fetched ? row.text(count.output(), 0).toLongLong() : 0;
        return m_cardCount;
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

    Result<qint64> highestIkey() override
    {
        qint64 highest = 1;
        for (const QString &select : {kHighestClkEmpIkey, kHighestAccCtlIkey}) {
            FbStatement max(&m_db, &m_connectionLost);
            OutputRow row;
            if (Status prepared = max.prepare(&m_transaction, select); !prepared)
                return makeError(prepared.error());
            if (Status bound = row.bind(max.output()); !bound)
                return makeError(bound.error());
            if (Status run = max.execute(&m_transaction); !run)
                return makeError(run.error());
            const auto fetched = max.fetch();
            if (!fetched)
                return makeError(fetched.error());
            if (*fetched)
                highest = std::max(highest, row.text(max.output(), 0).toLongLong());
        }
        return highest;
    }

    Status deleteCards(const QStringList &cardNumbers) override
    {
        for (const QString &deleteCard : {kDeleteCardClkEmp, kDeleteCardAccCtl}) {
            FbStatement statement(&m_db, &m_connectionLost);
            if (Status prepared = statement.prepare(&m_transaction, deleteCard); !prepared)
                return prepared;
            for (const QString &number : cardNumbers) {
                QByteArray utf8 = number.toUtf8();
                ParameterWriter in(statement.input(), 0);
                in.text(utf8);
                if (Status deleted = statement.execute(&m_transaction); !deleted)
                    return deleted;
            }
        }
        return Status::success();
    }

    Status forEachCardNumbered(const QStringList &cardNumbers, const std::function<Status(const CardRow &)> &visit) override
    {
        FbStatement cards(&m_db, &m_connectionLost);
        OutputRow row;
        if (Status prepared = cards.prepare(&m_transaction, kSelectCardNumbered); !prepared)
            return prepared;
        if (Status bound = row.bind(cards.output()); !bound)
            return bound;
        for (const QString &number : cardNumbers) {
            QByteArray utf8 = number.toUtf8();
            ParameterWriter in(cards.input(), 0);
            in.text(utf8);
            if (Status run = cards.execute(&m_transaction); !run)
                return run;
            // Read whole, so that the cursor is closed before the rows are sent.
            std::vector<CardRow> found;
            for (;;) {
                const auto fetched = cards.fetch();
                if (!fetched)
                    return makeError(fetched.error());
                if (!*fetched)
                    break;
                Sqlda &output = cards.output();
                found.push_back(CardRow{row.text(output, 0), row.text(output, 1), row.text(output, 2)});
            }
            if (Status closed = cards.closeCursor(); !closed)
                return closed;
            for (const CardRow &card : found) {
                if (Status visited = visit(card); !visited)
                    return visited;
            }
        }
        return Status::success();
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

    Result<std::optional<CardsWritten>> writeCardsInDatabase(const TemplateLookup &lookup, qint64 ikey,
                                                             const std::function<void(qint64 cardsDone)> &cardsDone) override
    {
        const std::optional<CardColumns> columns = m_helperTables ? describeCards() : std::nullopt;
        if (!columns)
            return std::optional<CardsWritten>();
        const auto templates = templatesOfCards(*columns, lookup);
        if (!templates)
            return makeError(templates.error());
        if (!*templates)
            return std::optional<CardsWritten>();
        if (Status stored = storeTemplateRows(**templates); !stored)
            return makeError(stored.error());
        const auto written = writeCards(*columns, ikey, cardsDone);
        if (!written)
            return makeError(written.error());
        return std::optional<CardsWritten>(*written);
    }

    Status commit() override
    {
        if (Status flushed = m_unitRights.flush(&m_transaction); !flushed)
            return flushed;
        if (Status flushed = m_timeWindows.flush(&m_transaction); !flushed)
            return flushed;
        FbStatus status;
        isc_commit_transaction(status.vector(), &m_transaction);
        if (Status committed = checked(status); !committed)
            return committed;
        if (m_replacingAll)
            collectReplacedRows();
        return Status::success();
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
    // The card query's columns as the server's statements read them: each
    // text as the card query gives it (a fixed-length one without its
    // padding), aAccGroup as the helper tables' key.
    struct CardColumns {
        QString staffNo;
        QString templateName;
        QString cardNumber;
    };

    // A template some card names, with the key the cards' rows find it by.
    struct KeyedTemplate {
        QByteArray key;
        const TemplateRows *rows;
    };

    // The card query's columns, or nothing where one is not text or the
    // template names are longer than the helper tables' key.
    std::optional<CardColumns> describeCards()
    {
        FbStatement cards(&m_db, &m_connectionLost);
        if (Status prepared = cards.prepare(&m_transaction, kSelectCards); !prepared || cards.output().get()->sqld != 3)
            return std::nullopt;
        const auto textColumn = [&cards](int at, const char *name) -> std::optional<QString> {
            switch (cards.output()[at].sqltype & ~1) {
            case SQL_VARYING: return QLatin1String(name);
            case SQL_TEXT: return QStringLiteral("trim(trailing from %1)").arg(QLatin1String(name));
            }
            return std::nullopt;
        };
        const auto staffNo = textColumn(0, "staffno");
        const auto templateName = textColumn(1, "aAccGroup");
        const auto cardNumber = textColumn(2, "emp_num");
        if (!staffNo || !templateName || !cardNumber || cards.output()[1].sqllen + 1 > kTemplateKeyBytes)
            return std::nullopt;
        return CardColumns{*staffNo, *templateName, *cardNumber};
    }

    // The key of a card's template: the bytes of its aAccGroup and "#", so
    // that names differing only in trailing spaces stay apart (Firebird
    // pads a shorter text with spaces when it compares).
    static QString templateKey(const CardColumns &columns)
    {
        return QStringLiteral("cast(%1 || '#' as varchar(%2) character set octets)").arg(columns.templateName).arg(kTemplateKeyBytes);
    }

    // The distinct templates the cards name, each looked up as the card
    // query reads its name. Nothing where a template cannot be written.
    Result<std::optional<std::vector<KeyedTemplate>>> templatesOfCards(const CardColumns &columns, const TemplateLookup &lookup)
    {
        FbStatement names(&m_db, &m_connectionLost);
        OutputRow row;
        if (Status prepared = names.prepare(&m_transaction, QStringLiteral("select distinct %1 from CONTROLLER_EMP_INFO").arg(templateKey(columns)));
            !prepared)
            return makeError(prepared.error());
        if (Status bound = row.bind(names.output()); !bound)
            return makeError(bound.error());
        if (Status run = names.execute(&m_transaction); !run)
            return makeError(run.error());
        std::vector<KeyedTemplate> templates;
        for (;;) {
            const auto fetched = names.fetch();
            if (!fetched)
                return makeError(fetched.error());
            if (!*fetched)
                return std::optional<std::vector<KeyedTemplate>>(std::move(templates));
            const std::optional<QByteArray> key = row.bytes(names.output(), 0);
            if (!key)
                continue; // no template: no rows
            const auto rows = lookup(QString::fromUtf8(key->chopped(1)));
            if (!rows)
                return std::optional<std::vector<KeyedTemplate>>();
            if (*rows)
                templates.push_back({*key, *rows});
        }
    }

    Status storeTemplateRows(const std::vector<KeyedTemplate> &templates)
    {
        BatchedInsert<KeyedUnitRight> rights(&m_db, &m_connectionLost, m_options.batchRows);
        BatchedInsert<KeyedTimeWindow> windows(&m_db, &m_connectionLost, m_options.batchRows);
        if (Status prepared =
                rights.prepare(&m_transaction, "QORID_COMPILE_RIGHTS", kRightsColumns, plainInsert("QORID_COMPILE_RIGHTS", kRightsColumns));
            !prepared)
            return prepared;
        if (Status prepared =
                windows.prepare(&m_transaction, "QORID_COMPILE_WINDOWS", kWindowsColumns, plainInsert("QORID_COMPILE_WINDOWS", kWindowsColumns));
            !prepared)
            return prepared;
        for (const KeyedTemplate &keyed : templates) {
            ISC_INT64 position = 0;
            for (const UnitRightValues &right : keyed.rows->unitRights) {
                if (Status added =
                        rights.add(&m_transaction,
                                   KeyedUnitRight{keyed.key, ++position, right.unit, right.rights.utf8, right.accessLevel, right.accessName.utf8});
                    !added)
                    return added;
            }
            position = 0;
            for (const TimeWindowValues &window : keyed.rows->timeWindows) {
                if (Status added =
                        windows.add(&m_transaction,
                                    KeyedTimeWindow{keyed.key, ++position, window.unit, window.rights.utf8, window.dayOfWeek.utf8, window.allDay.utf8,
                                                    toTimestamp(window.start.value), toTimestamp(window.end.value), window.pinRequired.utf8});
                    !added)
                    return added;
            }
        }
        if (Status flushed = rights.flush(&m_transaction); !flushed)
            return flushed;
        return windows.flush(&m_transaction);
    }

    // Every card as the card query reads them, each with its template's
    // rows. One run of the block walks the cards once; after every SLICE
    // cards (and at the end) it answers a row: the IKEY reached and what it
    // wrote since the last row, so that the progress window moves.
    static QString cardsBlock(const CardColumns &columns)
    {
        QStringList clkEmp;
        for (const char *column : kClkEmpColumns)
            clkEmp << QLatin1String(column);
        QStringList accCtl;
        for (const char *column : kAccCtlColumns)
            accCtl << QLatin1String(column);
        return QStringLiteral("EXECUTE BLOCK (SLICE BIGINT = ?, IKEY_BEFORE BIGINT = ?)\n"
                              "RETURNS (IKEY BIGINT, CLKEMP_ROWS BIGINT, ACCCTL_ROWS BIGINT, CARDS BIGINT)\n"
                              "AS\n"
                              "DECLARE STAFF VARCHAR(8000);\n"
                              "DECLARE CARD VARCHAR(8000);\n"
                              "DECLARE TKEY VARCHAR(%1) CHARACTER SET OCTETS;\n"
                              "DECLARE WRITTEN BIGINT;\n"
                              "BEGIN\n"
                              "  IKEY = IKEY_BEFORE; CLKEMP_ROWS = 0; ACCCTL_ROWS = 0; CARDS = 0;\n"
                              "  FOR SELECT %2, %3, %4 FROM CONTROLLER_EMP_INFO INTO :STAFF, :CARD, :TKEY DO\n"
                              "  BEGIN\n"
                              "    CARDS = CARDS + 1;\n"
                              "    IF (TKEY IS NOT NULL) THEN\n"
                              "    BEGIN\n"
                              "      INSERT INTO CLKEMP (%5)\n"
                              "        SELECT COALESCE(:CARD, ''), COALESCE(:STAFF, ''), :IKEY + R.POS, R.CONTROLLER_NUM, R.READER_SIDE_RIGHTS,\n"
                              "               R.IACCESSLEVEL, R.AACCESSLEVEL\n"
                              "        FROM QORID_COMPILE_RIGHTS R WHERE R.TKEY = :TKEY ORDER BY R.POS;\n"
                              "      WRITTEN = ROW_COUNT;\n"
                              "      IKEY = IKEY + WRITTEN; CLKEMP_ROWS = CLKEMP_ROWS + WRITTEN;\n"
                              "      INSERT INTO ACCCTL (%6)\n"
                              "        SELECT COALESCE(:CARD, ''), COALESCE(:STAFF, ''), :IKEY + W.POS, W.CONTROLLER_NUM, W.READER_SIDE_RIGHTS,\n"
                              "               W.ADAYOFWEEK, W.LALLDAY, W.TSTART, W.TEND, W.LPINREQ\n"
                              "        FROM QORID_COMPILE_WINDOWS W WHERE W.TKEY = :TKEY ORDER BY W.POS;\n"
                              "      WRITTEN = ROW_COUNT;\n"
                              "      IKEY = IKEY + WRITTEN; ACCCTL_ROWS = ACCCTL_ROWS + WRITTEN;\n"
                              "    END\n"
                              "    IF (CARDS = SLICE) THEN\n"
                              "    BEGIN\n"
                              "      SUSPEND;\n"
                              "      CLKEMP_ROWS = 0; ACCCTL_ROWS = 0; CARDS = 0;\n"
                              "    END\n"
                              "  END\n"
                              "  SUSPEND;\n"
                              "END")
            .arg(kTemplateKeyBytes)
            .arg(columns.staffNo, columns.cardNumber, templateKey(columns), clkEmp.join(QStringLiteral(", ")), accCtl.join(QStringLiteral(", ")));
    }

    // One pass over the cards, in the transaction's one snapshot. Reading
    // them in slices of rows (ROWS m TO n) made the server walk the cards
    // again from the first for every slice, a third of the compilation's time
    // on a large site.
    Result<CardsWritten> writeCards(const CardColumns &columns, qint64 ikey, const std::function<void(qint64)> &cardsDone)
    {
        FbStatement block(&m_db, &m_connectionLost);
        OutputRow row;
        if (Status prepared = block.prepare(&m_transaction, cardsBlock(columns)); !prepared)
            return makeError(prepared.error());
        if (Status bound = row.bind(block.output()); !bound)
            return makeError(bound.error());
        ISC_INT64 slice = std::max<qint64>(1, (m_cardCount + kProgressRows - 1) / kProgressRows);
        ISC_INT64 ikeyBefore = ikey;
        ParameterWriter in(block.input(), 0);
        in.integer(slice);
        in.integer(ikeyBefore);
        if (Status run = block.execute(&m_transaction); !run)
            return makeError(run.error());
        CardsWritten written;
        bool answered = false;
        for (;;) {
            const auto fetched = block.fetch();
            if (!fetched)
                return makeError(fetched.error());
            if (!*fetched)
                break;
            answered = true;
            Sqlda &out = block.output();
            written.clkEmpRows += row.text(out, 1).toLongLong();
            written.accCtlRows += row.text(out, 2).toLongLong();
            const qint64 cards = row.text(out, 3).toLongLong();
            written.cards += cards;
            cardsDone(cards);
        }
        if (!answered)
            return makeError(QStringLiteral("The server answered nothing for the cards"));
        if (Status closed = block.closeCursor(); !closed)
            return makeError(closed.error());
        return written;
    }

    // Whether the helper tables and their indexes are there, made now where
    // they are missing, each in a transaction of its own and before the
    // run's transaction starts: Firebird uses a table in the transactions
    // that start after its creation was committed. Where they cannot be
    // made (no right to create tables) the cards are written one by one.
    bool ensureHelperTables()
    {
        const auto present = helperTablesPresent();
        if (!present || *present)
            return present && *present;
        for (const QString &statement : helperTableStatements()) {
            // Failures pass: another workstation may have made the table
            // meanwhile; what counts is the check afterwards.
            isc_tr_handle transaction = 0;
            FbStatus status;
            isc_start_transaction(status.vector(), &transaction, 1, &m_db, 0, nullptr);
            if (status.failed())
                return false;
            const QByteArray utf8 = statement.toUtf8();
            isc_dsql_execute_immediate(status.vector(), &m_db, &transaction, 0, utf8.constData(), kDialect, nullptr);
            if (status.failed())
                isc_rollback_transaction(status.vector(), &transaction);
            else
                isc_commit_transaction(status.vector(), &transaction);
        }
        const auto made = helperTablesPresent();
        return made && *made;
    }

    Result<bool> helperTablesPresent()
    {
        isc_tr_handle transaction = 0;
        FbStatus status;
        isc_start_transaction(status.vector(), &transaction, 1, &m_db, 0, nullptr);
        if (status.failed())
            return makeError(status.text());
        qint64 found = 0;
        {
            FbStatement count(&m_db, &m_connectionLost);
            OutputRow row;
            Status done = count.prepare(&transaction,
                                        QStringLiteral("select (select count(*) from rdb$relations where rdb$relation_name in "
                                                       "('QORID_COMPILE_RIGHTS', 'QORID_COMPILE_WINDOWS')) + (select count(*) from "
                                                       "rdb$indices where rdb$index_name in ('QORID_COMPILE_RIGHTS_KEY', "
                                                       "'QORID_COMPILE_WINDOWS_KEY')) from rdb$database"));
            if (done)
                done = row.bind(count.output());
            if (done)
                done = count.execute(&transaction);
            if (done) {
                const auto fetched = count.fetch();
                if (fetched && *fetched)
                    found = row.text(count.output(), 0).toLongLong();
                else if (!fetched)
                    done = makeError(fetched.error());
            }
            if (!done) {
                isc_rollback_transaction(status.vector(), &transaction);
                return makeError(done.error());
            }
        }
        isc_commit_transaction(status.vector(), &transaction);
        return found == 4;
    }

    // The rows a whole run replaced stay in the database as old versions,
    // each with its entries in the tables' indexes, until a statement reads
    // past them. Left alone, the server's garbage collector removes them
    // over the following seconds, and every statement on the two tables
    // meanwhile competes with it: one card's change right after an Update
    // took up to seconds instead of milliseconds. Reading both tables once,
    // in a transaction that starts after the commit, removes them at once,
    // as part of the run that made them. Where another transaction still
    // sees the old rows they cannot go yet, and the server's collector takes
    // them when it ends. Nothing written depends on this, so a failure here
    // is not the run's failure.
    void collectReplacedRows()
    {
        isc_tr_handle transaction = 0;
        FbStatus status;
        const char parameters[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        isc_start_transaction(status.vector(), &transaction, 1, &m_db, ISC_USHORT(sizeof parameters), parameters);
        if (status.failed())
            return;
        for (const char *table : {"CLKEMP", "ACCCTL"}) {
            FbStatement count(&m_db, &m_connectionLost);
            OutputRow row;
            if (!count.prepare(&transaction, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) || !row.bind(count.output())
                || !count.execute(&transaction) || !count.fetch())
                break;
        }
        if (m_connectionLost)
            return;
        isc_commit_transaction(status.vector(), &transaction);
        if (status.failed())
            isc_rollback_transaction(status.vector(), &transaction);
    }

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
    bool m_helperTables = false;
    // Whether this run deletes every row (a whole run) rather than some cards'.
    bool m_replacingAll = false;
    qint64 m_cardCount = 0;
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
