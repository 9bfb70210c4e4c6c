#pragma once
// What travels to and from a proximity card writer: the ASCII commands that
// write and read a card, the number conversions behind them, and how a read
// answer is turned back into a card number.
//
// Commands have no terminator. A standard write is "BD" + ten upper-case
// hexadecimal digits + "BSY"; a Wiegand write carries "0000", the site code
// in two digits and the identifier in four; "BR" reads the card on the writer.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qorid::cardwriter {

// The texts the operator sees.
inline const QString kSuccessfullyWroteCard = QStringLiteral("Successfully Wrote Card");
inline const QString kUnableToWriteCard = QStringLiteral("Unable to write card");
// A read that got no answer within the time-out.
inline const QString kUnableToReadCard = QStringLiteral("Unable to read card");
inline const QString kSiteCodeOutOfRange = QStringLiteral("Site code out of range, needs to be in range 0 -255.");
inline const QString kIdNumberOutOfRange = QStringLiteral("ID number out of range, needs to be in range 0 -65535.");
inline const QString kPlaceCardOnWriter = QStringLiteral("Please place the card on the writer");
inline const QString kEmployeeNumberPrefix = QStringLiteral("Employee Number : ");
inline const QString kWiegandEmployeeNumberPrefix = QStringLiteral("Wiegand Employee Number : ");
inline const QString kWiegandSiteCodePrefix = QStringLiteral("Wiegand Site code : ");

inline constexpr int kCardNumberDigits = 8;
inline constexpr int kStandardHexDigits = 10;

QByteArray readCommand(); // "BR"

// The last eight characters of an employee number, left-padded with "0" to
// eight: the card-number part of a standard write.
QString cardDigitsOf(const QString &employeeNumber);

// "BD" + the hexadecimal form of the decimal number "0" + site code + the
// card digits of `employeeNumber` + "BSY". Fails, sending nothing, when
// that text is not a whole number, or when the number needs more than the
// ten digits the command has room for.
Result<QByteArray> standardWriteCommand(const QString &siteCode, const QString &employeeNumber);

// "BD0000" + site code (0..255) in two hexadecimal digits + identifier
// (0..65535) in four + "BSY". Fails with the conversion error for a value
// that is not a whole number, and with the range message for one outside
// its range; the site code is checked first.
Result<QByteArray> wiegandWriteCommand(const QString &siteCode, const QString &identifier);

// The error a text gets when it is not a whole number.
QString notAWholeNumberText(const QString &text);

// A card read back from the writer.
struct CardReading {
    QString hexText;           // the answer, trimmed
    quint64 value = 0;         // read as a hexadecimal number
    QString employeeNumber;    // the last eight decimal digits, padded to eight
    int wiegandIdentifier = 0; // the last four hexadecimal digits
    int wiegandSiteCode = 0;   // the two before them
};

// Decodes the writer's answer to a read ("0005F5E5D2\r\n"); letters may be
// of either case. An answer that is not a hexadecimal number of at most
// sixteen digits is an error saying so.
Result<CardReading> decodeCardAnswer(const QString &answer);

// The lines a card reading adds to the answer log, after the answer itself:
// the decimal value, then the Wiegand identifier and site code.
QStringList cardReadingLogLines(const CardReading &reading);

// An answer line as the log and the command line show it: without its
// terminator.
QString withoutLineEnd(const QString &line);

} // namespace qorid::cardwriter
