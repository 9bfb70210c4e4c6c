/*
 * Turns error codes into operator text: errorMeaning looks a code up in one table,
 * endsTheOperation decides from its sign whether the link is finished, and failureMessage puts the
 * terminal, the operation, that meaning and the raw code into one sentence.
 */
#include "biometrics/terminals/terminalerrors.h"

#include "biometrics/terminals/terminalregister.h"

#include <array>
#include <utility>

namespace qorid::terminals {

namespace {

struct ErrorEntry {
    int code;
    const char *meaning;
};

// Searched front to back, so a code listed twice gets its first entry; 0 is listed so that a zero
// code reads "no error" rather than unexplained.
constexpr std::array kErrorTable = {
    ErrorEntry{kTerminalRefused, "the terminal refused the request"},
    ErrorEntry{kTerminalMemoryFault, "the terminal could not read or write its memory"},
    ErrorEntry{kTerminalMemoryFull, "the terminal's memory is full"},
    ErrorEntry{kTerminalNoSuchOption, "the terminal has no such option"},
    ErrorEntry{kTerminalNoData, "the terminal holds no data of that kind"},
    ErrorEntry{kTerminalBusy, "the terminal is busy with another request"},
    ErrorEntry{kTerminalClockFault, "the terminal's clock could not be read or set"},
    ErrorEntry{kTerminalBadParameter, "the terminal does not accept that value"},
    ErrorEntry{kTerminalPasswordRefused, "the terminal refused the connection (communication password)"},
    ErrorEntry{0, "no error"},
    ErrorEntry{kErrorNotConnected, "the terminal cannot be reached"},
    ErrorEntry{kErrorTimedOut, "the terminal did not answer in time"},
    ErrorEntry{kErrorConnectionLost, "the connection to the terminal was lost"},
    ErrorEntry{kErrorBadReply, "the terminal's answer could not be understood"},
    ErrorEntry{kErrorCancelled, "cancelled by the operator"},
};

} // namespace

QString errorMeaning(int code)
{
    for (const ErrorEntry &entry : kErrorTable) {
        if (entry.code == code)
            return QString::fromLatin1(entry.meaning);
    }
    // Any code absent from the table, such as 9 or -6, gets this text.
    return QStringLiteral("an error the terminal did not explain");
}

// Only the link's own codes are negative, so a terminal's refusal (1 to 11) lets the operation go
// on while -1 to -5 stop it.
bool endsTheOperation(int code) { return code < 0; }

QString failureMessage(const Terminal &terminal, const QString &operation, int code)
{
    const QString name = terminal.name.trimmed().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(terminal.name.trimmed());
    return QStringLiteral("%1 failed on terminal %2%3 (%4:%5): %6 (error %7).")
        .arg(operation, QString::number(terminal.clockId), name, terminal.address, terminal.port.trimmed(), errorMeaning(code),
             QString::number(code));
}

} // namespace qorid::terminals
