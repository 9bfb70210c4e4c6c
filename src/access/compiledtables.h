#pragma once
// Writing the compiled access tables CLKEMP and ACCCTL: one transaction that
// holds the write lock on both tables, deletes them, streams the cards and
// inserts the new rows from prepared statements.
//
// The SQLite and Firebird writers talk to the engine's own interface through
// the connection's handle: SQLite for speed, Firebird because only its native
// transaction options can reserve both tables against a second compilation.
// The portable writer goes through Qt's SQL layer (the MSSQL driver).
//
// A writer's transaction takes in every statement of its connection, so the
// connection it is given must be one nobody else uses during the run.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qorid {

// A text value together with its UTF-8 form, converted once.
struct BoundText {
    QString text;
    QByteArray utf8;

    BoundText() = default;
    explicit BoundText(const QString &value) : text(value.isNull() ? QStringLiteral("") : value), utf8(value.toUtf8()) {}
};

// A date and time with the text Qt's SQLite driver stores for it when bound,
// so that rows read back alike whichever writer wrote them.
struct BoundDateTime {
    QDateTime value;
    QByteArray isoText;

    BoundDateTime() = default;
    explicit BoundDateTime(const QDateTime &dateTime) : value(dateTime), isoText(dateTime.toString(Qt::ISODateWithMs).toUtf8()) {}
};

// One card of CONTROLLER_EMP_INFO as the compilation reads it; a missing
// value is the empty text.
struct CardRow {
    QString staffNo;
    QString templateName;
    QString cardNumber;
};

struct CardValues {
    BoundText cardNumber;
    BoundText staffNo;
};

// What one unit right writes into CLKEMP besides the card and IKEY.
struct UnitRightValues {
    qint64 unit = 0;
    BoundText rights;
    qint64 accessLevel = 0;
    BoundText accessName;
};

// What one time window writes into ACCCTL besides the card and IKEY.
struct TimeWindowValues {
    qint64 unit = 0;
    BoundText rights;
    BoundText dayOfWeek;
    BoundText allDay;
    BoundDateTime start;
    BoundDateTime end;
    BoundText pinRequired;
};

// The rows a card template gives every card that names it, in the order
// they are written: unit rights into CLKEMP, then time windows into ACCCTL.
struct TemplateRows {
    std::vector<UnitRightValues> unitRights;
    std::vector<TimeWindowValues> timeWindows;
};

// The rows of the template a card names, as the card's aAccGroup reads:
// nullptr when it names none. An error where a row of that template cannot
// be written (a unit that is no number, a time that is no time).
using TemplateLookup = std::function<Result<const TemplateRows *>(const QString &cardTemplate)>;

struct CardsWritten {
    qint64 cards = 0;
    qint64 clkEmpRows = 0;
    qint64 accCtlRows = 0;
};

class CompiledTablesWriter {
public:
    virtual ~CompiledTablesWriter() = default;

    // Starts the transaction with the write lock on both tables. A lock
    // another compilation holds longer than the lock wait ends in
    // compilationBusyMessage().
    virtual Status begin() = 0;
    // Deletes every row of both tables: the start of a whole run. The writer
    // may set the tables' indexes aside until its commit builds them again,
    // and may clear away what the replaced rows leave once it has committed.
    virtual Status deleteAll() = 0;
    virtual Result<qint64> cardCount() = 0;
    // Every card row, read as the rows are needed; the first failure of
    // `visit` stops the reading and is answered.
    virtual Status forEachCard(const std::function<Status(const CardRow &)> &visit) = 0;
    virtual Status insertUnitRight(const CardValues &card, qint64 ikey, const UnitRightValues &values) = 0;
    virtual Status insertTimeWindow(const CardValues &card, qint64 ikey, const TimeWindowValues &values) = 0;
    // Lets the database compute and write every card's rows from the rows
    // of the templates the cards name, with nothing per row crossing the
    // connection: the rows, their order and their IKEY values are those of
    // forEachCard with the inserts, IKEY counting on from `ikey`.
    // `cardsDone` is told how many more cards are written. Answers nothing
    // (and has written nothing) where this writer or this database cannot,
    // or where a template some card names has a row that cannot be written;
    // the caller then goes through the cards itself.
    virtual Result<std::optional<CardsWritten>> writeCardsInDatabase(const TemplateLookup &lookup, qint64 ikey,
                                                                     const std::function<void(qint64 cardsDone)> &cardsDone)
    {
        Q_UNUSED(lookup)
        Q_UNUSED(ikey)
        Q_UNUSED(cardsDone)
        return std::optional<CardsWritten>();
    }
    // For a compilation of some cards only, inside the transaction begin()
    // started: the highest IKEY of both tables (1 when both are empty), the
    // rows of the cards numbered `cardNumbers` deleted from both tables, and
    // those cards read, in the order of `cardNumbers` (a number no card has
    // gives nothing; several cards with one number each come).
    virtual Result<qint64> highestIkey() = 0;
    virtual Status deleteCards(const QStringList &cardNumbers) = 0;
    virtual Status forEachCardNumbered(const QStringList &cardNumbers, const std::function<Status(const CardRow &)> &visit) = 0;
    // Writes what is still batched, then commits.
    virtual Status commit() = 0;
    // Undoes everything since begin(); harmless when nothing was begun or
    // the connection is gone.
    virtual void rollback() = 0;
};

enum class WriterKind {
    Native,   // the engine's own interface where there is one
    Portable, // Qt's SQL layer, for every back end
};

struct WriterOptions {
    // How long a run waits for another workstation's run to finish.
    std::chrono::milliseconds lockWait{15000};
    // Rows sent to the server in one statement where the writer batches.
    int batchRows = 32;
    // Whether the database computes the cards' rows itself where the writer
    // can let it (writeCardsInDatabase); off, every row is sent.
    bool rowsInDatabase = true;
};

// The refusal when another workstation holds the compiled tables.
QString compilationBusyMessage();

std::unique_ptr<CompiledTablesWriter> createCompiledTablesWriter(const Database &database, WriterKind kind, const WriterOptions &options);

// The statements the compilation writes with, one row each; the columns are
// named as the controller service reads them.
QString clkEmpInsertStatement();
QString accCtlInsertStatement();

} // namespace qorid
