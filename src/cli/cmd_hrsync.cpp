// hr-sync: keeps the card-holders in step with an HR export. The plan is
// printed first (one line per change, then the totals); without --dry-run
// and when the guard lets it through, it is applied, the changed
// card-holders' cards are recompiled and the run is logged.

#include "cardholders/hrfeedrun.h"
#include "cli/cli.h"
#include "cli/opensite.h"

#include <QLocale>

namespace qorid::cli {

namespace {

// Splits at the first '='. "Dept=Department" gives {"Dept", "Department"} and "a=b=c" gives {"a",
// "b=c"}. "=x", "x=" and "x" give nothing, which the caller treats as a usage error.
std::optional<FeedMapping> mappingOf(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('='));
    if (at <= 0 || at == text.size() - 1)
        return std::nullopt;
    return FeedMapping{text.left(at), text.mid(at + 1)};
}

std::optional<LeaverAction> leaverActionOf(const QString &text)
{
    // Matching is exact and case-sensitive, so "Date" is rejected.
    if (text == QLatin1String("date"))
        return LeaverAction::Date;
    if (text == QLatin1String("class"))
        return LeaverAction::Class;
    if (text == QLatin1String("none"))
        return LeaverAction::None;
    return std::nullopt;
}

int showLastRun(Session &session)
{
    const auto last = HrSyncLog(session.settings()).last();
    // The outer result reports a failure to read the log. The inner optional is empty when nothing
    // has been logged.
    if (!last)
        return session.fail(last.error());
    if (!last->has_value())
        return session.fail(QStringLiteral("No HR feed run has been logged yet"));
    for (const auto &[name, value] : (*last)->items())
        session.out << name << '\t' << value << '\n';
    session.out.flush();
    return kExitOk;
}

void printPlan(Session &session, const HrSyncPlan &plan)
{
    for (const PlannedChange &change : plan.changes)
        session.out << planLine(change) << '\n';
    // The totals follow the change lines, so they always end the plan's output.
    session.out << "added " << plan.count(ChangeAction::Add) << '\n'
                << "updated " << plan.count(ChangeAction::Update) << '\n'
                << "leavers " << plan.count(ChangeAction::Leaver) << '\n';
    session.out.flush();
}

struct HrSyncRequest {
    HrFeedSource source;
    HrSyncOptions options;
    QString photoFolder;
    bool dryRun = false;
};

int runFeed(Session &session, const HrSyncRequest &request)
{
    // The feed is read before openSite, so an unreadable source fails before any log-in.
    const auto feed = readHrFeed(request.source);
    if (!feed)
        return session.fail(feed.error());
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const HrFeedRun run(*site->context, request.options, request.photoFolder);
    const auto plan = run.plan(*feed);
    if (!plan)
        return session.fail(plan.error());
    printPlan(session, *plan);

    // When the guard refuses the plan, the command fails even with --dry-run. A dry run therefore
    // tells a script whether the real run would be refused.
    if (const auto refusal = run.refusal(*plan)) {
        if (!request.dryRun) {
            // The refusal is logged only on a real run. If logging fails, that is written to err,
            // but the exit still reports the refusal.
            if (Status logged = run.logRefusal(*plan, request.source.name()); !logged)
                session.err << logged.error().simplified() << '\n';
        }
        return session.fail(*refusal);
    }
    // A dry run stops once the plan has been printed.
    if (request.dryRun)
        return kExitOk;
    const auto outcome = run.apply(*plan, request.source.name());
    if (!outcome)
        return session.fail(outcome.error());
    if (outcome->problems.isEmpty())
        return kExitOk;
    // The changes are saved; what failed afterwards is said, and the exit
    // status tells a script that the run needs a look.
    for (const QString &problem : outcome->problems.mid(0, outcome->problems.size() - 1))
        session.err << problem.simplified() << '\n';
    // With three problems, the first two go to err and the third goes through session.fail.
    return session.fail(outcome->problems.last());
}

int hrSync(Session &session, Arguments &args)
{
    if (args.flag(QStringLiteral("last"))) {
        const auto rest = args.finish();
        // --last reads the log only. Any leftover argument is a usage error.
        return rest && rest->isEmpty() ? showLastRun(session) : int(kExitUsage);
    }
    HrSyncRequest request;
    const auto csv = args.option(QStringLiteral("csv"));
    const auto odbc = args.option(QStringLiteral("odbc"));
    const auto sql = args.option(QStringLiteral("sql"));
    const auto key = args.option(QStringLiteral("key"));
    // Collects every --map, stopping when option returns nothing more. One malformed mapping is a
    // usage error.
    while (const auto map = args.option(QStringLiteral("map"))) {
        const auto mapping = mappingOf(*map);
        if (!mapping)
            return kExitUsage;
        request.options.mappings.push_back(*mapping);
    }
    const auto leavers = args.option(QStringLiteral("leavers"));
    const auto maxLeavers = args.option(QStringLiteral("max-leavers"));
    const auto photoDir = args.option(QStringLiteral("photo-dir"));
    request.dryRun = args.flag(QStringLiteral("dry-run"));
    const auto rest = args.finish();
    // Usage rules: --key and at least one --map are required. Exactly one of --csv and --odbc must
    // be given, and --sql only together with --odbc.
    if (!rest || !rest->isEmpty() || !key || request.options.mappings.empty() || csv.has_value() == odbc.has_value()
        || odbc.has_value() != sql.has_value())
        return kExitUsage;
    if (leavers) {
        const auto action = leaverActionOf(*leavers);
        if (!action)
            return kExitUsage;
        request.options.leavers = *action;
    }
    if (maxLeavers) {
        bool ok = false;
        // The C locale makes "12.5" parse whatever the system locale is. Values run from 0 to 100
        // inclusive, so "150" or "-1" is a usage error.
        request.options.maxLeaversPercent = QLocale::c().toDouble(*maxLeavers, &ok);
        if (!ok || request.options.maxLeaversPercent < 0 || request.options.maxLeaversPercent > 100)
            return kExitUsage;
    }
    // Absent parts become empty strings.
    request.source = {csv.value_or(QString()), odbc.value_or(QString()), sql.value_or(QString())};
    request.photoFolder = photoDir.value_or(QString());
    request.options.keyColumn = *key;
    return runFeed(session, request);
}

} // namespace

void registerHrSyncCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("hr-sync")},
                  QStringLiteral("(--csv FILE | --odbc DSN --sql TEXT) --key COLUMN --map COLUMN=CAPTION [--map ...] [--leavers date|class|none] "
                                 "[--max-leavers PERCENT] [--dry-run] [--photo-dir DIR] | --last"),
                  hrSync});
}

} // namespace qorid::cli
