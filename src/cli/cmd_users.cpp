// The users of this program: a (first) password set with the central
// database's own credentials, without a log-in to the program; users added
// and given roles, and the roles, by a user who may manage users.

#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/connections.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"

namespace qorid::cli {

namespace {

// Opens the central database straight from the settings with their stored credentials, without
// logging in to the program, so it works even before any program user exists.
int userSetPassword(Session &session, Arguments &args)
{
    const auto user = args.option(QStringLiteral("user"));
    const auto passwordFile = args.option(QStringLiteral("password-file"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !user || !passwordFile)
        return kExitUsage;
    // The password comes from the first line of a file rather than the command line.
    const auto password = readFirstLine(*passwordFile);
    if (!password)
        return session.fail(password.error());
    // The connection is opened under the name of the central connection.
    Database central(connectionName(ConnectionId::CentralGlobalID));
    if (Status opened = central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, session.settings())); !opened)
        return session.fail(QStringLiteral("The users database cannot be opened: %1").arg(opened.error()));
    // Any refusal from the database is passed on as the command's error.
    if (Status set = setPasswordWithDatabaseAccess(central, *user, *password); !set)
        return session.fail(set.error());
    return kExitOk;
}

// The central connection is taken from the global part of an already opened site.
const Database &centralOf(const OpenedSite &site) { return site.context->global().connection(ConnectionId::CentralGlobalID); }

// Logs in and checks the right to manage users (a refusal is audited).
Result<OpenedSite> openSiteToManageUsers(const Session &session)
{
    // A failed log-in is returned unchanged.
    auto site = openSite(session);
    if (!site)
        return site;
    // Only the error text of the refusal is kept, so every caller reports it the same way.
    if (Status allowed = mayManageUsers(*site->context); !allowed)
        return makeError(allowed.error());
    return site;
}

int userAdd(Session &session, Arguments &args)
{
    const auto user = args.option(QStringLiteral("user"));
    const auto passwordFile = args.option(QStringLiteral("password-file"));
    const auto role = args.option(QStringLiteral("role"));
    const bool administrator = args.flag(QStringLiteral("admin"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !user || !passwordFile)
        return kExitUsage;
    const auto password = readFirstLine(*passwordFile);
    if (!password)
        return session.fail(password.error());
    // The password is read before log-in, so a missing file fails without touching the site.
    const auto site = openSiteToManageUsers(session);
    if (!site)
        return session.fail(site.error());
    UserRecord record;
    record.code = *user;
    record.administrator = administrator;
    // Without --role the user is added with an empty role. --admin alone decides the administrator
    // mark.
    record.role = role.value_or(QString());
    // The maintenance object gets the central connection and the logged-in user together.
    UserMaintenance users(centralOf(*site), site->context->user());
    if (Status added = users.addUser(record, *password); !added)
        return session.fail(added.error());
    return kExitOk;
}

int userRole(Session &session, Arguments &args)
{
    const auto user = args.option(QStringLiteral("user"));
    const auto role = args.option(QStringLiteral("role"));
    const auto rest = args.finish();
    // Both the user and the new role are required.
    if (!rest || !rest->isEmpty() || !user || !role)
        return kExitUsage;
    const auto site = openSiteToManageUsers(session);
    if (!site)
        return session.fail(site.error());
    UserMaintenance users(centralOf(*site), site->context->user());
    if (Status set = users.setRole(*user, *role); !set)
        return session.fail(set.error());
    return kExitOk;
}

// Listing roles needs a log-in but not the right to manage users.
int roleList(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const auto roles = readRoles(centralOf(*site));
    if (!roles)
        return session.fail(roles.error());
    // Each role prints as its name, a tab, then its rights text, one role per line.
    for (const Role &role : *roles)
        session.out << role.name << '\t' << role.rightsText() << '\n';
    session.out.flush();
    return kExitOk;
}

int roleAdd(Session &session, Arguments &args)
{
    const auto rightsText = args.option(QStringLiteral("rights"));
    const auto rest = args.finish();
    // Exactly one positional word, the role name, plus --rights.
    if (!rest || rest->size() != 1 || !rightsText)
        return kExitUsage;
    // The rights are checked before anything is opened.
    const auto rights = parseRights(*rightsText);
    if (!rights)
        return session.fail(rights.error());
    const auto site = openSiteToManageUsers(session);
    if (!site)
        return session.fail(site.error());
    // The parsed rights are stored under the name given.
    if (Status added = addRole(centralOf(*site), rest->front(), *rights); !added)
        return session.fail(added.error());
    return kExitOk;
}

} // namespace

void registerUserCommands(CommandRegistry &registry)
{
    // Only set-password works without --user. Every other command here logs in through openSite.
    registry.add({{QStringLiteral("user"), QStringLiteral("set-password")}, QStringLiteral("--user CODE --password-file FILE"), userSetPassword});
    registry.add(
        {{QStringLiteral("user"), QStringLiteral("add")}, QStringLiteral("--user CODE --password-file FILE [--role ROLE] [--admin]"), userAdd});
    registry.add({{QStringLiteral("user"), QStringLiteral("role")}, QStringLiteral("--user CODE --role ROLE"), userRole});
    registry.add({{QStringLiteral("role"), QStringLiteral("list")}, QString(), roleList});
    registry.add({{QStringLiteral("role"), QStringLiteral("add")}, QStringLiteral("NAME --rights RIGHT,RIGHT,..."), roleAdd});
}

} // namespace qorid::cli
