/*
 * Builds backup file paths under the configured fingerprint folder, writes and reads template
 * files, parses backup file names and runs a backup of the whole grid. backupFilePath checks the
 * unit ID and finger before any path is formed. writeTemplateBackup then creates the day folder,
 * moves an earlier file aside through keepEarlierFile and writes through QSaveFile.
 * backupStaffTemplates calls writeTemplateBackup row by row, reports through UnitProgress, and
 * staffBackupMessage sums up the StaffBackup it returns.
 */
#include "biometrics/fpmanager/templatebackup.h"

#include "biometrics/fpmanager/fpsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qorid::fpmanager {

namespace {

QString dayFolder(const QString &root, const QDate &day)
{
    // Only month and day name the folder, so the same date in different years shares one; the root
    // is joined without a separator and is expected to end with one.
    return root + QStringLiteral("fp/") + day.toString(QStringLiteral("MM")) + QLatin1Char('/') + day.toString(QStringLiteral("dd"))
        + QLatin1Char('/');
}

// Unit IDs come from the database and from units: only digits may become
// part of a file name.
bool isUnitIdText(const QString &unitId)
{
    if (unitId.isEmpty() || unitId.size() > 4)
        return false;
    for (const QChar c : unitId) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Unit ID "0042" with finger 1 gives "42_1"; "0000" with finger 0 gives "_0".
QString stem(const QString &unitId, int finger) { return unitIdWithoutZeros(unitId) + QLatin1Char('_') + QString::number(finger); }

// Moves an existing backup of the day out of the way, into backup/.
Status keepEarlierFile(const QString &path, const QString &folder, const QString &name)
{
    if (!QFileInfo::exists(path))
        return Status::success();
    const QString keep = folder + QStringLiteral("backup/");
    if (!QDir().mkpath(keep))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(keep));
    // Takes the first unused k, so earlier kept copies stay; with 42_1_1.anv present, the file
    // becomes 42_1_2.anv.
    for (int k = 1;; ++k) {
        const QString target = keep + name + QLatin1Char('_') + QString::number(k) + QStringLiteral(".anv");
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::rename(path, target))
            return makeError(QStringLiteral("Cannot move %1 to %2").arg(path, target));
        return Status::success();
    }
}

} // namespace

QString unitIdWithoutZeros(const QString &unitId)
{
    qsizetype first = 0;
    // Only leading zeros go; an all-zero ID yields an empty string.
    while (first < unitId.size() && unitId.at(first) == u'0')
        ++first;
    return unitId.mid(first);
}

Result<QString> backupFilePath(const Settings &settings, const QString &unitId, int finger, const QDate &day)
{
    // Only one to four digits and finger 0 or 1 ever reach the file system; the echoed ID is cut
    // to 20 characters to keep the message short.
    if (!isUnitIdText(unitId) || finger < 0 || finger > 1)
        return makeError(QStringLiteral("No backup file for unit ID %1, finger %2").arg(unitId.left(20)).arg(finger));
    const auto root = fingerprintFolder(settings);
    if (!root)
        return makeError(root.error());
    return dayFolder(*root, day) + stem(unitId, finger) + QStringLiteral(".anv");
}

Status writeTemplateBackup(const Settings &settings, const QString &unitId, int finger, const QByteArray &templateBytes, const QDate &day)
{
    const auto path = backupFilePath(settings, unitId, finger, day);
    if (!path)
        return makeError(path.error());
    // The folder is taken from the finished path, so it is exactly the one backupFilePath chose.
    const QString folder = QFileInfo(*path).path() + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // Moving the old file first leaves the day's latest backup under the plain name.
    if (Status kept = keepEarlierFile(*path, folder, stem(unitId, finger)); !kept)
        return kept;
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; a short write
    // counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(templateBytes) != templateBytes.size() || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(*path, file.errorString()));
    return Status::success();
}

BackupFileName parseBackupFileName(const QString &path)
{
    BackupFileName parsed;
    const QString name = QFileInfo(path).fileName();
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // The dot is looked for after the underscore, so "42_1.anv" gives ID "42" and finger "1";
    // "42.anv" has no underscore and is refused.
    const qsizetype dot = underscore < 0 ? -1 : name.indexOf(QLatin1Char('.'), underscore + 1);
    if (underscore < 0 || dot < 0) {
        parsed.problem = kIncorrectFormatMessage;
        return parsed;
    }
    // The ID part is padded but not checked for digits: "42" becomes "0042", and an empty part
    // becomes "0000".
    parsed.unitId = name.left(underscore).rightJustified(4, QLatin1Char('0'));
    const QString finger = name.mid(underscore + 1, dot - underscore - 1);
    // Only exactly "0" or "1" is accepted; "01" or "2" gives the finger-number message while
    // unitId stays filled.
    if (finger == QLatin1String("0") || finger == QLatin1String("1"))
        parsed.finger = finger.toInt();
    else
        parsed.problem = kNoFingerNumberMessage;
    return parsed;
}

Result<QByteArray> readTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The size is checked before reading and again after reading one byte past the limit, so a
    // file that grows in between is still caught.
    if (file.size() > kMaxTemplateFileSize)
        return makeError(kFileTooLargeMessage);
    QByteArray bytes = file.read(kMaxTemplateFileSize + 1);
    if (bytes.size() > kMaxTemplateFileSize)
        return makeError(kFileTooLargeMessage);
    return bytes;
}

} // namespace qorid::fpmanager

namespace qorid::fpmanager {

QString staffBackupMessage(const StaffBackup &backup)
{
    const QString files = backup.filesWritten == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(backup.filesWritten);
    // Any end other than Finished or Cancelled reads as stopped, which is the Failed case.
    const QString how = backup.end == StaffBackup::End::Finished ? QStringLiteral("Backup finished: ")
        : backup.end == StaffBackup::End::Cancelled              ? QStringLiteral("Backup cancelled: ")
                                                                 : QStringLiteral("Backup stopped: ");
    return how + files + QStringLiteral(" written to ") + backup.folder;
}

Result<StaffBackup> backupStaffTemplates(const Settings &settings, const StaffGrid &grid, UnitProgress &progress, const QDate &day)
{
    // Every file of the run goes into the day's folder.
    const auto anyFile = backupFilePath(settings, QStringLiteral("0000"), 0, day);
    if (!anyFile)
        return makeError(anyFile.error());
    StaffBackup backup;
    // The folder comes from the path of a sample ID because all of a day's files share it; knowing
    // it before any write lets a failure message name it.
    backup.folder = QFileInfo(*anyFile).path() + QLatin1Char('/');
    // The progress total counts every row, including those later skipped for lacking a unit ID.
    progress.begin(0, QStringLiteral("Backup"), int(grid.rows.size()));
    for (const StaffRow &row : grid.rows) {
        progress.step(0, row.unitId);
        // Cancellation is checked after the row's step but before its files, so a cancelled row
        // writes nothing.
        if (progress.cancelRequested()) {
            backup.end = StaffBackup::End::Cancelled;
            break;
        }
        // A row without a unit ID has no file name; it is skipped and adds nothing to
        // filesWritten.
        if (row.unitId.isEmpty())
            continue;
        for (int finger = 0; finger < 2; ++finger) {
            if (Status written = writeTemplateBackup(settings, row.unitId, finger, row.fingers[finger], day); !written) {
                // Progress is closed before returning, and the error carries the summary of the
                // files written so far, worded as stopped.
                progress.end(0);
                backup.end = StaffBackup::End::Failed;
                return makeError(written.error() + QStringLiteral("\n") + staffBackupMessage(backup));
            }
            ++backup.filesWritten;
        }
    }
    progress.end(0);
    return backup;
}

} // namespace qorid::fpmanager
