/*
 * Loads the card-holder captions from the system database into memory and looks up a caption among
 * them.
 */
#include "design/captiontable.h"

#include "design/templatetables.h"

#include <QSqlRecord>

namespace qorid {

Result<CaptionTable> CaptionTable::load(const Database &system)
{
    auto rows = system.query(cardHolderCaptionsQuery());
    if (!rows)
        return makeError(rows.error());
    std::vector<FieldCaption> captions;
    // Rows keep the query's order; an empty result gives an empty table, not an error.
    while (rows->next()) {
        const QSqlRecord record = rows->record();
        captions.push_back({record.value(QStringLiteral("AFIELD")).toInt(), record.value(QStringLiteral("CAPTION")).toString(),
                            record.value(QStringLiteral("FIELDNAME")).toString()});
    }
    return CaptionTable(std::move(captions));
}

std::optional<FieldCaption> CaptionTable::findByCaption(const QString &caption) const
{
    for (const FieldCaption &row : m_rows) {
        // When two captions differ only in case, the first one wins.
        if (row.caption.compare(caption, Qt::CaseInsensitive) == 0)
            return row;
    }
    return std::nullopt;
}

} // namespace qorid
