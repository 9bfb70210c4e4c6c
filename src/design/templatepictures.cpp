/*
 * Loads picture files picked in the template dialogs and converts pictures to and from the value
 * of a template picture column. TemplatePictureStore chooses by the card-holder driver. Under
 * MsSql a picture is saved as a numbered bitmap file in pictureFolder and the column holds the
 * file name. Otherwise the column holds the picture bytes. Failures come back as Result messages
 * and are never silently dropped.
 */
#include "design/templatepictures.h"

#include "platform/pathutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace qorid {

Result<QImage> loadPictureFile(const QString &path)
{
    QImageReader reader(path);
    // Content decides the format, so the file extension plays no part.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    // Checked before reading, so formats Qt could still decode are refused.
    if (format != "bmp" && format != "jpeg" && format != "png")
        return makeError(QStringLiteral("%1 is not a bitmap, JPEG or PNG picture").arg(QDir::toNativeSeparators(path)));
    QImage image = reader.read();
    if (image.isNull())
        return makeError(QStringLiteral("The picture %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), reader.errorString()));
    return image;
}

QByteArray bitmapBytes(const QImage &image)
{
    QImage opaque = image;
    // Drawing over a white RGB32 canvas turns see-through pixels white; images without alpha are
    // only converted.
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(QPoint(0, 0), image);
    } else {
        opaque = image.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    opaque.save(&buffer, "BMP");
    return bytes;
}

TemplatePictureStore::TemplatePictureStore(BackendKind cardHolderDriver, QString globalSystemDirectory)
    : m_driver(cardHolderDriver), m_globalSystemDirectory(std::move(globalSystemDirectory))
{
}

QString TemplatePictureStore::pictureFolder() const { return withTrailingSeparator(m_globalSystemDirectory) + QStringLiteral("qorid/"); }

Result<QVariant> TemplatePictureStore::writeNumberedFile(const QImage &held) const
{
    const QString folder = resolveCaseInsensitive(pictureFolder());
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
    int number = 0;
    // Probes 0.bmp, 1.bmp and so on and takes the first free number: with 0.bmp and 1.bmp present,
    // the picture becomes 2.bmp.
    while (QFileInfo::exists(folder + QString::number(number) + QStringLiteral(".bmp")))
        ++number;
    const QString name = QString::number(number) + QStringLiteral(".bmp");
    if (!held.save(folder + name, "BMP"))
        return makeError(QStringLiteral("Cannot write the picture file %1").arg(folder + name));
    // Only the bare name is returned; readNamedFile resolves it against pictureFolder.
    return QVariant(name);
}

Result<QVariant> TemplatePictureStore::storeLoadedFile(const QString &path, const QImage &held) const
{
    // Under MsSql the file's own bytes are never stored; the held image is saved as a new bitmap
    // file.
    if (m_driver == BackendKind::MsSql)
        return writeNumberedFile(held);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // The format is sniffed from the bytes just read, not from the path's extension.
    const QByteArray format = QImageReader(&buffer).format().toLower();
    // Bitmap and JPEG bytes are kept unchanged; any other format is re-encoded as a bitmap from
    // held.
    if (format == "bmp" || format == "jpeg")
        return QVariant(bytes);
    return QVariant(bitmapBytes(held));
}

Result<QVariant> TemplatePictureStore::storeHeld(const QImage &held) const
{
    if (m_driver == BackendKind::MsSql)
        return writeNumberedFile(held);
    return QVariant(bitmapBytes(held));
}

Result<QImage> TemplatePictureStore::read(const QVariant &columnValue, const QString &what) const
{
    // NULL means no picture under either driver.
    if (columnValue.isNull())
        return QImage();
    if (m_driver == BackendKind::MsSql)
        return readNamedFile(columnValue.toString().trimmed(), what);
    const QByteArray bytes = columnValue.toByteArray();
    // An empty byte array also means no picture, not an error.
    if (bytes.isEmpty())
        return QImage();
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        return makeError(what + QStringLiteral(" is not a picture"));
    return picture;
}

Result<QImage> TemplatePictureStore::readNamedFile(const QString &name, const QString &what) const
{
    if (name.isEmpty())
        return QImage();
    // Names may come in the Windows form, with backslashes; wherever they
    // lead, the file must lie inside the picture folder.
    const QString folder = QDir::cleanPath(pictureFolder());
    // Backslashes become slashes and cleanPath folds "..". With folder "/g/qorid", the name
    // "..\a.bmp" becomes "/g/a.bmp" and fails the prefix test below.
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The trailing slash in the test keeps a sibling path such as "/g/qorid2/x.bmp" from passing.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return makeError(QStringLiteral("%1 names the file %2, which is outside the folder %3").arg(what, name, QDir::toNativeSeparators(folder)));
    const QString resolved = resolveCaseInsensitive(path);
    // A missing file gives a null image, not an error.
    if (!QFileInfo(resolved).isFile())
        return QImage();
    QImage picture(resolved);
    if (picture.isNull())
        return makeError(QStringLiteral("%1, the file %2, is not a picture").arg(what, QDir::toNativeSeparators(resolved)));
    return picture;
}

} // namespace qorid
