// The fingerprint manager's unit work for a nightly job: downloading the
// card-holders' fingerprints and access to the units, and backing up the
// templates the units hold.

#include "biometrics/fpmanager/fingerprinttables.h"
#include "biometrics/fpmanager/fingerprinttransfer.h"
#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/userrights.h"

#include <functional>
#include <variant>

namespace qorid::cli {

namespace {

using fpmanager::UnitChoice;
using fpmanager::UnitOutcome;

// Keeps the whole register beside the chosen units: sync loads its staff list against the full
// register, while the transfers only visit the chosen units.
struct UnitSelection {
    std::vector<fpmanager::FingerprintUnit> units; // the whole register
    // Each entry copies the unit's clockId, name and address. Outcomes are later printed by that
    // clockId.
    std::vector<UnitChoice> chosen;
};

// Every online unit, or the one named by --unit.
Result<UnitSelection> selectUnits(const AppContext &context, const std::optional<int> &number)
{
    // The registry is read from the GlobalIDHR connection. ensureFingerprintTables is handed the
    // EmployeeID connection as well, and runs before the registry is read.
    const Database &system = context.global().connection(ConnectionId::GlobalIDHR);
    if (Status tables = fpmanager::ensureFingerprintTables(context.global().connection(ConnectionId::EmployeeID), system); !tables)
        return makeError(tables.error());
    auto units = fpmanager::UnitRegistry(system).units();
    if (!units)
        return makeError(units.error());
    UnitSelection selection{std::move(*units), {}};
    // Without --unit the choice is left to activeUnitChoices over the whole register.
    if (!number) {
        selection.chosen = fpmanager::activeUnitChoices(selection.units);
        return selection;
    }
    // With --unit the number is looked up in the whole register, not in the activeUnitChoices
    // list. The first unit whose clockId matches is the only one chosen.
    for (const fpmanager::FingerprintUnit &unit : selection.units) {
        if (unit.clockId == *number) {
            selection.chosen.push_back({unit.clockId, unit.name, unit.address});
            return selection;
        }
    }
    // Example: --unit 7 against units 1 and 2 gives "There is no fingerprint unit 7".
    return makeError(QStringLiteral("There is no fingerprint unit %1").arg(*number));
}

// --unit NUMBER: nothing when absent; an error for anything but a number.
Result<std::optional<int>> unitOption(Arguments &args)
{
    const auto text = args.option(QStringLiteral("unit"));
    // An absent option gives an empty optional, which selectUnits reads as "all active units".
    if (!text)
        return std::optional<int>();
    bool isNumber = false;
    // "12" gives 12. "12a" or an empty value sets isNumber to false.
    const int number = text->toInt(&isNumber);
    if (!isNumber)
        return makeError(QStringLiteral("The unit number must be a whole number: ") + *text);
    return std::optional<int>(number);
}

// Prints one "clockId<TAB>text" line per outcome. A success uses the caller's text and a failure
// only its first problem. Every outcome is printed before the exit code is chosen, so one failed
// unit still lets the others report. An empty list gives kExitOk.
int printOutcomes(Session &session, const std::vector<UnitOutcome> &outcomes, const std::function<QString(const UnitOutcome &)> &success)
{
    bool allOk = true;
    for (const UnitOutcome &outcome : outcomes) {
        QString result = outcome.ok() ? success(outcome) : outcome.problems.front();
        // Keeps each unit on a single line, so a script can split the output by lines and tabs.
        result.replace(QLatin1Char('\n'), QLatin1Char(' '));
        session.out << outcome.unit.clockId << '\t' << result << '\n';
        allOk = allOk && outcome.ok();
    }
    session.out.flush();
    return allOk ? kExitOk : kExitFailed;
}

// Hands back the opened site together with the selection, so the caller keeps the site whose
// context the transfer works through.
struct OpenedUnits {
    OpenedSite site;
    UnitSelection selection;
};

// Parses the arguments, logs in and picks the units; an exit code on failure.
std::variant<OpenedUnits, int> openUnits(Session &session, Arguments &args)
{
    const auto number = unitOption(args);
    const auto rest = args.finish();
    // A bad --unit value and leftover arguments both end as a usage error. unitOption's message is
    // not shown.
    if (!rest || !rest->isEmpty() || !number)
        return kExitUsage;
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    // The rights check runs before selectUnits, so the tables check and the registry read only
    // happen for a user who may manage units.
    if (Status allowed = mayManageBiometricUnits(*site->context); !allowed)
        return session.fail(allowed.error());
    auto selection = selectUnits(*site->context, *number);
    if (!selection)
        return session.fail(selection.error());
    return OpenedUnits{std::move(site).value(), std::move(selection).value()};
}

int sync(Session &session, Arguments &args)
{
    auto opened = openUnits(session, args);
    // A held int is an exit code already reported by openUnits.
    if (const int *code = std::get_if<int>(&opened))
        return *code;
    auto &[site, selection] = std::get<OpenedUnits>(opened);
    AppContext &context = *site.context;
    fpmanager::StaffFingerprints staff(context);
    // The staff page's list: every card-holder but visitors and leavers.
    fpmanager::StaffGrid grid;
    // The staff list is filled against the full register, not just the chosen units.
    if (Status loaded = staff.load(grid, fpmanager::StaffFilter{}, selection.units); !loaded)
        return session.fail(loaded.error());
    auto pins = staff.pins();
    if (!pins)
        return session.fail(pins.error());
    fpmanager::UnitActivity activity(context);
    fpmanager::FingerprintTransfer transfer(activity, grid);
    // Besides the loaded PINs, the transfer receives the default PIN read from the site settings.
    transfer.setPins(std::move(*pins), fpmanager::defaultUnitPin(context.settings()));
    transfer.useFormerUnitIds(staff);
    fpmanager::QuietProgress progress;
    // A unit that downloads without problems prints "ok".
    return printOutcomes(session, transfer.download(selection.chosen, progress), [](const UnitOutcome &) { return QStringLiteral("ok"); });
}

int backup(Session &session, Arguments &args)
{
    auto opened = openUnits(session, args);
    if (const int *code = std::get_if<int>(&opened))
        return *code;
    auto &[site, selection] = std::get<OpenedUnits>(opened);
    AppContext &context = *site.context;
    // Only the success of this lookup is used here. A failing fingerprint folder setting stops the
    // command before any unit is contacted.
    if (const auto folder = fpmanager::fingerprintFolder(context.settings()); !folder)
        return session.fail(folder.error());
    fpmanager::UnitActivity activity(context);
    // The transfer's constructor needs a grid. A backup loads no staff list, so an empty one is
    // passed.
    fpmanager::StaffGrid unused;
    fpmanager::FingerprintTransfer transfer(activity, unused);
    fpmanager::QuietProgress progress;
    return printOutcomes(session, transfer.backupFromUnits(selection.chosen, progress),
                         [](const UnitOutcome &outcome) { return QString::number(outcome.templatesSaved); });
}

} // namespace

void registerFingerprintUnitsCommands(CommandRegistry &registry)
{
    // Both commands share openUnits, so they take the same optional --unit.
    registry.add({{QStringLiteral("fp-units"), QStringLiteral("sync")}, QStringLiteral("[--unit NUMBER]"), sync});
    registry.add({{QStringLiteral("fp-units"), QStringLiteral("backup")}, QStringLiteral("[--unit NUMBER]"), backup});
}

} // namespace qorid::cli
