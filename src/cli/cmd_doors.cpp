// The emergency commands for a fire panel or a script: the emergency door
// actions and the roll-call, through the same logic as their windows.

#include "access/accesssave.h"
#include "access/emergencydoors.h"
#include "access/emergencystate.h"
#include "access/rollcall.h"
#include "access/rollcallprint.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "cli/workbookoutput.h"
#include "printing/printeracquisition.h"

namespace qorid::cli {

namespace {

// Ties one command-line word to the door override mode it applies.
struct EmergencyAction {
    const char *word;
    DoorOverride mode;
};

// "end" has no entry: doorEmergency handles it as the case where no action was found.
constexpr EmergencyAction kActions[] = {
    {"force-open", DoorOverride::ForceOpen},
    {"force-closed", DoorOverride::ForceClosed},
    {"normal", DoorOverride::Normal},
};

// Exactly one positional word is required. The loop checks every entry, and since the words differ
// at most one can match.
int doorEmergency(Session &session, Arguments &args)
{
    const bool all = args.flag(QStringLiteral("all"));
    const auto rest = args.finish();
    if (!rest || rest->size() != 1)
        return kExitUsage;
    const QString word = rest->at(0);
    const EmergencyAction *action = nullptr;
    for (const EmergencyAction &candidate : kActions) {
        if (word == QLatin1String(candidate.word))
            action = &candidate;
    }
    // An unknown word is a usage error, found before the site is opened.
    if (!action && word != QLatin1String("end"))
        return kExitUsage;

    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;
    // Restricted users are refused with the same text the window uses, filled in with the
    // function's name.
    if (isRestrictedUser(context))
        return session.fail(kRestrictedFunction.arg(QStringLiteral("the emergency door control")));
    const EmergencyDoors doors(context);
    // No action means the word was "end".
    if (!action) {
        if (Status ended = doors.endEmergency(); !ended)
            return session.fail(ended.error());
        // Ending the emergency leaves the override modes: say which doors
        // the controllers still hold, so a script does not take them for normal.
        const auto state = readEmergencyState(controllerDatabase(context));
        if (!state)
            return session.fail(state.error());
        // The note goes to stderr only when some door is still forced, and the exit code is 0
        // either way.
        if (!state->forced.empty()) {
            session.err << QStringLiteral("The emergency has ended. ") << stillForcedStatement(state->forced) << '\n';
            session.err.flush();
        }
        return kExitOk;
    }
    const auto sides = doors.open();
    if (!sides)
        return session.fail(sides.error());
    // "--all" applies the mode to every side; without it, only to the allowed sides. Each
    // controller in the answered set is printed on its own line.
    const auto set = doors.apply(*sides, action->mode, all ? EmergencyScope::AllSides : EmergencyScope::AllowedSides);
    if (!set)
        return session.fail(set.error());
    for (const qint64 controller : *set)
        session.out << controller << '\n';
    session.out.flush();
    return kExitOk;
}

// Exactly one output must be chosen: "--pdf" together with "--printer" adds up to 2 and is a usage
// error, as is giving none.
int rollCall(Session &session, Arguments &args)
{
    const auto pdf = args.option(QStringLiteral("pdf"));
    const auto printer = args.option(QStringLiteral("printer"));
    bool badWorkbook = false;
    // This runs before finish(), which counts any option not yet taken as unknown; a malformed
    // workbook option sets badWorkbook instead.
    const auto workbook = takeWorkbookOutput(session, args, badWorkbook);
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || badWorkbook || int(pdf.has_value()) + int(printer.has_value()) + int(workbook.has_value()) != 1)
        return kExitUsage;

    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;
    const RollCallSettings settings = RollCallSettings::read(context.settings());
    const RollCall rollCall(context);
    const auto units = rollCall.units(settings.securityUnits);
    if (!units)
        return session.fail(units.error());
    const auto report = rollCall.build(settings, *units);
    if (!report)
        return session.fail(report.error());
    // Notes from building the report go to stderr and do not make the command fail.
    for (const QString &note : report->notes)
        session.err << note << '\n';

    const RollCallGeometry geometry = RollCallGeometry::read(context.settings());
    if (workbook) {
        // The grid the window's "Export to Excel" writes. Standard output
        // keeps its one staff number a line; the range goes to stderr.
        std::vector<QStringList> rows;
        // The workbook gets the presence rows, while standard output still lists the roll-call
        // rows' staff numbers.
        for (const PresenceRow &row : report->presence)
            rows.push_back(presenceCells(row));
        const auto range = writeReportToWorkbook(*workbook, presenceHeaders(), rows);
        if (!range)
            return session.fail(range.error());
        session.err << *range << '\n';
        session.err.flush();
    } else if (pdf) {
        if (Status printed = printRollCallToPdf(report->rollCall, settings, geometry, *pdf); !printed)
            return session.fail(printed.error());
    } else {
        const RollCallPrintRun run = printRollCall(report->rollCall, settings, geometry, {*printer}, installedPrinters());
        // Every printing problem is joined with spaces into the single failure line.
        if (!run.problems.isEmpty())
            return session.fail(run.problems.join(QLatin1Char(' ')));
    }
    // Staff numbers are printed only once the chosen output has succeeded, one per line.
    for (const RollCallRow &row : report->rollCall)
        session.out << row.staffNo << '\n';
    session.out.flush();
    return kExitOk;
}

} // namespace

void registerDoorCommands(CommandRegistry &registry)
{
    registry.add(
        {{QStringLiteral("door"), QStringLiteral("emergency")}, QStringLiteral("(force-open | force-closed | normal | end) [--all]"), doorEmergency});
    registry.add(
        {{QStringLiteral("roll-call")}, QStringLiteral("(--pdf FILE | --printer NAME | --xlsx FILE [--start CELL] [--sheet NAME])"), rollCall});
}

} // namespace qorid::cli
