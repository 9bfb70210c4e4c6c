/*
 * Maps a connection's database type name to its back end, splits a "server - path" location into
 * its two parts, and looks up one "NAME=value" parameter of a connection.
 */
#include "platform/db/backend.h"

namespace qorid {

BackendKind backendKindFromType(const QString &databaseType)
{
    // The name is trimmed and upper-cased first, so " mssql" is MSSQL; every other name, the empty
    // one included, is taken as InterBase.
    const QString type = databaseType.trimmed().toUpper();
    if (type == QLatin1String("STANDARD"))
        return BackendKind::Standard;
    if (type == QLatin1String("MSSQL"))
        return BackendKind::MsSql;
    return BackendKind::InterBase;
}

ServerLocation splitServerLocation(const QString &location)
{
    static const QString separator = QStringLiteral(" - ");
    // Only the first separator splits: "a - b - c" gives server "a" and path "b - c".
    const qsizetype at = location.indexOf(separator);
    if (at < 0)
        return {QString(), location};
    return {location.left(at), location.mid(at + separator.size())};
}

QString ConnectionSpec::parameter(const QString &key) const
{
    // The key is matched case-insensitively and "=" is appended, so "PATH" does not match a line
    // "PATHS=x"; the first matching line wins, and a missing key answers an empty string.
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : parameters) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace qorid
