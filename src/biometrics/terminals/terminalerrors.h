#pragma once
// The error codes a terminal call ends with (TerminalLink::lastError) and
// what each means to the operator. Positive codes come from the terminal;
// zero and negative codes from the program's own link to it. One table, so
// the log's "ErrorNo.=" and the operator's message always agree.

#include <QString>

namespace qorid::terminals {

struct Terminal;

// Codes the terminals give.
inline constexpr int kTerminalRefused = 1;
inline constexpr int kTerminalMemoryFault = 2;
inline constexpr int kTerminalMemoryFull = 3;
inline constexpr int kTerminalNoSuchOption = 4;
inline constexpr int kTerminalNoData = 5;
inline constexpr int kTerminalBusy = 6;
inline constexpr int kTerminalClockFault = 7;
inline constexpr int kTerminalBadParameter = 8;
inline constexpr int kTerminalPasswordRefused = 11;

// Codes the program's own links give.
inline constexpr int kErrorNotConnected = -1;
inline constexpr int kErrorTimedOut = -2;
inline constexpr int kErrorConnectionLost = -3;
inline constexpr int kErrorBadReply = -4;
inline constexpr int kErrorCancelled = -5;

// What `code` means, in the operator's words ("the terminal did not answer
// in time"); a code outside the table is said to be unknown.
QString errorMeaning(int code);

// Whether the link to the terminal is gone after `code` (not reachable,
// silent, dropped, garbled or cancelled): the operation cannot go on.
bool endsTheOperation(int code);

// The operator's message for a failed operation: the terminal, the
// operation and the error's meaning, e.g. "Set Time failed on terminal 30001
// "Front" (10.0.0.5:4370): the terminal cannot be reached (error -1)."
QString failureMessage(const Terminal &terminal, const QString &operation, int code);

} // namespace qorid::terminals
