// Card-holder commands: storing a photograph, framed around the face on
// request.

#include "capture/photocapture.h"
#include "capture/picturereader.h"
#include "cardholders/cardholderdata.h"
#include "cardholders/picturefile.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "design/templatepictures.h"

namespace qorid::cli {

namespace {

// --frame auto: the picture cropped around its face to the proportions of
// the workstation template's photo frame, stored as a bitmap.
int photoAddFramed(Session &session, const QString &staff, const QString &file)
{
    // The picture is read and the face finder opened before the site is, so a bad file or an
    // unavailable finder fails without logging in.
    const auto picture = readBoundedPicture(file);
    if (!picture)
        return session.fail(picture.error());
    auto finder = FaceFinder::open();
    if (!finder)
        return session.fail(finder.error());
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    // The finder is moved into the framer and is not used again after this line.
    const FaceFramer framer(std::move(finder).value());
    const auto framed = frameAutomatically(framer, *picture, workstationPhotoFrame(*site->context));
    // The reason is prefixed with the picture's path, as in "photo.jpg: reason", so that a batch
    // script can tell which file failed.
    if (!framed)
        return session.fail(file + QStringLiteral(": ") + framed.error());
    CardHolderData cardHolders(*site->context);
    // Whatever the input format, the framed result is stored as bitmap bytes tagged "bmp".
    const auto stored = cardHolders.storePhotograph(staff, PictureBytes{bitmapBytes(*framed), "bmp"});
    if (!stored)
        return session.fail(stored.error());
    return kExitOk;
}

int photoAdd(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto file = args.option(QStringLiteral("file"));
    const auto frame = args.option(QStringLiteral("frame"));
    const auto rest = args.finish();
    // "--frame" accepts only the value "auto"; any other value is a usage error, and leaving it
    // out stores the picture unframed.
    if (!rest || !rest->isEmpty() || !staff || !file || (frame && *frame != QLatin1String("auto")))
        return kExitUsage;
    if (frame)
        return photoAddFramed(session, *staff, *file);
    // The picture is checked before anything is opened or written.
    const auto picture = readPictureFile(*file);
    if (!picture)
        return session.fail(picture.error());
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    CardHolderData cardHolders(*site->context);
    // Without framing, the picture is stored in the form readPictureFile returned it.
    const auto stored = cardHolders.storePhotograph(*staff, *picture);
    if (!stored)
        return session.fail(stored.error());
    return kExitOk;
}

} // namespace

void registerCardHolderCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("photo"), QStringLiteral("add")}, QStringLiteral("--staff S --file PICTURE [--frame auto]"), photoAdd});
}

} // namespace qorid::cli
