#pragma once
// Timed door modes (CLOCK_DOOR_MODES): periods of a week day during which
// the controller service holds a unit's door open or closed. The "Door
// Control" editor shows them as text cells the operator types into; this
// class loads them, checks them against each other and stores them.

#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace qorid {

class AppContext;

// The list positions are the stored ITYPE values: 0 "Normal",
// 1 "Force Open", 2 "Force Closed".
const QStringList &doorModeTypeNames();
// "Monday" ... "Sunday", as ADAYOFWEEK holds them.
const QStringList &doorModeWeekDays();

// One row of the editor's grid, as the operator sees and types it.
struct DoorModeRow {
    QString unitName;
    qint64 unitId = 0; // ICLOCKID: the controller number
    qint64 key = 0;    // IKEY
    QString start;     // "hh:nn"
    QString end;       // "hh:nn"; the end of the day is shown "24:00"
    QString weekDay;
    QString type;

    bool operator==(const DoorModeRow &) const = default;
};

struct DoorController {
    qint64 number = 0;
    QString name;
};

// What the "Add Door Mode" dialog gathers.
struct NewDoorMode {
    std::optional<qint64> controller;
    QTime start;
    QTime end; // 00:00 is the end of the day
    QString type;
    QStringList days;
};

inline const QString kStartAfterEnd = QStringLiteral("Start time must be less than end time");
inline const QString kNoClock = QStringLiteral("Please enter a Clock");
inline const QString kNoType = QStringLiteral("Please enter a Type");

// The message the dialog shows for `mode`, or nothing when it may be added.
std::optional<QString> checkNewDoorMode(const NewDoorMode &mode);

// "There is an overlap on <day>. No entry for that day will be saved."
QString overlapMessage(const QString &weekDay);

// The week day on which grid row `index` overlaps another row of the same
// unit: periods of the same unit and day that share any minute, bounds
// included. Rows whose times cannot be read overlap nothing.
std::optional<QString> overlappingDay(const std::vector<DoorModeRow> &grid, size_t index);

enum class RowSaveOutcome {
    Ignored, // no unit name, or no stored row behind it
    Overlap, // nothing stored; `message` says why
    Saved
};

struct RowSave {
    RowSaveOutcome outcome = RowSaveOutcome::Ignored;
    QString message;
    // The row as stored: a time that could not be read is replaced by the
    // stored one.
    DoorModeRow row;
};

struct AddedDoorModes {
    std::vector<DoorModeRow> rows;
    QStringList overlaps; // one message per day left out
};

class DoorModes {
public:
    explicit DoorModes(AppContext &context) : m_context(context) {}

    // Every stored row, by unit name, week day and start.
    Result<std::vector<DoorModeRow>> load() const;
    // The controllers the dialog offers, by name.
    Result<std::vector<DoorController>> controllers() const;

    // Stores grid row `index` (when another row is selected, and on Exit).
    Result<RowSave> saveRow(const std::vector<DoorModeRow> &grid, size_t index) const;
    // Inserts one row per ticked day, in one save; a day that would overlap
    // a row of `grid` is left out and named in `overlaps`. The caller has
    // checked the dialog's values with checkNewDoorMode.
    Result<AddedDoorModes> add(const NewDoorMode &mode, const std::vector<DoorModeRow> &grid) const;
    Status remove(qint64 key) const;

private:
    AppContext &m_context;
};

} // namespace qorid
