/*
 * MessageCatalog reads the messages table of the system database. A row is picked by its key or by
 * its English text, and the column used is "message" followed by the language code. text, header
 * and errorText all build on lookup by number. When the connection is closed, text falls back to
 * the number and translate to the English text.
 */
#include "frame/messages.h"

#include <QSqlRecord>

namespace qorid {

MessageCatalog::MessageCatalog(const Database &system, QString language) : m_system(system), m_language(std::move(language)) {}

QString MessageCatalog::languageColumn() const
{
    // The column name cannot be bound; only a plain language code makes one.
    for (const QChar c : m_language) {
        // Example: language "DE" reads messageDE, while "d-e" or a non-ASCII letter reads
        // messageEN.
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return QStringLiteral("messageEN");
    }
    return QStringLiteral("message") + m_language;
}

static std::optional<QString> columnText(QSqlQuery &query, const QString &column)
{
    const int index = query.record().indexOf(column);
    if (index < 0)
        return std::nullopt;
    return query.value(index).toString();
}

std::optional<QString> MessageCatalog::lookup(int number) const
{
    if (!m_system.isOpen())
        return std::nullopt;
    auto result = m_system.query(SqlQuery(QStringLiteral("select * from messages where ikey = ?"), {number}));
    if (!result || !result->next())
        return std::nullopt;
    // A row that exists but lacks the language column gives empty text, not the number.
    return columnText(result.value(), languageColumn()).value_or(QString());
}

QString MessageCatalog::text(int number) const { return lookup(number).value_or(QString::number(number)); }

QString MessageCatalog::header(int number) const
{
    if (!m_system.isOpen())
        return QStringLiteral("\n\r");
    // header queries the message twice when it exists: once here and again through text.
    if (lookup(number))
        return text(778) + QLatin1Char(' ') + QString::number(number) + QStringLiteral("\n\r");
    return text(779) + QStringLiteral("\n\r");
}

QString MessageCatalog::translate(const QString &english) const
{
    if (!m_system.isOpen())
        return english;
    auto result = m_system.query(SqlQuery(QStringLiteral("select * from messages where upper(MessageEN) = upper(?)"), {english}));
    if (!result || !result->next())
        return english;
    return columnText(result.value(), languageColumn()).value_or(english);
}

QString MessageCatalog::errorText(int number, const QString &error) const { return header(number) + text(number) + QStringLiteral("\n\r") + error; }

} // namespace qorid
