// "access explain": what each card of a card-holder opens, computed from the
// access configuration as the compilation computes it, for scripts and the
// help desk.

#include "access/accessexplain.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/userrights.h"

namespace qorid::cli {

namespace {

// The right to view card-holders is checked after log-in; the explanation is then read from the
// GlobalProd connection.
int explain(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !staff || staff->isEmpty())
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    if (Status allowed = mayViewCardHolders(*site->context); !allowed)
        return session.fail(allowed.error());

    const AccessExplainer explainer(site->context->global().connection(ConnectionId::GlobalProd));
    const auto cards = explainer.explainStaff(*staff);
    if (!cards)
        return session.fail(cards.error());
    // inStep starts true and turns false as soon as any card is not compiled in step; with no
    // cards it stays true.
    bool inStep = true;
    for (const CardAccess &card : *cards) {
        inStep = inStep && card.compiledInStep;
        for (const ExplainedWindow &window : card.windows) {
            // Each window becomes one tab-separated line: card number, unit, rights, day, start
            // and end. A card with no windows prints nothing.
            session.out << QStringList{card.cardNumber, QString::number(window.unit), window.rights, window.day, window.start, window.end}.join(
                QLatin1Char('\t'))
                        << '\n';
        }
    }
    session.out.flush();
    // None of the notes on stderr change the exit code, which is 0 whenever the explanation could
    // be read.
    if (cards->empty())
        session.err << "No card belongs to the staff number " << *staff << '\n';
    if (!inStep)
        session.err << "Update needed: the compiled access tables are older than the access configuration\n";
    session.err.flush();
    return kExitOk;
}

} // namespace

void registerExplainCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("access"), QStringLiteral("explain")}, QStringLiteral("--staff S"), explain});
}

} // namespace qorid::cli
