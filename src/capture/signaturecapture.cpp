/*
 * Names and stores the signature files: a free temporary name for the pad's bitmap, the background
 * picture path and its replacement, and storing a pad bitmap as the current signature.
 */
#include "capture/signaturecapture.h"

#include "capture/picturereader.h"
#include "design/templatepictures.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qorid {

QString nextSignatureFile(const QString &folder)
{
    // The folder is joined as given, so it must end with a separator.
    const QString first = folder + QStringLiteral("tempSig.bmp");
    if (!QFileInfo::exists(first))
        return first;
    // Counts up with no limit until a name is free.
    for (int n = 0;; ++n) {
        const QString name = folder + QStringLiteral("tempSig%1.bmp").arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

QString signatureBackgroundFile(const Settings &settings) { return settings.globalSystemDirectory() + QStringLiteral("qorIDSig.bmp"); }

Status replaceSignatureBackground(const Settings &settings, const QString &chosen)
{
    const auto picture = readBoundedPicture(chosen);
    if (!picture)
        return makeError(picture.error());
    const QString target = signatureBackgroundFile(settings);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bitmapBytes(*picture)) < 0 || !file.commit())
        return makeError(QStringLiteral("The background %1 cannot be written: %2").arg(target, file.errorString()));
    return Status::success();
}

Result<qint64> storeSignatureFile(CardHolderData &data, const QString &staffNumber, const QString &bitmapFile)
{
    QFile file(bitmapFile);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("The signature %1 cannot be read: %2").arg(bitmapFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    // The bytes are decoded only to check that they are a bitmap; the stored signature is the
    // file's bytes unchanged.
    const QImage signature = QImage::fromData(bytes, "BMP");
    if (signature.isNull())
        return makeError(QStringLiteral("The signature %1 is not a bitmap").arg(bitmapFile));
    return data.storeSignature(staffNumber, PictureBytes{bytes, "bmp"});
}

} // namespace qorid
