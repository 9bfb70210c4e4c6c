#pragma once
// The audit log: one append-only file shared by every workstation, holding one
// record per row change saved through the card-holder data module.
//
// A record is a length field and a scrambled body, with nothing between
// records:
//   length  six characters, the body's size in decimal, right-aligned and
//           padded with spaces (a size of a million or more takes more digits)
//   body    the line as UTF-8, every byte XORed with the low eight bits of 618
// For an ASCII line the size is its number of characters, so such records are
// byte for byte what the program has always written. A line holding other
// characters is stored as UTF-8 and its size counts bytes; bodies that are
// not UTF-8 (files written by older tools) read back as Latin-1.
//
// Workstations append one record at a time: open, take an exclusive lock on
// the whole file, write the record at the end, unlock, close. The lock is an
// open-file-description lock (fcntl F_OFD_SETLK): it excludes other processes
// on this machine, other workstations over NFS, and also a second open of the
// file inside the same process.

#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qorid {

class Settings;

inline constexpr int kAuditScrambleKey = 618;
inline constexpr int kAuditLengthWidth = 6;
inline const QString kAuditFileName = QStringLiteral("audit.qrl");
// How long a writer waits for another workstation to finish its record.
inline constexpr std::chrono::milliseconds kDefaultAuditLockWait{5000};

// The site's audit file: the global system directory + "audit.qrl".
QString auditFilePath(const Settings &settings);

enum class ChangeKind {
    Insert,
    Modify,
    Delete
};

// Picture covers every raw-byte column: such columns are never audited.
enum class FieldKind {
    Plain,
    Memo,
    Picture
};

// One column of a changed row: its old value (modifications and deletions)
// and its new value (insertions and modifications). Null means no value.
struct FieldChange {
    QString name;
    FieldKind kind = FieldKind::Plain;
    QVariant oldValue;
    QVariant newValue;
};

// Which data module and data set a row belongs to, as the audit line names
// them (e.g. "dmEmpdts", "qryEmpImg").
struct DataSetName {
    QString owner;
    QString name;
};

// A field value as the audit line shows it; null and empty give "".
QString auditValueText(const QVariant &value);

// A value holding a comma is enclosed in double quotes with its own double
// quotes doubled; every other value is kept as it is.
QString quoteAuditValue(const QString &value);

// The RI, RM or RD line of a row change. `fields` are in the table's column
// order; picture columns are left out. User, database, owner, data set and
// field names follow the same quoting rule as the values, so that a comma in
// any of them cannot shift the fields.
QString buildAuditLine(ChangeKind kind, const QDateTime &when, const QString &user, const QString &database, const DataSetName &dataSet,
                       std::span<const FieldChange> fields);

// The line of an operation refused for want of a right: "RR", the date and
// time, the user, the database, the right's key and the refusal's text, each
// quoted as in a row change's line.
QString buildRefusalLine(const QDateTime &when, const QString &user, const QString &database, const QString &right, const QString &text);

// One record of the file: length field and scrambled body.
QByteArray encodeAuditRecord(const QString &line);

// Where and why an audit file stops being readable.
struct AuditFormatError {
    qint64 offset = 0;    // byte offset of the record that cannot be read
    int recordNumber = 0; // its number, counting from 1
    QString reason;

    QString describe() const;
};

struct DecodedAuditFile {
    QStringList records;                   // every whole record before any error
    std::optional<AuditFormatError> error; // set when the file goes wrong
};

DecodedAuditFile decodeAuditRecords(const QByteArray &bytes);

// Reads a whole audit file under a shared lock, so that a record being
// appended at the same moment is never read half-written.
Result<DecodedAuditFile> readAuditFile(const QString &path, std::chrono::milliseconds lockWait = kDefaultAuditLockWait);

// Appends one record to the file (created when missing) under the exclusive
// lock, waiting at most `lockWait` for it. A record that cannot be written
// whole is cut off again, so the file never holds part of a record.
Status appendAuditRecord(const QString &path, const QByteArray &record, std::chrono::milliseconds lockWait = kDefaultAuditLockWait);

// The audit log component: collects the lines of row changes while a save
// runs and appends them once the save has committed.
class AuditLog {
public:
    using Clock = std::function<QDateTime()>;

    explicit AuditLog(QString logFileName = {}, std::chrono::milliseconds lockWait = kDefaultAuditLockWait);

    const QString &logFileName() const { return m_logFileName; }
    void setLogFileName(const QString &path) { m_logFileName = path; }
    std::chrono::milliseconds lockWait() const { return m_lockWait; }
    // The time written into lines; the system clock unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Builds the line of a row change and adds it to the pending lines.
    void logRowChange(ChangeKind kind, const QString &user, const DataSetName &dataSet, std::span<const FieldChange> fields, const QString &database);

    // Appends every pending line in order, one record per open of the file.
    // Each line leaves the list as soon as it is in the file; when a write
    // fails, the failing line and those after it stay pending (a later call
    // writes them, never one already written) and the error is returned.
    Status writePendingLines();
    void discardPendingLines() { m_pending.clear(); }
    // Appends the line of a refused operation at once, apart from the
    // pending lines of any save.
    Status writeRefusal(const QString &user, const QString &database, const QString &right, const QString &text);
    // Drops the lines added after the first `keep`, e.g. those of a save that
    // rolled back, while lines of an earlier, committed save stay pending.
    void discardPendingLinesAfter(qsizetype keep) { m_pending.resize(std::min(keep, m_pending.size())); }
    const QStringList &pendingLines() const { return m_pending; }

private:
    QString m_logFileName;
    std::chrono::milliseconds m_lockWait;
    Clock m_clock;
    QStringList m_pending;
};

} // namespace qorid
