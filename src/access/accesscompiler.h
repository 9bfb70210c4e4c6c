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

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qorid {

class AppContext;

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

    bool operator==(const TimedEntryRow &) const = default;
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

// The grid rows that give a card naming the template its rows, in grid
// order, by the upper-cased template name (a card without a template gets
// none): what the compilation writes for each card, what the explanation
// shows, and what a change of the configuration is seen by.
struct TemplateGridRows {
    std::vector<UnitRightRow> unitRights;
    std::vector<TimedEntryRow> timeWindows;

    qint64 rowsPerCard() const { return qint64(unitRights.size() + timeWindows.size()); }
    bool operator==(const TemplateGridRows &) const = default;
};
QHash<QString, TemplateGridRows> rowsByTemplate(const AccessGrids &grids);

// The templates (upper-cased names) whose rows differ between two readings
// of the configuration.
QSet<QString> changedTemplates(const AccessGrids &before, const AccessGrids &after);

// The configuration as the compilation sees it at one moment: the grids and
// each card's template (card number to upper-cased template name).
struct AccessSnapshot {
    AccessGrids grids;
    QHash<QString, QString> cardTemplates;
};
Result<AccessSnapshot> readAccessSnapshot(const Database &globalProd, ProgressSink &progress);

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
    Refused,     // the user's role does not allow configuring access; nothing was read
};

enum class CompileScope {
    AllCards,  // both tables rebuilt
    SomeCards, // only the rows of the cards concerned replaced
};

struct CompileOutcome {
    CompileStatus status = CompileStatus::Done;
    CompileCounts counts;
    QString error;
    CompileScope scope = CompileScope::AllCards;

    bool done() const { return status == CompileStatus::Done; }
};

struct CompileOptions {
    WriterKind writer = WriterKind::Native;
    WriterOptions writerOptions;
};

// What the operator is told when a saved change of some cards could not be
// compiled at once.
QString cardsNotCompiledMessage(const QString &error);

// The compilation of the access tables. Built for the logged-in user (from
// the application context), every run first checks that the user's role
// allows configuring access: the console's Update, the automatic compile on
// leaving it, the employee access window and `qoridctl compile` alike.
// Built on a connection alone it runs for no user: the changes that follow
// another right's operation (the HR feed's and the removed card-holders'
// cards losing their access) and the controller-service simulator.
class AccessCompiler {
public:
    explicit AccessCompiler(AppContext &context, CompileOptions options = {});
    explicit AccessCompiler(const Database &globalProd, CompileOptions options = {});

    // Runs the whole compilation. A request while one runs (the progress
    // window lets events through) is ignored.
    CompileOutcome compile(ProgressSink &progress);
    bool isRunning() const { return m_running; }

    // Recompiles the cards numbered `cardNumbers` alone, in one transaction:
    // their rows of CLKEMP and ACCCTL are deleted and the rows the whole
    // compilation gives them written, computed by the same code from the
    // same configuration (of which only the lines of the cards' templates
    // are read). A number that no card has any longer only loses its rows. Where the cards are half or more of all cards, the whole
    // compilation runs instead.
    //
    // IKEY: the rows written take the IKEY values that follow the highest
    // IKEY of both tables (read while the transaction holds the tables), in
    // the order the whole compilation writes them: each card's unit rights,
    // then its time windows. IKEY values thus stay unique across both tables
    // and rise with every change, but are no longer the unbroken run 2, 3,
    // ... of a whole compilation; the rows are otherwise the same. The next
    // whole compilation numbers every row afresh.
    CompileOutcome compileCards(const QStringList &cardNumbers, ProgressSink &progress);

    // The card numbers of a card-holder's cards (staff number as stored).
    Result<QStringList> cardNumbersOf(const QString &staffNo) const;

    // After a change of templates, time rules or unit groups: the cards that
    // named, before or now, a template whose rows differ from `before` (read
    // before the change), and the cards whose template changed meanwhile,
    // are recompiled alone when that deletes and writes fewer rows than the
    // whole compilation writes; else the whole compilation runs. Nothing
    // changed, nothing is written.
    CompileOutcome compileChangedConfiguration(const AccessSnapshot &before, ProgressSink &progress);

    // Tells the operator about a failed run as the program does: a rolled
    // back write in an information box with the error's own text, a failed
    // read as an error no command caught.
    static void report(const CompileOutcome &outcome, Notifier &notifier);

private:
    CompileOutcome run(ProgressSink &progress);
    // With `grids` null, the configuration is read for the cards' templates.
    CompileOutcome runOnCards(const AccessGrids *grids, const QStringList &cardNumbers, ProgressSink &progress);
    CompileOutcome guarded(const std::function<CompileOutcome()> &work);
    // The connection the tables are written on, opened at the first run
    // and kept; dropped after a failed write, which may have lost it.
    Result<const Database *> writingConnection();

    AppContext *m_context = nullptr; // the user whose right is checked, if any
    const Database &m_globalProd;
    CompileOptions m_options;
    std::unique_ptr<Database> m_writing;
    bool m_running = false;
};

} // namespace qorid
