/*
 * Turns a card-holder's stored photographs and signatures into images and picks the picture a card
 * should show. The free functions read the picture rows: either one card-holder's rows from a
 * named table, or the photographs of many staff numbers in one query. The free functions then pick
 * the current row with currentPictureOf. CardHolderPictures then decodes the chosen row's bytes.
 * On the MSSQL driver, those bytes name a photograph file under the global system directory, and
 * the file is loaded from there. On other drivers the bytes are decoded directly, and a thumbnail
 * can be decoded straight at a reduced size.
 */
#include "design/cardholderpictures.h"

#include "platform/db/database.h"
#include "platform/pathutil.h"
#include "platform/textflag.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace qorid {

namespace {

// Rejects empty names, "." and "..", and any name holding a forward or back slash, so the name
// cannot climb out of or reach past one folder level.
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

// Decodes `reader`'s picture scaled to fit `size`, keeping its proportions.
QImage scaledPicture(QImageReader &reader, const QSize &size)
{
    // Example: a 1600×1200 picture fitted to 200×200 asks the reader for 200×150. A picture
    // already within the size is left at its own size and is not enlarged.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    // A format that ignores setScaledSize still decodes at full size; this second step scales the
    // result down smoothly.
    if (!picture.isNull() && (picture.width() > size.width() || picture.height() > size.height()))
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace

Result<std::vector<StoredPicture>> storedPicturesOf(const Database &cardHolders, const QString &table, const QString &currentColumn,
                                                    const QString &staffNumber)
{
    // Rows come newest first by key. The staff number is bound as a parameter, and the currently
    // marked row is identified by the column the caller names.
    auto rows = cardHolders.query(SqlQuery(QStringLiteral("select * from %1 where StaffNo = ? order by ikey desc").arg(table), {staffNumber}));
    if (!rows)
        return makeError(rows.error());
    std::vector<StoredPicture> pictures;
    while (rows->next()) {
        StoredPicture picture;
        picture.key = rows->value(QStringLiteral("IKey")).toLongLong();
        picture.bytes = rows->value(QStringLiteral("GImage")).toByteArray();
        picture.current = readFlagWord(rows->value(currentColumn));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Example: keys 3 (current), 5 and 7 give 3. With no row marked current they give 7, and an empty
// list gives nullptr.
const StoredPicture *currentPictureOf(const std::vector<StoredPicture> &rows)
{
    const StoredPicture *current = nullptr;
    const StoredPicture *newest = nullptr;
    for (const StoredPicture &row : rows) {
        if (row.current && (!current || row.key > current->key))
            current = &row;
        if (!newest || row.key > newest->key)
            newest = &row;
    }
    return current ? current : newest;
}

Result<QHash<QString, StoredPicture>> currentPhotographsOf(const Database &cardHolders, const QStringList &staffNumbers)
{
    QHash<QString, StoredPicture> current;
    // An empty list returns an empty map without running a query, since "in ()" with no
    // placeholders could not be run.
    if (staffNumbers.isEmpty())
        return current;
    QStringList marks;
    QVariantList bindings;
    for (const QString &staff : staffNumbers) {
        marks << QStringLiteral("?");
        bindings << staff;
    }
    auto rows = cardHolders.query(SqlQuery(
        QStringLiteral("select StaffNo, IKey, GImage, Stretch from images where StaffNo in (%1)").arg(marks.join(QLatin1Char(','))), bindings));
    if (!rows)
        return makeError(rows.error());
    QHash<QString, std::vector<StoredPicture>> all;
    while (rows->next()) {
        StoredPicture picture;
        // The columns are read by their position in the select list: 0 StaffNo, 1 IKey, 2 GImage,
        // 3 Stretch, where Stretch is the current flag.
        picture.key = rows->value(1).toLongLong();
        picture.bytes = rows->value(2).toByteArray();
        picture.current = readFlagWord(rows->value(3));
        all[rows->value(0).toString()].push_back(std::move(picture));
    }
    // Staff numbers with no rows never appear in `all`, so they are simply absent from the result.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (const StoredPicture *chosen = currentPictureOf(it.value()))
            current.insert(it.key(), *chosen);
    }
    return current;
}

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

// On MSSQL the full file is decoded and then scaled to `size`, which also enlarges a smaller
// picture. The byte path only ever shrinks.
Result<QImage> CardHolderPictures::photographThumbnail(const QByteArray &stored, const QString &staffNumber, const QSize &size) const
{
    if (m_driver == BackendKind::MsSql) {
        auto picture = photographFile(stored, staffNumber);
        if (!picture)
            return picture;
        return picture->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QBuffer buffer;
    buffer.setData(stored);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage picture = scaledPicture(reader, size);
    if (picture.isNull())
        return makeError(QStringLiteral("The photograph of card-holder %1 is not a picture").arg(staffNumber));
    return picture;
}

Result<QImage> CardHolderPictures::photographFile(const QByteArray &stored, const QString &staffNumber) const
{
    // The stored text is decoded as UTF-8, trimmed, and its backslashes turned into slashes; then
    // only the last component is kept. Example: "C:\pics\42.jpg" becomes "42.jpg".
    const QString fileName = QFileInfo(QString::fromUtf8(stored).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString path = withTrailingSeparator(m_globalSystemDirectory) + QStringLiteral("qorid/") + staffNumber + QLatin1Char('/') + fileName;
    const QString resolved = resolveCaseInsensitive(path);
    // The staff number and file name are checked after the path is built, so an unusable name gets
    // the same "does not exist" error as a missing file.
    if (!isPlainFileName(staffNumber) || !isPlainFileName(fileName) || !QFileInfo(resolved).isFile())
        return makeError(QStringLiteral("The photograph file %1 does not exist").arg(path));
    QImage picture(resolved);
    if (picture.isNull())
        return makeError(QStringLiteral("The photograph file %1 is not a picture").arg(resolved));
    return picture;
}

} // namespace qorid
