// Group commands: the card-holder groups and their members.

#include "cardholders/groupservice.h"
#include "cli/cli.h"
#include "frame/connections.h"

namespace qorid::cli {

namespace {

// Reading needs no log-in: only the current card-holder database is opened.
Status openCardHolders(const Session &session, Database &cardHolders)
{
    // The card-holder database is located through currentDatabaseLocation in the session settings,
    // without going through openSite.
    const Settings settings = session.settings();
    return cardHolders.open(buildConnectionSpec(ConnectionId::EmployeeID, settings, settings.currentDatabaseLocation()));
}

int groupList(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    // Takes no positional arguments.
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    Database cardHolders(connectionName(ConnectionId::EmployeeID));
    if (Status opened = openCardHolders(session, cardHolders); !opened)
        return session.fail(opened.error());
    // Each group name is printed on its own line.
    const auto names = readGroupNames(cardHolders);
    if (!names)
        return session.fail(names.error());
    for (const QString &name : *names)
        session.out << name << '\n';
    session.out.flush();
    return kExitOk;
}

int groupMembers(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    // Exactly one positional argument is accepted: the group name.
    if (!rest || rest->size() != 1)
        return kExitUsage;
    const QString group = rest->front();
    Database cardHolders(connectionName(ConnectionId::EmployeeID));
    if (Status opened = openCardHolders(session, cardHolders); !opened)
        return session.fail(opened.error());
    // The outer result carries database errors. The inner optional is empty when no group has that
    // name.
    const auto found = findGroupName(cardHolders, group);
    if (!found)
        return session.fail(found.error());
    if (!*found)
        return session.fail(QStringLiteral("There is no group %1").arg(group));
    // Members are read by the name that was found, not by the text typed.
    const auto members = readGroupMembers(cardHolders, **found);
    if (!members)
        return session.fail(members.error());
    for (const CardHolderEntry &member : *members)
        session.out << member.staffNumber << '\n';
    session.out.flush();
    return kExitOk;
}

} // namespace

void registerGroupCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("group"), QStringLiteral("list")}, QString(), groupList});
    // "group list" takes no arguments and "group members" takes the group name.
    registry.add({{QStringLiteral("group"), QStringLiteral("members")}, QStringLiteral("NAME"), groupMembers});
}

} // namespace qorid::cli
