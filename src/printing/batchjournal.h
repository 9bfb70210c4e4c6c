#pragma once
// The journals of batches, kept in the local data folder so that a batch cut
// short can be resumed. Every run of a batch (the window's, qoridctl's) has
// a journal of its own, named by its run: the workstation's host name, the
// process and the moment it started. A journal is three files:
//   printbatch-<run>.jnl   the request (workstation, card-holder database,
//                          template, cards), written once when the batch
//                          starts, to a temporary file then renamed;
//   printbatch-<run>.log   the outcomes, one line appended and flushed per
//                          settled card; a line torn by a crash is not read;
//   printbatch-<run>.lock  held while the run goes on. The lock notes its
//                          process, so the lock of a run that ended without
//                          finishing (a crash, a power cut) is seen to be
//                          stale and the journal can be taken over; the
//                          journal of a run still going is left alone.
// Runs share nothing but the folder: a run writes and removes only its own
// journal, and takes another one over only when told to (resuming it).

#include "printing/batchprint.h"

#include <QDateTime>
#include <QFile>

#include <memory>

class QLockFile;

namespace qorid {

// The files of one journal.
struct JournalFiles {
    QString request;
    QString progress;
    QString lock;

    static JournalFiles ofRun(const Settings &settings, const QString &runId);
    // The journal the program kept before batches had journals of their own:
    // one "printbatch.jnl" and "printbatch.log" for every batch.
    static JournalFiles older(const Settings &settings);
};

// A batch that did not finish: its request and what became of each card.
struct PendingBatch {
    QString runId;     // empty for the older journal
    QString host;      // the workstation that ran it; empty for the older journal
    QDateTime started; // when the batch started
    BatchRequest request;
    std::vector<BatchCardResult> done; // one per card of the request
    bool olderJournal = false;         // read from the older journal, which names no database

    // The cards to print again: failed or not reached, in request order.
    std::vector<BatchCard> remainingCards() const;
    int printed() const;
    int failed() const;
    int skipped() const; // the operator said no, or there was no card-holder
    int notDone() const;
};

// The question offering to resume `batch`, with its counts.
QString resumeQuestion(const PendingBatch &batch);

// The journal of a run of this process, written as the run goes.
class BatchJournal {
public:
    explicit BatchJournal(const Settings &settings, QDateTime started = QDateTime::currentDateTime());
    ~BatchJournal();
    BatchJournal(const BatchJournal &) = delete;
    BatchJournal &operator=(const BatchJournal &) = delete;

    // Takes a run id of its own and writes `request` with no outcomes.
    Status start(const BatchRequest &request);
    // Appends the outcome of the request's card `index`.
    Status record(std::size_t index, const BatchCardResult &result);
    // Removes the journal's files and lets its run id go.
    void remove();
    // Closes the journal, leaving it for resuming.
    void release();

    const QString &runId() const { return m_runId; }

private:
    Status claimRunId();

    Settings m_settings;
    QDateTime m_started;
    QString m_runId;
    JournalFiles m_files;
    std::unique_ptr<QLockFile> m_lock;
    QFile m_progress;
};

// The journal of a run that is over, held so that no other window or run
// takes it over meanwhile. Letting it go (destroying it) leaves its files.
class HeldJournal {
public:
    HeldJournal(JournalFiles files, std::unique_ptr<QLockFile> lock, PendingBatch batch);
    HeldJournal(HeldJournal &&) noexcept;
    HeldJournal &operator=(HeldJournal &&) noexcept;
    ~HeldJournal();

    const PendingBatch &batch() const { return m_batch; }
    // Removes the journal's files.
    void discard();

private:
    JournalFiles m_files;
    std::unique_ptr<QLockFile> m_lock;
    PendingBatch m_batch;
};

// This workstation's host name, as journals record it.
QString workstationName();

// The unfinished batches of this workstation whose run is over, oldest
// first, each held; the older journal too when there is one. Journals of
// other workstations and of runs still going are not touched.
std::vector<HeldJournal> claimUnfinishedBatches(const Settings &settings);
// The journal of run `runId` when it is there and no run holds it.
std::optional<HeldJournal> claimJournal(const Settings &settings, const QString &runId);

// Whether a card needs no second run: printed, skipped by the operator, or
// without a card-holder.
bool isSettled(CardOutcome outcome);

} // namespace qorid
