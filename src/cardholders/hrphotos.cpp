/*
 * Stores feed photographs only when a file's content has changed since it was last stored.
 * changedPictures finds each staff number's picture in the folder and compares its SHA-256 with
 * the hash file. storeChanged saves each changed picture through CardHolderData, records the new
 * hash only for pictures that were stored, and rewrites the hash file once at the end. The hash
 * file is state shared between runs: a picture whose store failed keeps its old hash and is tried
 * again on the next run.
 */
#include "cardholders/hrphotos.h"

#include "cardholders/cardholderdata.h"
#include "cardholders/picturefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace qorid {

namespace {

using Hashes = QHash<QString, QByteArray>; // staff number -> hex SHA-256

// A missing file gives an empty map, so on the first run every picture found counts as changed.
Result<Hashes> readHashes(const QString &path)
{
    Hashes hashes;
    QFile file(path);
    if (!file.exists())
        return hashes;
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype tab = line.indexOf('\t');
        // Each line is a staff number, a tab and a hex hash; a line with no tab, or one that
        // starts with a tab, is skipped and does not fail the read.
        if (tab > 0)
            hashes.insert(QString::fromUtf8(line.left(tab)), line.mid(tab + 1));
    }
    return hashes;
}

Status writeHashes(const QString &path, const Hashes &hashes)
{
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous hashes
    // in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QStringList staffNumbers = hashes.keys();
    // Sorted, so the same hashes always produce the same file.
    staffNumbers.sort();
    for (const QString &staffNumber : staffNumbers)
        file.write(staffNumber.toUtf8() + '\t' + hashes.value(staffNumber) + '\n');
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

Result<QByteArray> hashOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The whole file is read through the device; the hex form matches what readHashes keeps.
    hash.addData(&file);
    return hash.result().toHex();
}

// A staff number that is also a plain file name: no folder separators, no
// "." or "..".
bool usableAsFileName(const QString &staffNumber)
{
    return !staffNumber.isEmpty() && !staffNumber.contains(QLatin1Char('/')) && !staffNumber.contains(QLatin1Char('\\'))
        && staffNumber != QLatin1String(".") && staffNumber != QLatin1String("..");
}

} // namespace

HrPhotoFolder::HrPhotoFolder(AppContext &context, QString folder)
    : m_context(context), m_folder(std::move(folder)), m_hashFile(context.settings().globalSystemDirectory() + QStringLiteral("hrsync.photos"))
{
}

QString HrPhotoFolder::pictureFileOf(const QString &staffNumber) const
{
    // Names that would leave the folder, or name the folder itself, are rejected, so a feed value
    // such as ../x never becomes a path.
    if (!usableAsFileName(staffNumber))
        return {};
    const QDir folder(m_folder);
    // The extensions are tried in this order and the first file that exists wins.
    for (const char *extension : {".jpg", ".png", ".JPG", ".PNG", ".jpeg", ".JPEG"}) {
        const QString path = folder.filePath(staffNumber + QLatin1String(extension));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

Result<QStringList> HrPhotoFolder::changedPictures(const QStringList &staffNumbers) const
{
    // Checked first, so a missing folder gives one error instead of every staff number quietly
    // having no picture.
    if (!QDir(m_folder).exists())
        return makeError(QStringLiteral("The photograph folder %1 does not exist").arg(m_folder));
    const auto kept = readHashes(m_hashFile);
    if (!kept)
        return makeError(kept.error());
    QStringList changed;
    for (const QString &staffNumber : staffNumbers) {
        const QString path = pictureFileOf(staffNumber);
        // A staff number with no picture, or one that cannot be used as a file name, is not a
        // change.
        if (path.isEmpty())
            continue;
        const auto hash = hashOfFile(path);
        // One unreadable file fails the whole check.
        if (!hash)
            return makeError(hash.error());
        // value() gives an empty array for a staff number it does not know, and that never equals
        // a hex hash, so a first picture counts as changed.
        if (kept->value(staffNumber) != *hash)
            changed << staffNumber;
    }
    return changed;
}

Result<PhotoOutcome> HrPhotoFolder::storeChanged(const QStringList &staffNumbers) const
{
    const auto changed = changedPictures(staffNumbers);
    if (!changed)
        return makeError(changed.error());
    // The hash file is read a second time to get a map to update, because changedPictures does not
    // return it.
    auto hashes = readHashes(m_hashFile);
    if (!hashes)
        return makeError(hashes.error());
    PhotoOutcome outcome;
    CardHolderData data(m_context);
    for (const QString &staffNumber : *changed) {
        const QString path = pictureFileOf(staffNumber);
        const auto picture = readPictureFile(path);
        // Hashed again when storing; if either read fails, the picture is noted and skipped, and
        // its old hash stays so the next run tries it again.
        const auto hash = hashOfFile(path);
        if (!picture || !hash) {
            // If the picture was read, the failure is the hash's; otherwise the picture's error is
            // reported.
            outcome.notes << (picture ? hash.error() : picture.error());
            continue;
        }
        if (const auto stored = data.storePhotograph(staffNumber, *picture); !stored) {
            outcome.notes << QStringLiteral("The photograph of %1 was not stored: %2").arg(staffNumber, stored.error());
            continue;
        }
        // The hash is recorded only after a successful store.
        hashes->insert(staffNumber, *hash);
        ++outcome.stored;
    }
    // Written only when something was stored; a failed write is only a note, since the photographs
    // are saved, and the next run will store them again.
    if (outcome.stored > 0) {
        if (Status written = writeHashes(m_hashFile, *hashes); !written)
            outcome.notes << written.error();
    }
    return outcome;
}

} // namespace qorid
