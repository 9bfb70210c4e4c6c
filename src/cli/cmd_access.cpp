// The access compilation for scripts: a nightly "Update" without the console,
// one card-holder's cards recompiled alone, and access revoked at once.

#include "access/accesscompiler.h"
#include "access/employeeaccess.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/userrights.h"

namespace qorid::cli {

namespace {

// Unlike the whole compilation, nothing goes to standard output here: success is shown only by
// exit code 0, and the right to configure access is checked before the card-holder's cards are
// looked up.
int compileStaff(Session &session, const QString &staffNo)
{
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AccessCompiler compiler(*site->context);
    // The right is checked before a card-holder's cards are even looked up.
    if (Status allowed = mayConfigureAccess(*site->context); !allowed)
        return session.fail(allowed.error());
    const auto cards = compiler.cardNumbersOf(staffNo);
    if (!cards)
        return session.fail(cards.error());
    // An unknown staff number is not a failure: the note goes to stderr and the exit code stays 0,
    // so a script looping over many staff numbers carries on.
    if (cards->isEmpty()) {
        session.err << "No card belongs to the staff number " << staffNo << '\n';
        session.err.flush();
        return kExitOk;
    }
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compileCards(*cards, progress);
    if (!outcome.done())
        return session.fail(outcome.error);
    return kExitOk;
}

// "--staff" given with an empty value is a usage error (exit 2), as is any positional word left
// over; without "--staff" the whole site is compiled.
int compile(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || (staff && staff->isEmpty()))
        return kExitUsage;
    if (staff)
        return compileStaff(session, *staff);
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AccessCompiler compiler(*site->context);
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compile(progress);
    if (!outcome.done())
        return session.fail(outcome.error);
    // The row counts go out as two lines, "CLKEMP n" then "ACCCTL n"; with 120 and 480 rows the
    // output is "CLKEMP 120" and "ACCCTL 480".
    session.out << "CLKEMP " << outcome.counts.clkEmpRows << '\n' << "ACCCTL " << outcome.counts.accCtlRows << '\n';
    session.out.flush();
    return kExitOk;
}

// "--staff" is required and must not be empty here. Each card number that revokeAccess answers is
// printed on its own line; an empty list prints nothing and still exits 0.
int revoke(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !staff || staff->isEmpty())
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const auto revoked = revokeAccess(*site->context, *staff);
    if (!revoked)
        return session.fail(revoked.error());
    for (const QString &card : *revoked)
        session.out << card << '\n';
    session.out.flush();
    return kExitOk;
}

} // namespace

void registerAccessCommands(CommandRegistry &registry)
{
    // "compile" is a one-word command and "access revoke" a two-word one; find() takes the longest
    // match, so the two cannot be confused.
    registry.add({{QStringLiteral("compile")}, QStringLiteral("[--staff S]"), compile});
    registry.add({{QStringLiteral("access"), QStringLiteral("revoke")}, QStringLiteral("--staff S"), revoke});
}

} // namespace qorid::cli
