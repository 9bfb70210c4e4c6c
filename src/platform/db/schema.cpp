/*
 * Looks up table columns by name and writes text constants for table definitions.
 */
#include "platform/db/schema.h"

namespace qorid {

// Matches names case-insensitively; nullptr when no column matches.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString sqlTextLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace qorid
