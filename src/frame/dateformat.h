#pragma once
// Date formats as operators write them in settings ("dd/mm/yyyy",
// "mmmm yyyy", "ddd d mmm yy", "hh:nn") and the process-wide short date.
//
// The letters are those the settings files are written with: "m" is the
// month (the minute only right after an hour), "n" the minute, letters are
// read without regard to case, and text in single or double quotes is shown
// as it is. Qt's own format strings use other letters, so every format
// coming from a setting goes through toQtDateTimeFormat before use.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qorid {

// The process-wide short date format, used for dates written to settings and
// report files and shown on screen.
inline const QString kShortDateFormat = QStringLiteral("dd/mm/yyyy");

// The same format in Qt's letters.
QString toQtDateTimeFormat(const QString &format);

// `moment` written with a format of the operator's letters. Day and month
// names are English.
QString formatDateTime(const QString &format, const QDateTime &moment);
QString formatDate(const QString &format, const QDate &date);

// A date in the short date format ("dd/mm/yyyy"; one-digit days and months
// and two-digit years are accepted, a two-digit year below 50 is in this
// century); nullopt when the text is not such a date.
std::optional<QDate> parseShortDate(const QString &text);
QString shortDateText(const QDate &date);

} // namespace qorid
