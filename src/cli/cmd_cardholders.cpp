// Card-holder commands: storing a photograph.

#include "cardholders/cardholderdata.h"
#include "cardholders/picturefile.h"
#include "cli/cli.h"
#include "cli/opensite.h"

namespace qorid::cli {

namespace {

int photoAdd(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto file = args.option(QStringLiteral("file"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !staff || !file)
        return kExitUsage;
    // The picture is checked before anything is opened or written.
    const auto picture = readPictureFile(*file);
    if (!picture)
        return session.fail(picture.error());
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    CardHolderData cardHolders(*site->context);
    const auto stored = cardHolders.storePhotograph(*staff, *picture);
    if (!stored)
        return session.fail(stored.error());
    return kExitOk;
}

} // namespace

void registerCardHolderCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("photo"), QStringLiteral("add")}, QStringLiteral("--staff S --file PICTURE"), photoAdd});
}

} // namespace qorid::cli
