#include "design/cardholderpictures.h"

#include "platform/pathutil.h"

#include <QFileInfo>

namespace qorid {

namespace {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

Result<QImage> storedBytes(const QByteArray &stored, const QString &what, const QString &staffNumber)
{
    QImage picture = QImage::fromData(stored);
    if (picture.isNull())
        return makeError(QStringLiteral("The %1 of card-holder %2 is not a picture").arg(what, staffNumber));
    return picture;
}

} // namespace

CardHolderPictures::CardHolderPictures(BackendKind cardHolderDriver, QString globalSystemDirectory)
    : m_driver(cardHolderDriver), m_globalSystemDirectory(std::move(globalSystemDirectory))
{
}

Result<QImage> CardHolderPictures::photograph(const QByteArray &stored, const QString &staffNumber) const
{
    if (m_driver == BackendKind::MsSql)
        return photographFile(stored, staffNumber);
    return storedBytes(stored, QStringLiteral("photograph"), staffNumber);
}

Result<QImage> CardHolderPictures::signature(const QByteArray &stored, const QString &staffNumber) const
{
    return storedBytes(stored, QStringLiteral("signature"), staffNumber);
}

Result<QImage> CardHolderPictures::photographFile(const QByteArray &stored, const QString &staffNumber) const
{
    const QString fileName = QFileInfo(QString::fromUtf8(stored).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString path = withTrailingSeparator(m_globalSystemDirectory) + QStringLiteral("qorid/") + staffNumber + QLatin1Char('/') + fileName;
    const QString resolved = resolveCaseInsensitive(path);
    if (!isPlainFileName(staffNumber) || !isPlainFileName(fileName) || !QFileInfo(resolved).isFile())
        return makeError(QStringLiteral("The photograph file %1 does not exist").arg(path));
    QImage picture(resolved);
    if (picture.isNull())
        return makeError(QStringLiteral("The photograph file %1 is not a picture").arg(resolved));
    return picture;
}

} // namespace qorid
