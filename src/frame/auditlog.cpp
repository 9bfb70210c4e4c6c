/*
 * Turns row changes and refused operations into comma-joined lines and stores them in the shared
 * audit file. encodeAuditRecord puts a space-padded decimal length field before a body XORed byte
 * by byte. appendAuditRecord adds one record under an exclusive whole-file lock and cuts it off
 * again if it is not written whole. readAuditFile reads everything under a shared lock and hands
 * it to decodeAuditRecords, which keeps each record before the first unreadable one. AuditLog
 * queues row-change lines and appends them later, one record per open.
 */
#include "frame/auditlog.h"

#include "frame/settings.h"
#include "platform/textflag.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorid {

namespace {

// Only the key's low byte is used; XOR with one byte undoes itself, so scrambled() serves both for
// writing and for reading.
constexpr char kScrambleByte = char(kAuditScrambleKey & 0xFF);
// A length written with more digits than this cannot be a real record.
constexpr int kLongestLengthField = 15;

QByteArray scrambled(QByteArray bytes)
{
    for (char &byte : bytes)
        byte = char(byte ^ kScrambleByte);
    return bytes;
}

// The tag that opens a row-change line; refusal lines carry "RR" instead, set in buildRefusalLine.
QString kindCode(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Insert: return QStringLiteral("RI");
    case ChangeKind::Modify: return QStringLiteral("RM");
    case ChangeKind::Delete: return QStringLiteral("RD");
    }
    return {};
}

// Reads errno at the moment of the call, so callers must take the text before any further system
// call can overwrite it.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A file descriptor closed when it goes out of scope, unless closed before.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int fd() const { return m_fd; }
    // Closes now; false when the system reports an error (on a network file
    // system a delayed write error shows up here).
    bool close()
    {
        // m_fd is cleared before closing, so the destructor never closes the descriptor again,
        // even when this close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Takes a lock on the whole file, polling in short sleeps while another
// writer holds it. Open-file-description locks conflict between any two
// opens of the file, in this process or another, and reach NFS servers.
Status lockWholeFile(int fd, short type, std::chrono::milliseconds wait, const QString &path)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end of the file, however far it grows
    lock.l_pid = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The pause between tries doubles up to a cap: 1, 2, 4, 8, 16 ms, then 20 ms for every later
    // try.
    std::chrono::milliseconds pause{1};
    for (;;) {
        // F_OFD_SETLK never blocks; EAGAIN or EACCES means another open of the file holds a
        // conflicting lock.
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return Status::success();
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return makeError(QStringLiteral("Cannot lock the audit file %1: %2").arg(path, errnoText()));
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return makeError(QStringLiteral("The audit file %1 stayed locked by another workstation for %2 seconds")
                                 .arg(path, QString::number(double(wait.count()) / 1000.0)));
        // The sleep is clipped to the time left: with 3 ms left and a 16 ms pause it sleeps 3 ms,
        // so the last try falls on the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
}

void unlockWholeFile(int fd)
{
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// The value of a length field of `width` characters at `offset`: optional
// spaces, then at least one digit. Nothing when the characters are not that.
std::optional<qint64> lengthFieldValue(const QByteArray &bytes, qint64 offset, int width)
{
    if (offset + width > bytes.size())
        return std::nullopt;
    int at = 0;
    // Leading spaces are skipped, then every remaining character must be a digit: "    42" gives
    // 42, while "  4 2", "  -42" and six spaces give nothing.
    while (at < width && bytes.at(offset + at) == ' ')
        ++at;
    if (at == width)
        return std::nullopt;
    qint64 value = 0;
    for (; at < width; ++at) {
        const char c = bytes.at(offset + at);
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Whether a record read with this length ends where the file ends or where
// another length field starts.
bool endsOnRecordBoundary(const QByteArray &bytes, qint64 end)
{
    // An end past the file is no boundary, and the next field is tested only at the standard
    // six-character width.
    return end == bytes.size() || (end < bytes.size() && lengthFieldValue(bytes, end, kAuditLengthWidth).has_value());
}

struct RecordExtent {
    int width;
    qint64 length;
};

// The length field at `offset`. A field of six characters is the rule; only
// a body of a million bytes or more has a longer, unpadded number, and since
// a scrambled body may itself start with digits, a longer reading is taken
// only when the six-character one does not land on a record boundary and the
// longer one does.
std::optional<RecordExtent> readLengthField(const QByteArray &bytes, qint64 offset)
{
    const auto sixWide = lengthFieldValue(bytes, offset, kAuditLengthWidth);
    if (!sixWide)
        return std::nullopt;
    const RecordExtent standard{kAuditLengthWidth, *sixWide};
    // A leading space means the number was padded and so has fewer than six digits, which rules
    // out any wider reading.
    if (endsOnRecordBoundary(bytes, offset + kAuditLengthWidth + *sixWide) || bytes.at(offset) == ' ')
        return standard;
    // For a body of 1234567 bytes stored after "1234567", the six-wide reading 123456 ends deep
    // inside that body, so width 7 is tried and its end falls on the next field or the file's end.
    for (int width = kAuditLengthWidth + 1; width <= kLongestLengthField; ++width) {
        const auto wider = lengthFieldValue(bytes, offset, width);
        if (!wider)
            break;
        if (endsOnRecordBoundary(bytes, offset + width + *wider))
            return RecordExtent{width, *wider};
    }
    return standard;
}

QString decodeBody(const QByteArray &body)
{
    // ConvertInitialBom keeps a leading byte-order mark in the text as a character instead of
    // dropping it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(body);
    // A single invalid UTF-8 sequence sends the whole body to Latin-1, which maps every byte to a
    // character.
    if (utf8.hasError())
        return QString::fromLatin1(body);
    return text;
}

} // namespace

QString auditFilePath(const Settings &settings) { return settings.globalSystemDirectory() + kAuditFileName; }

QString auditValueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool: return flagText(value.toBool());
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        // A date without a time of day shows as the date alone.
        const QDateTime moment = value.toDateTime();
        // Exactly midnight counts as no time of day, so a moment at 00:00:00 also shows as the
        // date alone.
        if (moment.time() == QTime(0, 0))
            return moment.toString(QStringLiteral("dd/MM/yyyy"));
        return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    // The shortest text that reads back as the same double: 2.0 gives "2" and 0.1 gives "0.1".
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

QString quoteAuditValue(const QString &value)
{
    // Only a comma starts quoting: a value with double quotes but no comma stays as it is, while
    // a,"b" becomes "a,""b""".
    if (!value.contains(QLatin1Char(',')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString buildAuditLine(ChangeKind kind, const QDateTime &when, const QString &user, const QString &database, const DataSetName &dataSet,
                       std::span<const FieldChange> fields)
{
    QStringList parts{kindCode(kind),
                      when.toString(QStringLiteral("dd/MM/yyyy")),
                      when.toString(QStringLiteral("hh:mm:ss")),
                      quoteAuditValue(user),
                      quoteAuditValue(database),
                      quoteAuditValue(dataSet.owner),
                      quoteAuditValue(dataSet.name)};
    for (const FieldChange &field : fields) {
        // A picture column is left out whole, its name included, not just its values.
        if (field.kind == FieldKind::Picture)
            continue;
        parts << quoteAuditValue(field.name);
        // Each field adds its name, then its values: Insert gives name,new; Delete gives name,old;
        // Modify gives name,old,new.
        if (kind != ChangeKind::Insert)
            parts << quoteAuditValue(auditValueText(field.oldValue));
        if (kind != ChangeKind::Delete)
            parts << quoteAuditValue(auditValueText(field.newValue));
    }
    return parts.join(QLatin1Char(','));
}

QString buildRefusalLine(const QDateTime &when, const QString &user, const QString &database, const QString &right, const QString &text)
{
    const QStringList parts{QStringLiteral("RR"),
                            when.toString(QStringLiteral("dd/MM/yyyy")),
                            when.toString(QStringLiteral("hh:mm:ss")),
                            quoteAuditValue(user),
                            quoteAuditValue(database),
                            quoteAuditValue(right),
                            quoteAuditValue(text)};
    return parts.join(QLatin1Char(','));
}

QByteArray encodeAuditRecord(const QString &line)
{
    const QByteArray body = line.toUtf8();
    // The length counts UTF-8 bytes, not characters: a 42-byte body gets "    42", and a body of
    // 1000000 bytes gets seven unpadded digits, since rightJustified pads but never truncates.
    return QByteArray::number(body.size()).rightJustified(kAuditLengthWidth, ' ') + scrambled(body);
}

QString AuditFormatError::describe() const { return QStringLiteral("record %1 at byte %2: %3").arg(recordNumber).arg(offset).arg(reason); }

DecodedAuditFile decodeAuditRecords(const QByteArray &bytes)
{
    DecodedAuditFile decoded;
    qint64 offset = 0;
    // Empty input gives no records and no error; each error below ends the walk, keeping the
    // records already read.
    while (offset < bytes.size()) {
        const int recordNumber = int(decoded.records.size()) + 1;
        const qint64 remaining = bytes.size() - offset;
        if (remaining < kAuditLengthWidth) {
            decoded.error =
                AuditFormatError{offset, recordNumber,
                                 QStringLiteral("the file ends inside a length field (%1 of %2 characters)").arg(remaining).arg(kAuditLengthWidth)};
            break;
        }
        const auto extent = readLengthField(bytes, offset);
        if (!extent) {
            const QString field = QString::fromLatin1(bytes.mid(offset, kAuditLengthWidth));
            decoded.error = AuditFormatError{offset, recordNumber, QStringLiteral("the length field \"%1\" is not a number").arg(field)};
            break;
        }
        const qint64 bodyStart = offset + extent->width;
        // The length is compared with the bytes left after the field instead of being added to
        // bodyStart, so a fifteen-digit length cannot overflow the sum.
        if (extent->length > bytes.size() - bodyStart) {
            decoded.error = AuditFormatError{offset, recordNumber,
                                             QStringLiteral("the record is cut short: its length field gives %1 bytes, %2 remain")
                                                 .arg(extent->length)
                                                 .arg(bytes.size() - bodyStart)};
            break;
        }
        decoded.records << decodeBody(scrambled(bytes.mid(bodyStart, extent->length)));
        offset = bodyStart + extent->length;
    }
    return decoded;
}

Result<DecodedAuditFile> readAuditFile(const QString &path, std::chrono::milliseconds lockWait)
{
    FileHandle file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) {
        if (errno == ENOENT)
            return makeError(QStringLiteral("The audit file %1 does not exist").arg(path));
        return makeError(QStringLiteral("Cannot open the audit file %1: %2").arg(path, errnoText()));
    }
    // The shared lock lets readers read together but holds off any writer, whose exclusive lock
    // conflicts with it.
    if (Status locked = lockWholeFile(file.fd(), F_RDLCK, lockWait, path); !locked)
        return makeError(locked.error());
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return makeError(QStringLiteral("Cannot read the audit file %1: %2").arg(path, errnoText()));
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    // The lock is released before decoding, so writers wait only for the read itself.
    unlockWholeFile(file.fd());
    // Damage inside the file is reported in the decoded result rather than as an error, so the
    // records before it still come back.
    return decodeAuditRecords(bytes);
}

Status appendAuditRecord(const QString &path, const QByteArray &record, std::chrono::milliseconds lockWait)
{
    if (path.isEmpty())
        return makeError(QStringLiteral("No audit file is set"));
    // O_APPEND puts every write at the current end of the file; a missing file is created with
    // mode 0666 less the umask.
    FileHandle file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (file.fd() < 0)
        return makeError(QStringLiteral("Cannot open the audit file %1: %2").arg(path, errnoText()));
    if (Status locked = lockWholeFile(file.fd(), F_WRLCK, lockWait, path); !locked)
        return locked;

    // Under the lock every writer appends at the same end; remember it so a
    // record that cannot be written whole is taken out again.
    struct stat before {};
    // Under the lock this size is where the record starts, the point that a partial write is cut
    // back to.
    if (::fstat(file.fd(), &before) != 0)
        return makeError(QStringLiteral("Cannot read the size of the audit file %1: %2").arg(path, errnoText()));
    qint64 written = 0;
    // write may take fewer bytes than asked, so the loop carries on from where it stopped.
    while (written < record.size()) {
        const ssize_t count = ::write(file.fd(), record.constData() + written, size_t(record.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // The reason is taken before ftruncate can change errno.
            const QString reason = errnoText();
            // Nothing is cut when no byte went out; otherwise the file goes back to its size
            // before this record, which no other writer taking this lock can have grown meanwhile.
            if (written > 0 && ::ftruncate(file.fd(), before.st_size) != 0)
                return makeError(QStringLiteral("Cannot write to the audit file %1 (%2), and the part written could not be removed: %3")
                                     .arg(path, reason, errnoText()));
            return makeError(QStringLiteral("Cannot write to the audit file %1: %2").arg(path, reason));
        }
        written += count;
    }
    unlockWholeFile(file.fd());
    if (!file.close())
        return makeError(QStringLiteral("Cannot finish writing the audit file %1: %2").arg(path, errnoText()));
    return Status::success();
}

AuditLog::AuditLog(QString logFileName, std::chrono::milliseconds lockWait)
    : m_logFileName(std::move(logFileName)), m_lockWait(lockWait), m_clock([] { return QDateTime::currentDateTime(); })
{
}

void AuditLog::logRowChange(ChangeKind kind, const QString &user, const DataSetName &dataSet, std::span<const FieldChange> fields,
                            const QString &database)
{
    // The time is taken when the change is logged, not when the line is later written to the file.
    m_pending << buildAuditLine(kind, m_clock(), user, database, dataSet, fields);
}

Status AuditLog::writeRefusal(const QString &user, const QString &database, const QString &right, const QString &text)
{
    return appendAuditRecord(m_logFileName, encodeAuditRecord(buildRefusalLine(m_clock(), user, database, right, text)), m_lockWait);
}

Status AuditLog::writePendingLines()
{
    while (!m_pending.isEmpty()) {
        if (Status appended = appendAuditRecord(m_logFileName, encodeAuditRecord(m_pending.front()), m_lockWait); !appended)
            return appended;
        // Only a written line is removed, so after a failure it stays at the front and a later
        // call resumes with it.
        m_pending.removeFirst();
    }
    return Status::success();
}

} // namespace qorid
