#pragma once
// The live muster: the marshal's copy of the roll-call during an
// evacuation. People are marked safe as they reach the assembly point (by
// a click or by scanning their card); the roll-call is worked out again as
// clockings arrive, so that someone who comes in is added as missing and
// someone who clocks out at an exit is no longer missing.

#include "access/rollcall.h"
#include "platform/result.h"

#include <QDateTime>

#include <vector>

namespace qorid {

class Database;

enum class MusterState {
    Missing,
    Safe,
    ClockedOut // no longer inside by the clockings, never marked safe
};

struct MusterEntry {
    RollCallRow person;
    MusterState state = MusterState::Missing;
    QDateTime safeAt;
};

QString musterStateText(MusterState state); // "Missing", "Safe", "Clocked out"

enum class MarkOutcome {
    Marked,
    AlreadySafe,
    NotOnRollCall
};

class Muster {
public:
    // Takes the roll-call worked out now; marks made so far stay.
    void update(const std::vector<RollCallRow> &rollCall);
    MarkOutcome markSafe(const QString &staffNo, const QDateTime &at = QDateTime::currentDateTime());
    // Takes back a mark made by mistake.
    void markMissing(const QString &staffNo);

    const std::vector<MusterEntry> &entries() const { return m_entries; }
    const MusterEntry *find(const QString &staffNo) const;
    std::vector<RollCallRow> missing() const;

private:
    std::vector<MusterEntry> m_entries;
};

// The staff number a scanned text stands for: the card-holder of the card
// number (CONTROLLER_EMP_INFO.EMP_NUM), else the text itself taken as a
// staff number; nothing for an empty text.
Result<QString> staffNoForScan(const Database &controllerDb, const QString &scanned);

// Writes a table as a CSV file (RFC 4180 quoting, UTF-8), whole or not at
// all: the missing list and the in/out report leave the program this way.
Status writeCsvFile(const QString &path, const QStringList &headers, const std::vector<QStringList> &rows);

// The roll-call columns as the grids title them, and a row's cells.
QStringList rollCallHeaders();
QStringList rollCallCells(const RollCallRow &row);

} // namespace qorid
