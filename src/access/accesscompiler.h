#pragma once
// The access compilation ("Update" in the console): rebuilds CLKEMP and
// ACCCTL, the flat per-card tables the controller service reads, from the
// unit groups, the access templates with their time rules and each card's
// template.
//
// Reading (unit-group members, single units, unit groups, multi-access sums)
// fills three intermediate tables, the grids. Writing indexes their rows by
// upper-cased template name, streams the cards and inserts the rows in one
// transaction, on a connection of its own to the controller database; the
// IKEY values and the rows are those of scanning every grid row for every
// card.

#include "access/compiledtables.h"
#include "access/progresssink.h"
#include "frame/notifier.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

// A row of grdGrpClock: one member of a unit group.
struct GroupMemberRow {
    QString groupName;
    QString unit;
    QString side;
};

// A row of grdGrpRule: one timed entry of a template.
struct TimedEntryRow {
    QString templateName;
    QString unit;
    QString rights;
    QString dayOfWeek;
    QString allDay;
    QString start;
    QString end;
    QString pinRequired;
};

// A row of grdGrpAcc: one distinct unit right of a template.
struct UnitRightRow {
    QString templateName;
    QString unit;
    QString rights;
    QString accessType;
    QString accessName;

    bool operator==(const UnitRightRow &) const = default;
};

// The three intermediate tables. Each starts with one empty row; a row is
// appended by reusing the last row when its template (or group) name is
// empty.
struct AccessGrids {
    std::vector<GroupMemberRow> grdGrpClock;
    std::vector<TimedEntryRow> grdGrpRule;
    std::vector<UnitRightRow> grdGrpAcc;
};

// Reads the unit-group members, the single and biometric units, the unit
// groups and the multi-access sums into the grids, stepping `progress`.
Result<AccessGrids> readAccessGrids(const Database &globalProd, ProgressSink &progress);

// Whether a grid row gives the cards of its template a row: of CLKEMP when
// its unit, rights, access type and name are set; of ACCCTL when its unit,
// rights and day are set. A card's rows are those of its template (name
// compared without case), in grid order.
bool writesUnitRight(const UnitRightRow &row);
bool writesTimeWindow(const TimedEntryRow &row);

// The text a value has as the compilation handles it: empty for NULL.
QString compilationText(const QVariant &value);

// A start or end as written: the date and time to the minute.
Result<QDateTime> compilationDateTime(const QString &text);

struct CompileCounts {
    qint64 cards = 0;
    qint64 clkEmpRows = 0;
    qint64 accCtlRows = 0;
};

enum class CompileStatus {
    Done,
    Ignored,     // a compilation was already running
    ReadFailed,  // reading the templates failed; nothing was deleted
    WriteFailed, // writing failed and was rolled back; both tables are as before
};

struct CompileOutcome {
    CompileStatus status = CompileStatus::Done;
    CompileCounts counts;
    QString error;

    bool done() const { return status == CompileStatus::Done; }
};

struct CompileOptions {
    WriterKind writer = WriterKind::Native;
    WriterOptions writerOptions;
};

class AccessCompiler {
public:
    explicit AccessCompiler(const Database &globalProd, CompileOptions options = {});

    // Runs the whole compilation. A request while one runs (the progress
    // window lets events through) is ignored.
    CompileOutcome compile(ProgressSink &progress);
    bool isRunning() const { return m_running; }

    // Tells the operator about a failed run as the program does: a rolled
    // back write in an information box with the error's own text, a failed
    // read as an error no command caught.
    static void report(const CompileOutcome &outcome, Notifier &notifier);

private:
    CompileOutcome run(ProgressSink &progress);

    const Database &m_globalProd;
    CompileOptions m_options;
    bool m_running = false;
};

} // namespace qorid
