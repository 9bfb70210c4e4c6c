#include "design/templatepictures.h"

#include "platform/pathutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace qorid {

Result<QImage> loadPictureFile(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "jpeg" && format != "png")
        return makeError(QStringLiteral("%1 is not a bitmap, JPEG or PNG picture").arg(QDir::toNativeSeparators(path)));
    QImage image = reader.read();
    if (image.isNull())
        return makeError(QStringLiteral("The picture %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), reader.errorString()));
    return image;
}

QByteArray bitmapBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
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
    while (QFileInfo::exists(folder + QString::number(number) + QStringLiteral(".bmp")))
        ++number;
    const QString name = QString::number(number) + QStringLiteral(".bmp");
    if (!held.save(folder + name, "BMP"))
        return makeError(QStringLiteral("Cannot write the picture file %1").arg(folder + name));
    return QVariant(name);
}

Result<QVariant> TemplatePictureStore::storeLoadedFile(const QString &path, const QImage &held) const
{
    if (m_driver == BackendKind::MsSql)
        return writeNumberedFile(held);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return QVariant(file.readAll());
}

Result<QVariant> TemplatePictureStore::storeHeld(const QImage &held) const
{
    if (m_driver == BackendKind::MsSql)
        return writeNumberedFile(held);
    return QVariant(bitmapBytes(held));
}

QImage TemplatePictureStore::read(const QVariant &columnValue) const
{
    if (columnValue.isNull())
        return {};
    if (m_driver == BackendKind::MsSql) {
        const QString path = resolveCaseInsensitive(pictureFolder() + columnValue.toString());
        return QFileInfo(path).isFile() ? QImage(path) : QImage();
    }
    return QImage::fromData(columnValue.toByteArray());
}

} // namespace qorid
