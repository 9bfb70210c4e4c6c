/*
 * Reads and edits INI-style text files line by line, so comments, blank lines, order and layout
 * survive an edit. IniDocument keeps the file as a list of lines and reparses them on every
 * lookup, matching section and key names case-insensitively; its writes mark it changed. IniFile
 * loads a fresh IniDocument from disk for every read. Its writes go through edit, which for shared
 * files first takes a lock file, then loads, applies the changes and saves through QSaveFile. A
 * change function can abandon an edit; nothing is then saved and its reason becomes the error.
 */
#include "platform/inifile.h"

#include "platform/pathutil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

#include <limits>
#include <memory>
#include <optional>

namespace qorid {

namespace {

// What one line means. Other covers blank lines, comments, a "[" line without "]" and lines
// without a key.
struct ParsedLine {
    enum class Kind {
        Other,
        Section,
        Value
    };
    Kind kind = Kind::Other;
    QString name; // section name or key
    QString value;
};

// The text is trimmed first, so indentation does not matter. Example: "  Name = 'x y' " gives
// Value with name "Name" and value "x y".
ParsedLine parseLine(const QString &raw)
{
    ParsedLine line;
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // A "[" line with no "]" stays Other, so it neither opens nor ends a section; "[]" is a
        // section with an empty name.
        if (close > 0) {
            line.kind = ParsedLine::Kind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // No "=" or a leading "=" (an empty key) is not a value. Only the first "=" splits, so "a=b=c"
    // gives key "a" and value "b=c".
    if (equals <= 0)
        return line;
    line.kind = ParsedLine::Kind::Value;
    line.name = text.left(equals).trimmed();
    QString value = text.mid(equals + 1).trimmed();
    // Like the Windows profile functions: one pair of matching quotes around
    // a value is not part of it.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Finds the first section of that name: the line index of its header and the
// index one past its last line.
struct SectionSpan {
    // -1 in header means the section was not found; end is exclusive.
    qsizetype header = -1;
    qsizetype end = -1;
};

// Lines before the first header belong to no section. Example: "[a]", "x=1", "[b]" gives header 0
// and end 2 for "a".
SectionSpan findSection(const QStringList &lines, const QString &section)
{
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind != ParsedLine::Kind::Section)
            continue;
        // Any header after the match ends it, even one with the same name, so a later duplicate
        // section is not searched.
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(line.name, section))
            span.header = i;
    }
    // The last section runs to the end of the file.
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

// The first matching key in the first matching section wins; later duplicates are never read.
std::optional<QString> findValue(const QStringList &lines, const QString &section, const QString &key)
{
    const SectionSpan span = findSection(lines, section);
    if (span.header < 0)
        return std::nullopt;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key))
            return line.value;
    }
    return std::nullopt;
}

// "$1F" and "0x1F" both give 31; anything else is read as decimal, so "-5" works. Surrounding text
// makes it fail: "12abc" gives nullopt.
std::optional<long long> parseInteger(const QString &text)
{
    const QString value = text.trimmed();
    bool ok = false;
    long long number = 0;
    if (value.startsWith(QLatin1Char('$')))
        number = value.mid(1).toLongLong(&ok, 16);
    else if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = value.mid(2).toLongLong(&ok, 16);
    else
        number = value.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

bool isMarkedReadOnly(const QFileInfo &info)
{
    // Root may write anything, so the permission bits are checked rather than
    // asking whether a write would succeed: a file marked read-only stays so.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A file that does not exist is not read-only, so it can be created.
    return info.exists() && !(info.permissions() & writeBits);
}

// `path` names a file: its parent folder is what gets created.
Status ensureFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    return Status::success();
}

// QSaveFile replaces the file by renaming a new one over it, which the old file's permission bits
// do not stop, so the read-only mark is checked here first.
Status saveDocument(const QString &path, const IniDocument &document)
{
    const QFileInfo info(path);
    if (isMarkedReadOnly(info))
        return makeError(QStringLiteral("Cannot write %1: the file is read-only").arg(QDir::toNativeSeparators(path)));
    if (Status folder = ensureFolder(path); !folder)
        return folder;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = document.bytes();
    // A short write cancels, so the existing file is left as it was.
    if (file.write(bytes) != bytes.size()) {
        const QString problem = file.errorString();
        file.cancelWriting();
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, problem));
    }
    // The commit puts the new file in place; if it fails, the old file remains.
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

// A lock that edits of a shared file stay away from longer than this was
// left by a workstation that stopped in the middle of an edit (an edit
// lasts milliseconds): it is taken over. A lock of a process of this
// machine that has ended is taken over at once.
constexpr int kAbandonedLockMs = 5 * 60 * 1000;

// The wait is shown in seconds with three significant digits: 10000 ms gives "10", 2500 ms gives
// "2.5". When the lock's owner cannot be read, a message without owner details is given.
QString heldLockText(QLockFile &lock, const QString &path, const QString &lockPath, std::chrono::milliseconds timeout)
{
    qint64 pid = 0;
    QString host;
    QString application;
    const QString waited = QString::number(double(timeout.count()) / 1000.0, 'g', 3);
    if (!lock.getLockInfo(&pid, &host, &application))
        return QStringLiteral("Cannot change %1: another program is changing it and did not finish within %2 seconds")
            .arg(QDir::toNativeSeparators(path), waited);
    return QStringLiteral("Cannot change %1: %2 (process %3) on workstation %4 is changing it and did not finish within %5 seconds. "
                          "If that program is no longer running, delete %6.")
        .arg(QDir::toNativeSeparators(path), application.isEmpty() ? QStringLiteral("a program") : application, QString::number(pid),
             host.isEmpty() ? QStringLiteral("(unknown)") : host, waited, QDir::toNativeSeparators(lockPath));
}

// QLockFile's own wait doubles its pause up to seconds, so under steady
// contention (workstations printing batches take issue numbers card after
// card) a waiter that began early keeps losing to newcomers until it times
// out. Short pauses of random length give every waiter the same chance.
bool waitForLock(QLockFile &lock, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // A zero wait still takes over a stale lock.
        if (lock.tryLock(0))
            return true;
        // Any error other than a lock held by someone else (no right to write, for example) stops
        // at once, since waiting would not help. The lock is tried at least once even when the
        // timeout is zero.
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        // A pause of 2 to 11 ms.
        QThread::msleep(2 + QRandomGenerator::global()->bounded(10));
    }
}

// The lock is held for as long as the returned pointer lives; the folder is created first so the
// lock file can be made beside the file.
Result<std::unique_ptr<QLockFile>> lockFor(const QString &path, const QString &lockPath, std::chrono::milliseconds timeout)
{
    if (Status folder = ensureFolder(path); !folder)
        return makeError(folder.error());
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(kAbandonedLockMs);
    if (waitForLock(*lock, timeout))
        return lock;
    switch (lock->error()) {
    case QLockFile::LockFailedError: return makeError(heldLockText(*lock, path, lockPath, timeout));
    case QLockFile::PermissionError:
        return makeError(QStringLiteral("Cannot change %1: no lock file can be made in the folder %2 (no right to write there)")
                             .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath())));
    // These fall through to the general message after the switch.
    case QLockFile::NoError:
    case QLockFile::UnknownError: break;
    }
    return makeError(
        QStringLiteral("Cannot change %1: its lock file %2 cannot be made").arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(lockPath)));
}

} // namespace

// ---------------------------------------------------------------------------
// IniDocument

std::optional<IniDocument> IniDocument::load(const QString &path)
{
    // A file that cannot be opened, such as one that does not exist, gives nullopt.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Invalid UTF-8 makes the whole file read as Latin-1; it is written back as UTF-8.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // files written by older tools
    IniDocument document;
    // One CRLF anywhere is enough for the whole file to be written back with CRLF.
    if (text.contains(QLatin1String("\r\n")))
        document.m_newline = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    document.m_lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last element, which is dropped so that saving adds exactly
    // one back: "a\nb\n" becomes "a", "b" and is written again as "a\nb\n".
    if (!document.m_lines.isEmpty() && document.m_lines.back().isEmpty())
        document.m_lines.removeLast();
    return document;
}

QByteArray IniDocument::bytes() const
{
    QString joined = m_lines.join(m_newline);
    // An empty document is written as no bytes at all, not as a single newline.
    if (!m_lines.isEmpty())
        joined += m_newline;
    return joined.toUtf8();
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A key that is present with an empty value gives the empty text, not the default.
    return findValue(m_lines, section, key).value_or(defaultValue);
}

int IniDocument::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto value = findValue(m_lines, section, key);
    if (!value)
        return defaultValue;
    const auto number = parseInteger(*value);
    // Values outside int's range fall back to the default: "$FFFFFFFF" is 4294967295, which is
    // above int's maximum.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(*number);
}

bool IniDocument::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const auto value = findValue(m_lines, section, key);
    if (!value)
        return defaultValue;
    // Numbers are tried first ("2" is true, "0x0" is false), then the words true and false in any
    // case; anything else, such as "yes", gives the default.
    if (const auto number = parseInteger(*value))
        return *number != 0;
    if (value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

bool IniDocument::valueExists(const QString &section, const QString &key) const { return findValue(m_lines, section, key).has_value(); }

bool IniDocument::sectionExists(const QString &section) const { return findSection(m_lines, section).header >= 0; }

// Names are listed in order of first appearance, and a name repeated in another case is listed
// once, in its first spelling.
QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const QString &raw : m_lines) {
        const ParsedLine line = parseLine(raw);
        if (line.kind == ParsedLine::Kind::Section
            && std::none_of(names.begin(), names.end(), [&](const QString &n) { return sameName(n, line.name); }))
            names << line.name;
    }
    return names;
}

QStringList IniDocument::keyNames(const QString &section) const
{
    QStringList names;
    const SectionSpan span = findSection(m_lines, section);
    // Only the first section of that name is searched; when it is missing, the header check keeps
    // the loop from running.
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == ParsedLine::Kind::Value
            && std::none_of(names.begin(), names.end(), [&](const QString &n) { return sameName(n, line.name); }))
            names << line.name;
    }
    return names;
}

// The document is marked changed even when the value stays the same. A missing section is appended
// at the end, after a blank line unless the last line is already blank. Otherwise a new key goes
// after the section's last non-blank line, so blank lines before the next header stay there:
// "[a]", "x=1", "", "[b]" with y=2 gives "[a]", "x=1", "y=2", "", "[b]".
void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    m_changed = true;
    const QString newLine = key + QLatin1Char('=') + value;
    const SectionSpan span = findSection(m_lines, section);
    if (span.header < 0) {
        if (!m_lines.isEmpty() && !m_lines.back().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        return;
    }
    qsizetype lastContent = span.header;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key)) {
            // Keeps the key's spelling from the file; the line's indentation is dropped.
            m_lines[i] = line.name + QLatin1Char('=') + value;
            return;
        }
        if (!m_lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    m_lines.insert(lastContent + 1, newLine);
}

void IniDocument::writeInteger(const QString &section, const QString &key, int value) { writeString(section, key, QString::number(value)); }

void IniDocument::writeBool(const QString &section, const QString &key, bool value)
{
    // Booleans are written as 1 or 0, which readBool reads back as numbers.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first matching key in the first matching section is removed. The document is marked
// changed only when a line goes, so an edit that removes nothing saves nothing.
void IniDocument::deleteKey(const QString &section, const QString &key)
{
    const SectionSpan span = findSection(m_lines, section);
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key)) {
            m_lines.removeAt(i);
            m_changed = true;
            return;
        }
    }
}

void IniDocument::eraseSection(const QString &section)
{
    // findSection runs again after each removal, so every section of that name goes, each with its
    // lines up to the next header.
    for (SectionSpan span = findSection(m_lines, section); span.header >= 0; span = findSection(m_lines, section)) {
        m_lines.remove(span.header, span.end - span.header);
        m_changed = true;
    }
}

void IniDocument::abandon(const QString &reason)
{
    // The first reason is kept; later calls do not replace it.
    if (!m_abandoned)
        m_abandoned = reason;
}

// ---------------------------------------------------------------------------
// IniFile

IniFile::IniFile(QString path, IniSharing sharing) : m_path(toNativeSeparators(path)), m_sharing(sharing) {}

QString IniFile::resolvedPath() const { return resolveCaseInsensitive(m_path); }

bool IniFile::exists() const { return QFileInfo::exists(resolvedPath()); }

// The lock file sits beside the file, with ".lock" appended to its name.
QString IniFile::lockPath() const { return resolvedPath() + QStringLiteral(".lock"); }

// A missing or unreadable file reads as an empty document, so reads give their defaults and a
// write creates the file. Every call reads the disk again, so two reads may see different saves
// made by other workstations.
IniDocument IniFile::current() const { return IniDocument::load(resolvedPath()).value_or(IniDocument{}); }

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return current().readString(section, key, defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return current().readInteger(section, key, defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const { return current().readBool(section, key, defaultValue); }

bool IniFile::valueExists(const QString &section, const QString &key) const { return current().valueExists(section, key); }

bool IniFile::sectionExists(const QString &section) const { return current().sectionExists(section); }

QStringList IniFile::sectionNames() const { return current().sectionNames(); }

QStringList IniFile::keyNames(const QString &section) const { return current().keyNames(section); }

Status IniFile::edit(const std::function<void(IniDocument &)> &changes) const
{
    // Private files are edited without a lock file.
    if (m_sharing == IniSharing::Private)
        return editUnlocked(changes);
    // The file is read only once the lock is held: what another workstation
    // saved just before is part of what this edit changes.
    const auto lock = lockFor(resolvedPath(), lockPath(), m_lockTimeout);
    // When the lock cannot be taken, nothing is read or written; otherwise the lock is released
    // when `lock` goes out of scope, after the save.
    if (!lock)
        return makeError(lock.error());
    return editUnlocked(changes);
}

Status IniFile::editUnlocked(const std::function<void(IniDocument &)> &changes) const
{
    const QString path = resolvedPath();
    IniDocument document = current();
    changes(document);
    // The abandoned check comes before the changed check, so an abandoned edit saves nothing, even
    // if it had made changes.
    if (document.abandoned())
        return makeError(*document.abandoned());
    // An unchanged document leaves the file untouched.
    if (!document.changed())
        return Status::success();
    return saveDocument(path, document);
}

Status IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    // The lambda captures the arguments by reference; edit runs it before it returns.
    return edit([&](IniDocument &document) { document.writeString(section, key, value); });
}

Status IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    return edit([&](IniDocument &document) { document.writeInteger(section, key, value); });
}

Status IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    return edit([&](IniDocument &document) { document.writeBool(section, key, value); });
}

Status IniFile::deleteKey(const QString &section, const QString &key) const
{
    return edit([&](IniDocument &document) { document.deleteKey(section, key); });
}

Status IniFile::eraseSection(const QString &section) const
{
    return edit([&](IniDocument &document) { document.eraseSection(section); });
}

} // namespace qorid
