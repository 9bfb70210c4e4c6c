#pragma once
// A biometric terminal, simulated: option values, a clock, enrolled users
// with and without proximity cards, and failures with error codes on
// demand. SimulatedTerminalLink drives one in-process (the tests);
// TerminalSimServer serves one over TCP to the program (the demo).

#include "biometrics/terminals/terminallink.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qorid::sim {

// What the simulated terminal answers for an option it does not have.
inline constexpr int kErrorUnknownOption = terminals::kTerminalNoSuchOption;

struct SimulatedUser {
    int enrolNumber = 0;
    QString name;
    QString cardNumber; // empty: no card
};

// The operations a failure can be set on.
enum class TerminalOperation {
    Connect,
    ReadOption,
    WriteOption,
    SetClock,
    ReadClock,
    ReadUsers,
    ReadTemplates,
};

class SimulatedTerminal {
public:
    SimulatedTerminal();

    // Option values; every option 1 to 56 and 66 starts with a value.
    std::optional<int> option(int number) const;
    void setOption(int number, int value) { m_options[number] = value; }

    // The terminal's clock: the computer's clock moved by what was last set.
    QDateTime clock() const;
    void setClock(const QDateTime &time);

    const std::vector<SimulatedUser> &users() const { return m_users; }
    void addUser(SimulatedUser user) { m_users.push_back(std::move(user)); }
    void clearUsers() { m_users.clear(); }

    // The next call of `operation` (and every later one) fails with `code`;
    // clearFailure() ends that.
    void failWith(TerminalOperation operation, int code) { m_failures[operation] = code; }
    void clearFailure(TerminalOperation operation) { m_failures.erase(operation); }
    // The error code `operation` fails with, or 0.
    int failureOf(TerminalOperation operation) const;

    // The connection breaks after this many users have been fetched.
    void dropAfterUsers(std::optional<int> count) { m_dropAfterUsers = count; }
    std::optional<int> dropAfter() const { return m_dropAfterUsers; }

    // The terminal stops (switched off, cable pulled) once it has answered
    // this many requests: every later request and connection fails.
    void stopAfterRequests(std::optional<int> count) { m_stopAfterRequests = count; }
    // Counts one request; false when the terminal has stopped.
    bool takeRequest();
    bool isStopped() const { return m_stopAfterRequests && m_requests >= *m_stopAfterRequests; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int refreshCount() const { return m_refreshes; }
    void countRefresh() { ++m_refreshes; }

    // A terminal as the demo shows it: a few users, some with cards.
    static SimulatedTerminal demo();

private:
    std::map<int, int> m_options;
    qint64 m_clockOffsetSeconds = 0;
    std::vector<SimulatedUser> m_users;
    std::map<TerminalOperation, int> m_failures;
    std::optional<int> m_dropAfterUsers;
    std::optional<int> m_stopAfterRequests;
    int m_requests = 0;
    bool m_enabled = true;
    int m_refreshes = 0;
};

// A link to a terminal of this process, as the tests use it.
class SimulatedTerminalLink : public terminals::TerminalLink {
public:
    explicit SimulatedTerminalLink(SimulatedTerminal &terminal) : m_terminal(terminal) {}

    void enableDevice(int machine, bool enabled) override;
    std::optional<int> readOption(int machine, int option) override;
    bool writeOption(int machine, int option, int value) override;
    bool setClockFromComputer(int machine) override;
    // What the TCP server does with the time the program sent.
    bool setClockTo(const QDateTime &time);
    int lastError() const override { return m_lastError; }
    std::optional<terminals::TerminalClock> readClock(int machine) override;
    bool readUserList(int machine) override;
    bool connectTo(const QString &address, int port) override;
    void disconnect() override;
    std::optional<terminals::TerminalUser> fetchNextUser(int machine) override;
    void refreshData(int machine) override;
    bool readTemplates(int machine) override;
    QString fetchedCardNumber() override;

    const QString &address() const { return m_address; }
    int port() const { return m_port; }
    bool isConnected() const { return m_connected; }

private:
    bool attempt(TerminalOperation operation);
    bool startListing(TerminalOperation operation);

    SimulatedTerminal &m_terminal;
    QString m_address;
    int m_port = 0;
    bool m_connected = false;
    int m_lastError = 0;
    std::optional<std::size_t> m_cursor; // next user to fetch
    QString m_fetchedCard;
};

} // namespace qorid::sim
