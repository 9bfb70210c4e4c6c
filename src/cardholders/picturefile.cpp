/*
 * Checks, stores and loads card-holder pictures. checkPictureBytes decodes the bytes and accepts
 * only JPEG, PNG and bitmap, and readPictureFile applies that check to a file's contents.
 * storePictureFile writes a new numbered bitmap file, and loadStoredPicture reads back either
 * stored form.
 */
#include "cardholders/picturefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace qorid {

Result<PictureBytes> checkPictureBytes(const QByteArray &data, const QString &origin)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    // The format is detected from the content and the whole image is decoded, so a known header
    // over broken data is still refused.
    const bool known = format == "jpeg" || format == "jpg" || format == "png" || format == "bmp";
    if (!known || reader.read().isNull())
        return makeError(QStringLiteral("%1 is not a picture: only JPEG, PNG and bitmap pictures can be stored").arg(origin));
    // Both jpg and jpeg come back as jpeg.
    return PictureBytes{data, format == "jpg" ? QByteArray("jpeg") : format};
}

Result<PictureBytes> readPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return checkPictureBytes(file.readAll(), path);
}

Result<QString> storePictureFile(const QString &globalSystemDirectory, const QString &staffNumber, const QImage &picture)
{
    // A separator or a dot name would place the file outside the staff number's own folder.
    if (staffNumber.isEmpty() || staffNumber.contains(QLatin1Char('/')) || staffNumber.contains(QLatin1Char('\\'))
        || staffNumber == QLatin1String("..") || staffNumber == QLatin1String("."))
        return makeError(QStringLiteral("The staff number %1 cannot name a picture folder").arg(staffNumber));
    const QString folder = globalSystemDirectory + QStringLiteral("qorid/") + staffNumber + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
    int n = 0;
    // With 0.bmp and 1.bmp present, the new file is 2.bmp, so earlier pictures are kept.
    while (QFileInfo::exists(folder + QString::number(n) + QStringLiteral(".bmp")))
        ++n;
    const QString path = folder + QString::number(n) + QStringLiteral(".bmp");
    QSaveFile file(path);
    // The picture is written as BMP whatever it was read from, and QSaveFile leaves no
    // half-written file when a step fails.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "BMP") || !file.commit())
        return makeError(QStringLiteral("Cannot write the picture %1: %2").arg(path, file.errorString()));
    return path;
}

QImage loadStoredPicture(const QByteArray &stored, bool valueIsFileName)
{
    if (valueIsFileName)
        return QImage(QString::fromUtf8(stored).trimmed());
    return QImage::fromData(stored);
}

} // namespace qorid
