#pragma once
// Windows-style initialisation files: [sections] of key=value lines.
//
// Every call opens the file, does its work and closes it again; nothing is
// cached, so a value written by one window is seen by the next reader at once.
// Sections, keys and the file name itself are matched without regard to case.
// Writes replace the file through a temporary file and a rename, so a reader
// never sees half a file; lines the writer does not touch (comments, junk)
// are kept as they were.
//
// A save of several keys is one edit: the changes are applied to one fresh
// reading of the file and the file is written once. A file that several
// workstations share (the global system directory) is edited under a lock
// file beside it, so that two workstations saving at the same moment do not
// undo each other's keys and a read-modify-write (an issue number) is never
// taken twice.

#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace qorid {

// The text of an initialisation file in memory: reads, and changes that
// keep every line they do not touch.
class IniDocument {
public:
    IniDocument() = default;
    // The file's text; nothing when it cannot be read (a missing file).
    static std::optional<IniDocument> load(const QString &path);

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, "$hex" or "0xhex"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // "1"/"0", any integer (non-zero is true), "true"/"false"; anything else gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Booleans are written "1" and "0".
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Stops the edit this document belongs to: nothing is written and the
    // edit fails with `reason`.
    void abandon(const QString &reason);

    bool changed() const { return m_changed; }
    const std::optional<QString> &abandoned() const { return m_abandoned; }
    // The whole text as it would be written.
    QByteArray bytes() const;

private:
    QStringList m_lines;
    QString m_newline = QStringLiteral("\n");
    bool m_changed = false;
    std::optional<QString> m_abandoned;
};

// Whether other workstations write the file too.
enum class IniSharing {
    Private, // this workstation's own file: edits need no lock
    Shared   // a file of the global system directory: edits take its lock
};

// How long an edit of a shared file waits for another workstation's edit.
inline constexpr std::chrono::milliseconds kIniLockTimeout{10000};

class IniFile {
public:
    explicit IniFile(QString path, IniSharing sharing = IniSharing::Private);

    // The path as given, with backslashes turned into slashes.
    const QString &path() const { return m_path; }
    // The path of the file on disk: an existing file whose name differs only
    // in case is found; otherwise the path as given.
    QString resolvedPath() const;
    bool exists() const;
    IniSharing sharing() const { return m_sharing; }
    // The lock file of a shared file: its resolved path followed by ".lock".
    QString lockPath() const;
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    // One save: `changes` is given the file as it is now (read after the
    // lock of a shared file is taken) and makes its changes; the file is then
    // written once, whole, or not at all. A lock that cannot be had, a change
    // abandoned or a file that cannot be written leave the file as it was.
    Status edit(const std::function<void(IniDocument &)> &changes) const;

    // Single changes, each an edit of its own.
    Status writeString(const QString &section, const QString &key, const QString &value) const;
    Status writeInteger(const QString &section, const QString &key, int value) const;
    Status writeBool(const QString &section, const QString &key, bool value) const;
    Status deleteKey(const QString &section, const QString &key) const;
    Status eraseSection(const QString &section) const;

private:
    IniDocument current() const;
    Status editUnlocked(const std::function<void(IniDocument &)> &changes) const;

    QString m_path;
    IniSharing m_sharing = IniSharing::Private;
    std::chrono::milliseconds m_lockTimeout = kIniLockTimeout;
};

} // namespace qorid
