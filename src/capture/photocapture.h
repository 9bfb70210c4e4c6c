#pragma once
// Storing a captured picture as a card-holder's current photograph: the
// snapshot file the capture window writes, the crop to the Display Area and
// the audited save of the card-holder data module.

#include "capture/faceframer.h"
#include "cardholders/cardholderdata.h"
#include "frame/appcontext.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace qorid {

// "tempscan.bmp" in the local data directory: the snapshot, deleted before
// every capture and overwritten by it.
QString snapshotFilePath(const Settings &settings);

// Deletes any earlier snapshot, then writes `picture` as a bitmap through a
// temporary file, so a reader never sees half a snapshot.
Status writeSnapshot(const QImage &picture, const QString &path);

// Deletes the snapshot: a face has no business staying in the local data
// folder once it is stored. Start-up calls it too, for one a crash left.
// No snapshot is no error.
Status discardSnapshot(const QString &path);

// The size of the photo frame of the workstation's template (Current of
// [template]); the default frame when there is no template or it gives no size.
QSize workstationPhotoFrame(AppContext &context);

// Stores the part `crop` of `picture` as the new current photograph of
// `staffNumber` (a bitmap, or under "MSSQL" a numbered bitmap file).
Result<qint64> storeCroppedPhoto(CardHolderData &data, const QString &staffNumber, const QImage &picture, QRect crop);

// The photo command after the capture window closed with OK: loads the
// snapshot file and stores its part `crop`.
Result<qint64> storeSnapshot(CardHolderData &data, const QString &staffNumber, const QString &snapshotPath, QRect crop);

// qoridctl photo add --frame auto: the picture cropped around its face to
// the proportions of `photoFrame`. No face, and two faces of a similar
// size, are errors: a badge must not show the wrong person.
Result<QImage> frameAutomatically(const FaceFramer &framer, const QImage &picture, QSize photoFrame);

} // namespace qorid
