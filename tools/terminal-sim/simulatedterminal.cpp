/*
 * Keeps the state of one simulated terminal and drives it through SimulatedTerminalLink
 * in-process. Every link operation except enableDevice, refreshData, fetchNextUser and connectTo
 * goes through attempt, which checks the connection, counts one request on the shared terminal and
 * then applies any failure code set for that operation. readUserList and readTemplates start a
 * listing by setting a cursor, and fetchNextUser walks it over the same user list. Several links
 * may share one terminal, so stop-after counts requests from all of them together.
 */
#include "terminal-sim/simulatedterminal.h"

namespace qorid::sim {

using terminals::kErrorConnectionLost;
using terminals::kErrorNotConnected;

// Options 1 to 56 and 66 are first set to 0 so that option() finds each of them; the assignments
// that follow overwrite only a few.
SimulatedTerminal::SimulatedTerminal()
{
    // Values a terminal out of the box might hold.
    for (int number = 1; number <= 56; ++number)
        m_options[number] = 0;
    m_options[66] = 0;
    m_options[1] = 10;  // administrators
    m_options[2] = 1;   // device number
    m_options[4] = 10;  // idle minutes
    m_options[5] = 3;   // lock duration
    m_options[9] = 3;   // baud rate index
    m_options[13] = 1;  // network on
    m_options[18] = 87; // idle mode
    m_options[22] = 65535;
    m_options[23] = 55;
    m_options[24] = 35;
    m_options[25] = 35;
}

// A number with no entry gives nullopt, which readOption reports as kErrorUnknownOption.
std::optional<int> SimulatedTerminal::option(int number) const
{
    const auto found = m_options.find(number);
    if (found == m_options.end())
        return std::nullopt;
    return found->second;
}

// The clock keeps running with the computer's clock: after a set one hour ahead, the offset is
// 3600 and every read adds it.
QDateTime SimulatedTerminal::clock() const { return QDateTime::currentDateTime().addSecs(m_clockOffsetSeconds); }

// secsTo is signed, so a time in the past stores a negative offset.
void SimulatedTerminal::setClock(const QDateTime &time) { m_clockOffsetSeconds = QDateTime::currentDateTime().secsTo(time); }

// The stop check comes before the count: with stop-after 2, the first two requests raise
// m_requests to 2, and the third finds the terminal stopped and returns false.
bool SimulatedTerminal::takeRequest()
{
    if (isStopped())
        return false;
    ++m_requests;
    return true;
}

// 0 means that no failure is set and the operation succeeds.
int SimulatedTerminal::failureOf(TerminalOperation operation) const
{
    const auto found = m_failures.find(operation);
    return found == m_failures.end() ? 0 : found->second;
}

SimulatedTerminal SimulatedTerminal::demo()
{
    SimulatedTerminal terminal;
    terminal.addUser({1, QStringLiteral("Anna Berg"), QStringLiteral("4000123")});
    terminal.addUser({2, QStringLiteral("Carl Dunn"), {}});
    terminal.addUser({123, QStringLiteral("Eva Frost"), QStringLiteral("4000777")});
    terminal.addUser({123456, QStringLiteral("Gus Hale"), {}});
    return terminal;
}

// The order is: not connected, then stopped, then the failure code. Only the stop breaks the link;
// a failure code leaves it connected for the next request.
bool SimulatedTerminalLink::attempt(TerminalOperation operation)
{
    if (!m_connected) {
        m_lastError = kErrorNotConnected;
        return false;
    }
    if (!m_terminal.takeRequest()) {
        m_connected = false;
        m_lastError = kErrorConnectionLost;
        return false;
    }
    m_lastError = m_terminal.failureOf(operation);
    return m_lastError == 0;
}

// Not routed through attempt, so it counts no request and ignores failure codes and the stop;
// while disconnected it does nothing.
void SimulatedTerminalLink::enableDevice(int, bool enabled)
{
    if (m_connected)
        m_terminal.setEnabled(enabled);
}

std::optional<int> SimulatedTerminalLink::readOption(int, int option)
{
    if (!attempt(TerminalOperation::ReadOption))
        return std::nullopt;
    const auto value = m_terminal.option(option);
    if (!value)
        m_lastError = kErrorUnknownOption;
    return value;
}

// setOption creates an option that did not exist, so a later readOption of that number succeeds.
bool SimulatedTerminalLink::writeOption(int, int option, int value)
{
    if (!attempt(TerminalOperation::WriteOption))
        return false;
    m_terminal.setOption(option, value);
    return true;
}

// Sets the offset to about zero, because the computer's time is both the reference and the target.
bool SimulatedTerminalLink::setClockFromComputer(int) { return setClockTo(QDateTime::currentDateTime()); }

bool SimulatedTerminalLink::setClockTo(const QDateTime &time)
{
    if (!attempt(TerminalOperation::SetClock))
        return false;
    m_terminal.setClock(time);
    return true;
}

std::optional<terminals::TerminalClock> SimulatedTerminalLink::readClock(int)
{
    if (!attempt(TerminalOperation::ReadClock))
        return std::nullopt;
    const QDateTime now = m_terminal.clock();
    return terminals::TerminalClock{now.date().year(), now.date().month(),  now.date().day(),
                                    now.time().hour(), now.time().minute(), now.time().second()};
}

// The cursor is cleared before attempt so that a failed listing leaves none, and fetchNextUser
// then returns nothing; user and template listings share this cursor and the same user list.
bool SimulatedTerminalLink::startListing(TerminalOperation operation)
{
    m_cursor.reset();
    if (!attempt(operation))
        return false;
    m_cursor = 0;
    return true;
}

bool SimulatedTerminalLink::readUserList(int) { return startListing(TerminalOperation::ReadUsers); }

bool SimulatedTerminalLink::readTemplates(int) { return startListing(TerminalOperation::ReadTemplates); }

// The address and port are kept even when the connection fails; connecting counts no request
// toward stop-after.
bool SimulatedTerminalLink::connectTo(const QString &address, int port)
{
    m_address = address;
    m_port = port;
    if (m_terminal.isStopped()) {
        m_connected = false;
        m_lastError = kErrorNotConnected;
        return false;
    }
    m_lastError = m_terminal.failureOf(TerminalOperation::Connect);
    m_connected = m_lastError == 0;
    return m_connected;
}

void SimulatedTerminalLink::disconnect()
{
    m_connected = false;
    m_cursor.reset();
}

// The card is cleared first, so fetchedCardNumber is empty after the end, a drop or any refusal.
// The drop check comes before the end check: with a drop of 4 and four users, the fifth call
// breaks the connection instead of ending the listing. Fetching counts no request.
std::optional<terminals::TerminalUser> SimulatedTerminalLink::fetchNextUser(int)
{
    m_fetchedCard.clear();
    if (!m_connected || !m_cursor)
        return std::nullopt;
    const auto drop = m_terminal.dropAfter();
    if (drop && *m_cursor >= static_cast<std::size_t>(*drop)) {
        m_connected = false;
        m_lastError = kErrorConnectionLost;
        return std::nullopt;
    }
    const auto &users = m_terminal.users();
    if (*m_cursor >= users.size())
        return std::nullopt;
    const SimulatedUser &user = users.at((*m_cursor)++);
    m_fetchedCard = user.cardNumber;
    return terminals::TerminalUser{user.enrolNumber, user.name};
}

// Counts a refresh only while connected.
void SimulatedTerminalLink::refreshData(int)
{
    if (m_connected)
        m_terminal.countRefresh();
}

QString SimulatedTerminalLink::fetchedCardNumber() { return m_fetchedCard; }

} // namespace qorid::sim
