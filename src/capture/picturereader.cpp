/*
 * Decodes JPEG, PNG and bitmap pictures from files or bytes through one bounded reader. The format
 * and size are read first, and unrecognised or oversized input is refused before decoding. Large
 * pictures are decoded directly at a reduced size.
 */
#include "capture/picturereader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace qorid {

namespace {

QString notAPicture(const QString &origin)
{
    return QStringLiteral("%1 is not a picture: only JPEG, PNG and bitmap pictures can be used").arg(origin);
}

Result<QImage> readBounded(QIODevice &device, const QString &origin, int longestSide)
{
    QImageReader reader(&device);
    const QByteArray format = reader.format().toLower();
    // The format comes from the content, not from the file name.
    if (format != "jpeg" && format != "jpg" && format != "png" && format != "bmp")
        return makeError(notAPicture(origin));
    // The size is read without decoding; an empty size means the data holds no readable picture.
    const QSize size = reader.size();
    if (size.isEmpty())
        return makeError(notAPicture(origin));
    // The product is taken in 64 bits, so a 50000 × 50000 header cannot overflow int.
    if (qint64(size.width()) * size.height() > kMostPicturePixels)
        return makeError(QStringLiteral("%1 is too large (%2 × %3 pixels); pictures of up to %4 megapixels can be used")
                             .arg(origin)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(kMostPicturePixels / 1'000'000));
    // The allocation limit counts megabytes of the decoded picture; the
    // pixel limit above is what bounds it, this only lets it through.
    reader.setAllocationLimit(int(kMostPicturePixels * 4 / (1024 * 1024)) + 1);
    reader.setAutoTransform(true);
    const int longest = std::max(size.width(), size.height());
    // With the default limit of 2048, a 4000 × 3000 picture is decoded at 2048 × 1536.
    if (longest > longestSide)
        reader.setScaledSize(size.scaled(QSize(longestSide, longestSide), Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull())
        return makeError(QStringLiteral("%1 cannot be read: %2").arg(origin, reader.errorString()));
    return picture;
}

} // namespace

Result<QImage> readBoundedPicture(const QString &path, int longestSide)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return readBounded(file, path, longestSide);
}

Result<QImage> decodeBoundedPicture(const QByteArray &bytes, const QString &origin, int longestSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The buffer is opened read-only before the shared reader takes it, as the file is above.
    buffer.open(QIODevice::ReadOnly);
    return readBounded(buffer, origin, longestSide);
}

} // namespace qorid
