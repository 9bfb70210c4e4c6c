/*
 * Runs the three capture commands as modal dialogs for one staff number, and each returns false at
 * once for an empty staff number. The photo command builds the camera source and an optional face
 * framer, then runs the capture window. It then stores the snapshot's crop and deletes the
 * snapshot file. The image chooser reuses the photo command for its add-image action.
 */
#include "capture/ui/capturecommands.h"

#include "capture/camerasource.h"
#include "capture/photocapture.h"
#include "capture/ui/capturewindow.h"
#include "capture/ui/imagechooser.h"
#include "capture/ui/signaturewindow.h"
#include "frame/appcontext.h"
#include "frame/ui/waitcursor.h"

#include <optional>

namespace qorid {

bool runGetPhoto(AppContext &context, QWidget *parent, const QString &staffNumber, QSize photoFrame)
{
    if (staffNumber.isEmpty())
        return false;
    // The camera and framer are declared before the window, which holds the framer by pointer and
    // stops the camera when destroyed, so both outlive it.
    CameraFrameSource camera;
    std::optional<FaceFramer> framer;
    QString unavailable;
    if (auto finder = FaceFinder::open(); finder)
        framer.emplace(std::move(finder).value());
    else
        unavailable = QStringLiteral("Automatic framing is not available: ") + finder.error();

    CaptureWindow window(context, camera, photoFrame, parent);
    window.setFaceFramer(framer ? &*framer : nullptr, unavailable);
    if (window.exec() != QDialog::Accepted)
        return false;

    CardHolderData data(context);
    WaitCursor wait;
    const auto stored = storeSnapshot(data, staffNumber, window.snapshotFileName(), window.cropRect());
    if (!stored) {
        context.notifier().inform(stored.error());
        return false;
    }
    // A snapshot left behind does not undo the stored photograph: it is told, and the result stays
    // true.
    if (const Status discarded = discardSnapshot(window.snapshotFileName()); !discarded)
        context.notifier().inform(QStringLiteral("The photograph is stored. ") + discarded.error());
    return true;
}

bool runSelectEmployeeImage(AppContext &context, QWidget *parent, const QString &staffNumber, QSize photoFrame)
{
    if (staffNumber.isEmpty())
        return false;
    CardHolderData data(context);
    ImageChooser chooser(context, data, staffNumber, photoFrame, parent);
    chooser.setAddImageCommand([&context, &chooser, staffNumber, photoFrame] { return runGetPhoto(context, &chooser, staffNumber, photoFrame); });
    return chooser.exec() == QDialog::Accepted;
}

bool runSignature(AppContext &context, QWidget *parent, const QString &staffNumber)
{
    if (staffNumber.isEmpty())
        return false;
    CardHolderData data(context);
    SignatureWindow window(context, data, staffNumber, parent);
    return window.exec() == QDialog::Accepted;
}

} // namespace qorid
