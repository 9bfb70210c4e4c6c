#pragma once
// Windows-style initialisation files: [sections] of key=value lines.
//
// Every call opens the file, does its work and closes it again; nothing is
// cached, so a value written by one window is seen by the next reader at once.
// Sections, keys and the file name itself are matched without regard to case.
// Writes replace the file through a temporary file and a rename, so a reader
// never sees half a file; lines the writer does not touch (comments, junk)
// are kept as they were.

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace qorid {

class IniFile {
public:
    explicit IniFile(QString path);

    // The path as given, with backslashes turned into slashes.
    const QString &path() const { return m_path; }
    // The path of the file on disk: an existing file whose name differs only
    // in case is found; otherwise the path as given.
    QString resolvedPath() const;
    bool exists() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, "$hex" or "0xhex"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // "1"/"0", any integer (non-zero is true), "true"/"false"; anything else gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    Status writeString(const QString &section, const QString &key, const QString &value) const;
    Status writeInteger(const QString &section, const QString &key, int value) const;
    // Booleans are written "1" and "0".
    Status writeBool(const QString &section, const QString &key, bool value) const;
    Status deleteKey(const QString &section, const QString &key) const;
    Status eraseSection(const QString &section) const;

private:
    QString m_path;
};

} // namespace qorid
