// Date formats of settings and templates turned into Qt's format letters.

#include "frame/dateformat.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Day, month and year letters map whatever their case. m counts as minutes after an hour or where
// n is used. y becomes yy and yyy becomes yyyy. ddddd and c expand to whole patterns.
// Double-quoted text becomes single-quoted with inner apostrophes doubled. Other letters are
// quoted so that Qt prints them as written.
TEST(DateFormat, OperatorLettersBecomeQtLetters)
{
    const struct {
        const char *format;
        const char *qt;
    } cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy"},
        {"DD/MM/YYYY", "dd/MM/yyyy"},
        {"d/m/yy", "d/M/yy"},
        {"mmm yyyy", "MMM yyyy"},
        {"mmmm yyyy", "MMMM yyyy"},
        {"ddd d mmmm", "ddd d MMMM"},
        {"dddd", "dddd"},
        {"y", "yy"},
        {"yyy", "yyyy"},
        {"hh:nn", "hh:mm"},
        {"hh:mm", "hh:mm"}, // a month right after the hour is the minute
        {"h:mm:ss", "h:mm:ss"},
        {"mm/dd hh:nn:ss", "MM/dd hh:mm:ss"},
        {"hh:nn am/pm", "hh:mm ap"},
        {"hh:nn AM/PM", "hh:mm AP"},
        {"ddddd", "dd/MM/yyyy"},
        {"c", "dd/MM/yyyy hh:mm:ss"},
        {"'Issued' dd.mm.yyyy", "'Issued' dd.MM.yyyy"},
        {"\"Expires:\" mmm", "'Expires': MMM"},
        {"dd \"o'clock\"", "dd 'o''clock'"},
        {"\"'\"yy", "''yy"},
        {"Week x", "'Week' 'x'"},
        {"", ""},
    };
    // One test covers every row, so the streamed format names the row that failed.
    for (const auto &c : cases)
        EXPECT_EQ(toQtDateTimeFormat(QString::fromLatin1(c.format)), QString::fromLatin1(c.qt)) << c.format;
}

// hh:nn am/pm turns 17:04 into 05:04 pm: with an am/pm marker the hour follows a 12-hour clock.
// Names of days and months come out in English.
TEST(DateFormat, FormatsWithEnglishNames)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(17, 4, 9));
    const struct {
        const char *format;
        const char *text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"}, {"d/m/yy", "5/3/24"}, {"mmmm yyyy", "March 2024"},      {"ddd d mmm", "Tue 5 Mar"},
        {"dddd", "Tuesday"},          {"hh:nn", "17:04"},   {"hh:nn am/pm", "05:04 pm"},      {"'Issued' dd.mm.yyyy", "Issued 05.03.2024"},
        {"yyyymmdd", "20240305"},     {"Week x", "Week x"}, {"hh \"o'clock\"", "17 o'clock"}, {"\"'\"yy", "'24"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromLatin1(c.format), moment), QString::fromLatin1(c.text)) << c.format;
    // kShortDateFormat gives a zero-padded day and month and a four-digit year.
    EXPECT_EQ(formatDate(kShortDateFormat, QDate(2025, 1, 15)), "15/01/2025");
}

// Surrounding spaces are trimmed and one-digit parts are accepted. A two-digit year falls in a
// window: 24 reads as 2024, but 99 reads as 1999.
TEST(DateFormat, ShortDatesParseOnlyWhenTheyAreDates)
{
    EXPECT_EQ(parseShortDate(QStringLiteral("15/03/2024")), QDate(2024, 3, 15));
    EXPECT_EQ(parseShortDate(QStringLiteral(" 1/2/2024 ")), QDate(2024, 2, 1));
    EXPECT_EQ(parseShortDate(QStringLiteral("29/02/24")), QDate(2024, 2, 29));
    EXPECT_EQ(parseShortDate(QStringLiteral("01/01/99")), QDate(1999, 1, 1));
    // An impossible day or month, year-first order, a trailing time, a missing year, empty text
    // and junk all give nullopt, never a partial date.
    for (const char *text : {"", "junk", "31/02/2024", "2024-03-15", "15/13/2024", "15/03/2024 17:00", "15/03"})
        EXPECT_EQ(parseShortDate(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(shortDateText(QDate(2024, 3, 15)), "15/03/2024");
}

} // namespace
