// The access compilation for scripts: a nightly "Update" without the console.

#include "access/accesscompiler.h"
#include "cli/cli.h"
#include "cli/opensite.h"

namespace qorid::cli {

namespace {

int compile(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());

    AccessCompiler compiler(site->context->global().connection(ConnectionId::GlobalProd));
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compile(progress);
    if (!outcome.done())
        return session.fail(outcome.error);
    session.out << "CLKEMP " << outcome.counts.clkEmpRows << '\n' << "ACCCTL " << outcome.counts.accCtlRows << '\n';
    session.out.flush();
    return kExitOk;
}

} // namespace

void registerAccessCommands(CommandRegistry &registry) { registry.add({{QStringLiteral("compile")}, QString(), compile}); }

} // namespace qorid::cli
