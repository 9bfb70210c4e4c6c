/*
 * Converts paths written with backslashes into slash form, finds existing files whose names differ
 * only in case, and ensures a folder ends with a separator.
 */
#include "platform/pathutil.h"

#include <QDir>
#include <QFileInfo>

namespace qorid {

QString toNativeSeparators(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// Returns the first entry in the folder's listing whose name matches regardless of case, hidden
// and system entries included; an empty folder means the current one.
static QString findEntryIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString resolveCaseInsensitive(const QString &path)
{
    const QString normalised = toNativeSeparators(path);
    // A path that already exists as written is returned without listing any folder.
    if (normalised.isEmpty() || QFileInfo::exists(normalised))
        return normalised;

    const bool absolute = normalised.startsWith(QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // current keeps a trailing slash after each part, so the next candidate is formed by appending
    // the part.
    QString current = absolute ? QStringLiteral("/") : QString();
    bool stillResolving = true;
    for (const QString &part : parts) {
        QString chosen = part;
        // "." and ".." pass through as written.
        if (stillResolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString candidate = current.isEmpty() ? part : current + part;
            // For example, with "/data/access/floor.ini" on disk, "/Data/Access/Floor.ini" is
            // rebuilt part by part into the on-disk spelling.
            if (!QFileInfo::exists(candidate)) {
                const QString match = findEntryIgnoringCase(current, part);
                if (match.isEmpty())
                    stillResolving = false; // nothing below a missing folder can exist
                else
                    chosen = match;
            }
        }
        current += chosen + QLatin1Char('/');
    }
    // The slash added after the last part is removed unless the input ended in one, or the result
    // is the root itself.
    if (!normalised.endsWith(QLatin1Char('/')) && current.endsWith(QLatin1Char('/')) && current != QLatin1String("/"))
        current.chop(1);
    return current;
}

QString withTrailingSeparator(const QString &folder)
{
    const QString normalised = toNativeSeparators(folder);
    if (normalised.endsWith(QLatin1Char('/')))
        return normalised;
    return normalised + QLatin1Char('/');
}

} // namespace qorid
