#pragma once
// The numbered messages of the system database, in the message language.

#include "platform/db/database.h"

#include <QString>

#include <optional>

namespace qorid {

class MessageCatalog {
public:
    // `system` is the GlobalIDHR connection; it may be closed, in which case
    // a message's text is its number and its header is "\n\r" alone.
    MessageCatalog(const Database &system, QString language);

    const QString &language() const { return m_language; }

    // The message in the message language, or the number in decimal when the
    // table has no such message.
    QString text(int number) const;
    // Message 778, the number and "\n\r" when the number exists; otherwise
    // message 779 and "\n\r".
    QString header(int number) const;
    // The message whose English text equals `english` (ignoring case), in the
    // message language; otherwise `english` itself.
    QString translate(const QString &english) const;
    // The standard error text: header, text, "\n\r", then the error's own text.
    QString errorText(int number, const QString &error) const;

private:
    QString languageColumn() const;
    std::optional<QString> lookup(int number) const;

    const Database &m_system;
    QString m_language;
};

} // namespace qorid
