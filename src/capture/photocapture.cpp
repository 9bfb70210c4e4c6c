/*
 * Moves a captured picture into card-holder data. The capture window writes the snapshot bitmap,
 * the photo command reads it back and stores the cropped part, and the snapshot is deleted
 * afterwards. The photo frame size comes from the workstation's template row, and automatic
 * framing turns a face search into a crop.
 */
#include "capture/photocapture.h"

#include "capture/displayarea.h"
#include "capture/picturereader.h"
#include "cardholders/workstationtemplate.h"
#include "design/composer.h"
#include "design/templatepictures.h"
#include "design/templatetables.h"

#include <QFile>
#include <QSaveFile>

namespace qorid {

QString snapshotFilePath(const Settings &settings) { return settings.localDataDirectory() + QStringLiteral("tempscan.bmp"); }

Status writeSnapshot(const QImage &picture, const QString &path)
{
    // The old snapshot goes before the picture is checked, so even a failed capture leaves no
    // earlier face behind.
    if (QFile::exists(path) && !QFile::remove(path))
        return makeError(QStringLiteral("The earlier snapshot %1 cannot be deleted").arg(path));
    if (picture.isNull())
        return makeError(QStringLiteral("There is no picture to save as the snapshot"));
    QSaveFile file(path);
    // QSaveFile replaces the path only on commit, so a failed step leaves no partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bitmapBytes(picture)) < 0 || !file.commit())
        return makeError(QStringLiteral("The snapshot %1 cannot be written: %2").arg(path, file.errorString()));
    return Status::success();
}

Status discardSnapshot(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return makeError(QStringLiteral("The snapshot %1 cannot be deleted").arg(path));
    return Status::success();
}

QSize workstationPhotoFrame(AppContext &context)
{
    const TemplateStore store(context);
    const auto name = workstationTemplate(store, context.settings());
    // A failed lookup and a missing template both fall back to the default frame.
    if (!name || !name->has_value())
        return kDefaultPhotoFrame;
    const auto row = store.templateRow(**name);
    if (!row)
        return kDefaultPhotoFrame;
    const QSize frame(row->integer(tid::IEMPWIDTH), row->integer(tid::IEMPHEIGHT));
    // A zero or negative width or height in the row also gives the default.
    return frame.width() > 0 && frame.height() > 0 ? frame : kDefaultPhotoFrame;
}

Result<qint64> storeCroppedPhoto(CardHolderData &data, const QString &staffNumber, const QImage &picture, QRect crop)
{
    const QImage photo = cropPicture(picture, crop);
    if (photo.isNull())
        return makeError(QStringLiteral("The Display Area covers no part of the picture"));
    return data.storePhotograph(staffNumber, PictureBytes{bitmapBytes(photo), "bmp"});
}

Result<qint64> storeSnapshot(CardHolderData &data, const QString &staffNumber, const QString &snapshotPath, QRect crop)
{
    const auto picture = readBoundedPicture(snapshotPath);
    if (!picture)
        return makeError(picture.error());
    return storeCroppedPhoto(data, staffNumber, *picture, crop);
}

Result<QImage> frameAutomatically(const FaceFramer &framer, const QImage &picture, QSize photoFrame)
{
    const Framing framing = framer.frame(picture, photoFrame);
    // A missing crop is checked first, so a picture without a face reports that, never the
    // ambiguity.
    if (!framing.crop)
        return makeError(kNoFaceFound);
    if (framing.ambiguous)
        return makeError(kSeveralFaces);
    return cropPicture(picture, *framing.crop);
}

} // namespace qorid
