#pragma once
// The journal of a running batch, kept in the local data folder so that a
// batch cut short can be resumed: the request, written once when the batch
// starts (to a temporary file, then renamed), and the outcomes, one line
// appended and flushed per settled card. Appending keeps each update as
// small as the card it records; a line torn by a crash is not read back.

#include "printing/batchprint.h"

#include <QFile>

namespace qorid {

class BatchJournal {
public:
    explicit BatchJournal(const Settings &settings);

    // Replaces any earlier journal with `request` and no outcomes.
    Status start(const BatchRequest &request);
    // Appends the outcome of the request's card `index`.
    Status record(std::size_t index, const BatchCardResult &result);
    // Closes and removes both files.
    void remove();

    static std::optional<PendingBatch> read(const Settings &settings);

private:
    QString m_requestPath;
    QFile m_progress;
};

// Whether a card needs no second run: printed, skipped by the operator, or
// without a card-holder.
bool isSettled(CardOutcome outcome);

} // namespace qorid
