#include "frame/dateformat.h"

#include <QRegularExpression>

namespace qorid {

namespace {

// Formats that stand for the operator's regional settings, fixed here to the
// settings the program has always set for itself.
const QString kQtShortDate = QStringLiteral("dd/MM/yyyy");
const QString kQtLongDate = QStringLiteral("dd MMMM yyyy");
const QString kQtShortTime = QStringLiteral("hh:mm");
const QString kQtLongTime = QStringLiteral("hh:mm:ss");

// Builds a Qt format, keeping literal text quoted so that no letter of it is
// taken for one of Qt's own specifiers.
class QtFormatBuilder {
public:
    void specifier(const QString &letters)
    {
        closeLiteral();
        m_text += letters;
    }

    void literal(const QString &text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\'')) {
                // Qt reads a doubled quote as one quote, inside quotes or out.
                m_text += QStringLiteral("''");
            } else if (c.isLetter()) {
                if (!m_inQuotes) {
                    m_text += QLatin1Char('\'');
                    m_inQuotes = true;
                }
                m_text += c;
            } else {
                // Qt reads every character that is not a letter as itself.
                closeLiteral();
                m_text += c;
            }
        }
    }

    QString take()
    {
        closeLiteral();
        return m_text;
    }

private:
    void closeLiteral()
    {
        if (m_inQuotes) {
            m_text += QLatin1Char('\'');
            m_inQuotes = false;
        }
    }

    QString m_text;
    bool m_inQuotes = false;
};

qsizetype runLength(const QString &format, qsizetype at)
{
    const QChar letter = format.at(at).toLower();
    qsizetype end = at;
    while (end < format.size() && format.at(end).toLower() == letter)
        ++end;
    return end - at;
}

bool startsWithAt(const QString &format, qsizetype at, const QString &word)
{
    return format.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString toQtDateTimeFormat(const QString &format)
{
    QtFormatBuilder out;
    // "m" right after an hour is the minute.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();

        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out.literal(format.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (startsWithAt(format, i, QStringLiteral("am/pm")) || startsWithAt(format, i, QStringLiteral("a/p"))) {
            // Qt has only the two-letter markers; the case of the first letter
            // chooses upper or lower case, as it does in the operator's format.
            out.specifier(c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"));
            i += startsWithAt(format, i, QStringLiteral("am/pm")) ? 5 : 3;
            continue;
        }
        if (startsWithAt(format, i, QStringLiteral("ampm"))) {
            out.specifier(QStringLiteral("AP"));
            i += 4;
            continue;
        }

        const qsizetype run = c.isLetter() ? runLength(format, i) : 1;
        bool hourToken = false;
        switch (lower.unicode()) {
        case 'd':
            if (run <= 4)
                out.specifier(QString(run, QLatin1Char('d')));
            else
                out.specifier(run == 5 ? kQtShortDate : kQtLongDate);
            break;
        case 'm':
            if (afterHour && run <= 2)
                out.specifier(QString(run, QLatin1Char('m')));
            else
                out.specifier(QString(std::min<qsizetype>(run, 4), QLatin1Char('M')));
            break;
        case 'y': out.specifier(run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy")); break;
        case 'h':
            out.specifier(run == 1 ? QStringLiteral("h") : QStringLiteral("hh"));
            hourToken = true;
            break;
        case 'n': out.specifier(run == 1 ? QStringLiteral("m") : QStringLiteral("mm")); break;
        case 's': out.specifier(run == 1 ? QStringLiteral("s") : QStringLiteral("ss")); break;
        case 'z': out.specifier(run < 3 ? QStringLiteral("z") : QStringLiteral("zzz")); break;
        case 'c': out.specifier(kQtShortDate + QLatin1Char(' ') + kQtLongTime); break;
        case 't': out.specifier(run == 1 ? kQtShortTime : kQtLongTime); break;
        default: out.literal(format.mid(i, run)); break;
        }
        if (c.isLetter())
            afterHour = hourToken;
        i += run;
    }
    return out.take();
}

QString formatDateTime(const QString &format, const QDateTime &moment) { return moment.toString(toQtDateTimeFormat(format)); }

QString formatDate(const QString &format, const QDate &date) { return formatDateTime(format, QDateTime(date, QTime(0, 0))); }

std::optional<QDate> parseShortDate(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})\\s*$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.captured(3).toInt();
    if (match.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString shortDateText(const QDate &date) { return formatDate(kShortDateFormat, date); }

} // namespace qorid
