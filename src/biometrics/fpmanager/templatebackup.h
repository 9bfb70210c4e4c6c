#pragma once
// Fingerprint template backup files: the template bytes and nothing else, in
//   <fingerprint data directory>/fp/<mm>/<dd>/<unit ID without leading zeros>_<finger>.anv
// (unit ID 0042, finger 1, 15 March: fp/03/15/42_1.anv; unit ID 0000 gives
// _1.anv). A file already there is first moved into the day's backup/
// folder as <ID>_<finger>_<k>.anv with the first k from 1 not yet used, so
// each backup of a day is kept.

#include "biometrics/fpmanager/staffgrid.h"
#include "biometrics/fpmanager/unitwork.h"
#include "frame/settings.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace qorid::fpmanager {

// Restored files larger than this are not templates (units send a few
// hundred bytes; the link keeps at most this much of a reply).
inline constexpr qint64 kMaxTemplateFileSize = 1024 * 1024;

// "0042" -> "42", "0000" -> "".
QString unitIdWithoutZeros(const QString &unitId);

// The file a template of `unitId` and `finger` is backed up to on `day`.
Result<QString> backupFilePath(const Settings &settings, const QString &unitId, int finger, const QDate &day = QDate::currentDate());

// Writes the template (an empty one gives an empty file), moving an earlier
// file of the day into backup/ first. The new file appears whole or not at all.
Status writeTemplateBackup(const Settings &settings, const QString &unitId, int finger, const QByteArray &templateBytes,
                           const QDate &day = QDate::currentDate());

// What a backup file's name says: the unit ID (padded to four characters) and
// the finger, or the message for the operator.
struct BackupFileName {
    QString unitId;
    int finger = 0;
    QString problem; // empty when the name was understood
};
BackupFileName parseBackupFileName(const QString &path);

inline const QString kIncorrectFormatMessage = QStringLiteral("File in incorrect format");
inline const QString kNoFingerNumberMessage = QStringLiteral("Unable to determine fingerprint Number");
inline const QString kNoMatchingIdMessage = QStringLiteral("Unable to find matching ID");
inline const QString kFileTooLargeMessage = QStringLiteral("The file is too large to be a fingerprint template");
// Backup writes empty files for empty templates; restoring one would wipe a
// stored template, so it is refused.
inline const QString kEmptyTemplateFileMessage = QStringLiteral("The file holds no fingerprint");

// Reads a backup file whole; an error for an unreadable or oversized file.
Result<QByteArray> readTemplateFile(const QString &path);

// What a staff backup wrote.
struct StaffBackup {
    enum class End {
        Finished,
        Cancelled,
        Failed, // a file could not be written
    };
    QString folder; // the day's folder
    int filesWritten = 0;
    End end = End::Finished;
};

// The operator's closing message: the folder and the number of files.
QString staffBackupMessage(const StaffBackup &backup);

// "Backup": both templates of every row with a unit ID written to their
// files (an empty template gives an empty file). Stops at the first file
// that cannot be written, or when cancelled.
Result<StaffBackup> backupStaffTemplates(const Settings &settings, const StaffGrid &grid, UnitProgress &progress,
                                         const QDate &day = QDate::currentDate());

} // namespace qorid::fpmanager
