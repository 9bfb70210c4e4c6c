// The users of this program: a (first) password set with the central
// database's own credentials, without a log-in to the program.

#include "cli/cli.h"
#include "frame/connections.h"
#include "frame/usermaintenance.h"

namespace qorid::cli {

namespace {

int userSetPassword(Session &session, Arguments &args)
{
    const auto user = args.option(QStringLiteral("user"));
    const auto passwordFile = args.option(QStringLiteral("password-file"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !user || !passwordFile)
        return kExitUsage;
    const auto password = readFirstLine(*passwordFile);
    if (!password)
        return session.fail(password.error());
    Database central(connectionName(ConnectionId::CentralGlobalID));
    if (Status opened = central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, session.settings())); !opened)
        return session.fail(QStringLiteral("The users database cannot be opened: %1").arg(opened.error()));
    if (Status set = setPasswordWithDatabaseAccess(central, *user, *password); !set)
        return session.fail(set.error());
    return kExitOk;
}

} // namespace

void registerUserCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("user"), QStringLiteral("set-password")}, QStringLiteral("--user CODE --password-file FILE"), userSetPassword});
}

} // namespace qorid::cli
