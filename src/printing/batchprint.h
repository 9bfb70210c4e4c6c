#pragma once
// Printing the cards of many card-holders in one batch: one card per sheet
// on a card printer ("Print IDs"), or many cards per sheet on label paper
// laid out by a page definition ("Print Page"). Cards come from a
// card-holder database or from a portable card folder.
//
// A batch says which cards printed and which failed. An issue record is
// written only for a card its output has accepted for good. While a batch
// runs, what it has printed is kept in a journal of its own in the local
// data folder (printing/batchjournal.h), so that a batch cut short (printer
// gone, program closed) can be resumed from the first card not printed, and
// a card is never printed twice without the operator being asked.

#include "design/composer.h"
#include "printing/batchdatabase.h"
#include "printing/cardprint.h"
#include "printing/pagelayout.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace qorid {

inline const QString kFinishedPrintingText = QStringLiteral("QorID has finished Printing");
// Told for a ticked row whose card-holder is not in the database.
QString unableToLocateText(const QString &name);

// What a missing photograph does in database mode.
enum class MissingPhoto {
    Ask,         // the operator is asked whether to print the card without it (the window)
    PrintWithout // the card prints without it (qoridctl)
};

enum class BatchSource {
    Database, // card-holders of a card-holder database
    Folder    // cards of a portable card folder
};

// One ticked row of the batch list.
struct BatchCard {
    QString staffNumber; // sub-item 0: the staff number, or the card file's base name
    QString name;        // sub-item 1: the name the messages use
};

struct BatchRequest {
    BatchSource source = BatchSource::Database;
    // Database mode: the database the card-holders are looked up in. The
    // batch reads the card-holder connection; the journal keeps this so that
    // a resumed batch is run on the same database.
    BatchDatabase database;
    QString folder;       // folder mode: the card folder
    QString templateName; // database mode: the template the cards are composed with
    std::vector<BatchCard> cards;
    bool magneticStripe = false;        // the "Print Magnetic strip" box
    std::optional<PageDefinition> page; // "Print Page" on this layout; none: "Print IDs"
    MissingPhoto missingPhoto = MissingPhoto::Ask;
};

enum class CardOutcome {
    Printed,   // the printer accepted the card's sheet; its issue record is written
    Failed,    // the card or its sheet did not print (reason says why)
    Skipped,   // the operator said not to print it (a missing photo)
    NotFound,  // "unabled to locate " + name
    NotReached // the batch was cancelled or stopped before this card
};

struct BatchCardResult {
    QString staffNumber;
    QString name;
    CardOutcome outcome = CardOutcome::NotReached;
    QString reason;
    int sheet = 0; // the sheet (page) the card was placed on, from 1
};

struct BatchReport {
    std::vector<BatchCardResult> cards;
    bool cancelled = false;
    // Why the batch printed nothing at all (a page the card does not fit, a
    // template that cannot be read, a file that could not be put in place);
    // every card that would have printed is then Failed with it.
    QString problem;
    // The run whose journal is left for resuming; empty when nothing is.
    QString journal;
    int count(CardOutcome outcome) const;
    // The cards to give a second run: the failed ones and those not reached.
    std::vector<BatchCard> cardsToRetry() const;
};

// Told before every card; answering false cancels the batch between cards.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    virtual bool cardStarting(int index, int total, const QString &name) = 0;
};

// Where the sheets of a batch go. Each sheet is accepted or refused on its
// own: on a printer every sheet is a print job of its own, so a refused
// sheet costs only its cards; in a PDF file every sheet is a page.
class BatchOutput {
public:
    // When an accepted sheet's cards are out for good.
    enum class Acceptance {
        PerSheet, // when endSheet succeeds (a printer's job is gone)
        AtFinish  // only when finish succeeds (a file put in place at the end)
    };

    virtual ~BatchOutput() = default;
    virtual Acceptance acceptance() const { return Acceptance::PerSheet; }
    // Where the backs of two-sided cards go.
    virtual BackPlacement backPlacement() const { return BackPlacement::NextPage; }
    // Before the first sheet: whether the cards are two-sided, and over
    // which edge a duplex printer turns them; nullopt prints one side.
    virtual void prepareSides(std::optional<DuplexEdge>) {}
    // Starts a sheet of `sheetSize` millimetres (the card's size for "Print
    // IDs", the page's for "Print Page") with `painter` on it.
    virtual Status beginSheet(QPainter &painter, QSizeF sheetSize) = 0;
    // Turns to the back of the sheet begun (the cards' backs), in the same
    // job; by default the back is a sheet of its own.
    virtual Status nextSide(QPainter &painter, QSizeF sheetSize)
    {
        if (Status ended = endSheet(painter); !ended)
            return ended;
        return beginSheet(painter, sheetSize);
    }
    // Ends the sheet; an error when the printer did not accept it.
    virtual Status endSheet(QPainter &painter) = 0;
    // Ends the whole output (closes the PDF file).
    virtual Status finish() = 0;
    virtual SheetPrinter printerGeometry() const = 0;
};

std::unique_ptr<BatchOutput> printerBatchOutput(QPrinter &printer);
std::unique_ptr<BatchOutput> pdfBatchOutput(const QString &path);

// Finds the card-holder records of a batch by staff number.
class BatchRecords {
public:
    virtual ~BatchRecords() = default;
    // Nothing when no card-holder has that staff number (case-insensitive).
    virtual Result<std::optional<CardRecord>> find(const QString &staffNumber) = 0;
};
// The card-holders of the card-holder connection's current database.
std::unique_ptr<BatchRecords> currentDatabaseRecords(AppContext &context);

class HeldJournal;

class BatchPrinter {
public:
    BatchPrinter(AppContext &context, CardComposer &composer, BatchOutput &output, BatchRecords &records, Clock clock = systemNow);

    // Prints the request's cards in order and reports on each. The batch's
    // own journal is written as it goes and removed when nothing is left to
    // retry; no other journal is touched.
    BatchReport run(const BatchRequest &request, BatchProgress &progress);
    // The same, taking over `earlier` journals (the batch this run resumes,
    // the run whose failed cards it prints again): they are removed once
    // this run's journal is in place, and kept when it cannot be written.
    BatchReport run(const BatchRequest &request, BatchProgress &progress, std::vector<HeldJournal> earlier);

private:
    AppContext &m_context;
    CardComposer &m_composer;
    BatchOutput &m_output;
    BatchRecords &m_records;
    Clock m_clock;
};

} // namespace qorid
