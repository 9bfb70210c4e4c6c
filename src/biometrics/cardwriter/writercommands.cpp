/*
 * Builds the ASCII commands for a proximity card writer and decodes its read answers, keeping no
 * state. Every number is checked before a command is built, so a bad value becomes an error rather
 * than a malformed command. A read answer is parsed as hexadecimal and split back into decimal
 * card digits and Wiegand fields.
 */
#include "biometrics/cardwriter/writercommands.h"

#include "frame/recordservices.h"

#include <limits>
#include <optional>

namespace qorid::cardwriter {

namespace {

const QByteArray kCommandStart = QByteArrayLiteral("BD");
const QByteArray kCommandEnd = QByteArrayLiteral("BSY");

constexpr int kMaxSiteCode = 255;
constexpr int kMaxIdentifier = 65535;
constexpr int kMaxAnswerHexDigits = 16;
// The largest value that fits in ten hexadecimal digits; a site code of five digits or more can
// pass it, e.g. site "99999" gives 9999999999999.
constexpr quint64 kLargestStandardNumber = 0xFFFFFFFFFFull; // ten hexadecimal digits

// Only '0' to '9': QChar::isDigit would also take digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// A whole number in decimal, with an optional sign, as typed by the
// operator; nothing for anything else.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Upper-case hexadecimal, left-padded with '0' to the width, e.g. hexDigits(12, 2) gives "0C"; a
// longer value is not cut, so callers check ranges first.
QByteArray hexDigits(quint64 value, int width) { return QByteArray::number(value, 16).toUpper().rightJustified(width, '0'); }

} // namespace

QByteArray readCommand() { return QByteArrayLiteral("BR"); }

QString cardDigitsOf(const QString &employeeNumber) { return padWithZeros(employeeNumber.right(kCardNumberDigits), kCardNumberDigits); }

QString notAWholeNumberText(const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

Result<QByteArray> standardWriteCommand(const QString &siteCode, const QString &employeeNumber)
{
    // Example: site "0012" and employee "12345" give "0001200012345", the number 1200012345, hex
    // 4786BC39, so the command is "BD004786BC39BSY".
    const QString decimal = QStringLiteral("0") + siteCode.trimmed() + cardDigitsOf(employeeNumber);
    if (!allDigits(decimal))
        return makeError(notAWholeNumberText(decimal));
    bool ok = false;
    const quint64 number = decimal.toULongLong(&ok, 10);
    // The writer takes exactly ten digits; a number that needs more would
    // reach it as a malformed command and write a wrong card.
    if (!ok || number > kLargestStandardNumber)
        return makeError(QStringLiteral("The card number %1 is too large for the card writer.").arg(decimal));
    return kCommandStart + hexDigits(number, kStandardHexDigits) + kCommandEnd;
}

Result<QByteArray> wiegandWriteCommand(const QString &siteCode, const QString &identifier)
{
    const auto site = wholeNumber(siteCode);
    if (!site)
        return makeError(notAWholeNumberText(siteCode));
    if (*site < 0 || *site > kMaxSiteCode)
        return makeError(kSiteCodeOutOfRange);
    const auto id = wholeNumber(identifier);
    if (!id)
        return makeError(notAWholeNumberText(identifier));
    if (*id < 0 || *id > kMaxIdentifier)
        return makeError(kIdNumberOutOfRange);
    // Example: site "12" and identifier "1234" give "BD00000C04D2BSY"; the range checks above keep
    // both fields at their widths.
    return kCommandStart + QByteArrayLiteral("0000") + hexDigits(quint64(*site), 2) + hexDigits(quint64(*id), 4) + kCommandEnd;
}

Result<CardReading> decodeCardAnswer(const QString &answer)
{
    CardReading reading;
    reading.hexText = answer.trimmed();
    // At most sixteen digits keeps the value within quint64, so toULongLong cannot overflow.
    bool ok = !reading.hexText.isEmpty() && reading.hexText.size() <= kMaxAnswerHexDigits;
    // toULongLong would also take a "0x" prefix or a sign; the writer sends bare digits.
    for (const QChar c : reading.hexText)
        ok = ok && (isAsciiDigit(c) || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')));
    if (ok)
        reading.value = reading.hexText.toULongLong(&ok, 16);
    if (!ok)
        return makeError(QStringLiteral("The card writer's answer \"%1\" is not a card number (hexadecimal digits expected).").arg(reading.hexText));

    // Worked on "0005F5E5D2": value 100001234, employee number "00001234", last six "F5E5D2",
    // identifier 0xE5D2 = 58834, site code 0xF5 = 245; an answer shorter than six digits is padded
    // first.
    reading.employeeNumber = cardDigitsOf(QString::number(reading.value));
    const QString lastSix = padWithZeros(reading.hexText, 6).right(6);
    reading.wiegandIdentifier = lastSix.right(4).toInt(nullptr, 16);
    reading.wiegandSiteCode = lastSix.left(2).toInt(nullptr, 16);
    return reading;
}

QStringList cardReadingLogLines(const CardReading &reading)
{
    return {QString::number(reading.value), kWiegandEmployeeNumberPrefix + QString::number(reading.wiegandIdentifier),
            kWiegandSiteCodePrefix + QString::number(reading.wiegandSiteCode)};
}

QString withoutLineEnd(const QString &line)
{
    QString text = line;
    // Strips any trailing run of CR and LF in either order, so "ABC\r\n" gives "ABC" and a bare
    // terminator gives an empty string.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace qorid::cardwriter
