/*
 * Loads the lang rows of one form into memory once, keeping the key and the chosen language's
 * column in table order. It then answers lookups by key prefix from that list.
 */
#include "frame/formtranslations.h"

#include <QSqlRecord>

namespace qorid {

namespace {

bool isLanguageCode(const QString &language)
{
    static const QStringList codes{QStringLiteral("SP"), QStringLiteral("EN"), QStringLiteral("IT"), QStringLiteral("DE"),
                                   QStringLiteral("FR"), QStringLiteral("PO"), QStringLiteral("GA")};
    // The code is upper-cased, so "en" is accepted and selects the column "EN".
    return codes.contains(language.toUpper());
}

} // namespace

Result<FormTranslations> FormTranslations::load(const Database &system, const QString &form, const QString &language)
{
    // The language names a column, so only the known codes are accepted.
    if (!isLanguageCode(language))
        return makeError(QStringLiteral("%1 is not a language of the translations").arg(language));
    auto rows = system.query(SqlQuery(QStringLiteral("select * from lang where upper(form) = upper(?)"), {form}));
    if (!rows)
        return makeError(rows.error());
    FormTranslations translations;
    const int keyColumn = rows->record().indexOf(QStringLiteral("Objeto"));
    // If the column is absent, indexOf gives -1 and every translation reads as empty, so text
    // gives nothing.
    const int textColumn = rows->record().indexOf(language.toUpper());
    while (rows->next())
        translations.m_rows.emplace_back(rows->value(keyColumn).toString(), rows->value(textColumn).toString());
    return translations;
}

std::optional<QString> FormTranslations::text(const QString &key) const
{
    for (const auto &[rowKey, translation] : m_rows) {
        // The first row in table order whose key begins with `key` wins, so a lookup of
        // "cboType.1" can return the row "cboType.10" when that row comes first.
        if (!rowKey.startsWith(key, Qt::CaseSensitive))
            continue;
        if (translation.isEmpty())
            return std::nullopt;
        QString converted = translation;
        converted.replace(QChar(21), QLatin1Char('\n'));
        converted.replace(QChar(22), QLatin1Char('\r'));
        return converted;
    }
    return std::nullopt;
}

} // namespace qorid
