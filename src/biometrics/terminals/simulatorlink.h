#pragma once
// A terminal reached over TCP through the line protocol of our terminal
// simulator (tools/terminal-sim): the demo site's terminal and manual tests.
//
// Requests are one line each, words separated by spaces: "GETOPTION 1 5".
// Replies are one line: "OK" with tab-separated fields, "ERR" and the
// terminal's error code, or "END" after the last user. The simulator greets
// a connection with "OK", or "ERR code" when it refuses it.
//
// Every wait runs a local event loop with a deadline, so the window stays
// painted while a terminal is slow; a terminal that goes silent or closes
// the connection fails the call with kErrorTimedOut or kErrorConnectionLost.
// A reply line longer than kMaxReplyLineBytes is no answer of a terminal:
// the connection is dropped and the call fails with kErrorBadReply.

#include "biometrics/terminals/terminallink.h"

#include <QByteArray>
#include <QStringList>
#include <QTcpSocket>

#include <optional>

namespace qorid {
class Settings;
}

namespace qorid::terminals {

inline constexpr int kDefaultTerminalWaitMs = 10000;
inline constexpr qsizetype kMaxReplyLineBytes = 16 * 1024;

// How long one request waits for its reply: ReplyWait (milliseconds) of
// section "Terminal" in QorID.Ini, read at each use; 10 seconds by default.
inline const QString kTerminalTimingsSection = QStringLiteral("Terminal");
inline const QString kTerminalReplyWaitKey = QStringLiteral("ReplyWait");
int terminalReplyWaitMs(const Settings &settings);

class SimulatorTerminalLink : public TerminalLink {
public:
    explicit SimulatorTerminalLink(int waitMs = kDefaultTerminalWaitMs);
    ~SimulatorTerminalLink() override;

    void enableDevice(int machine, bool enabled) override;
    std::optional<int> readOption(int machine, int option) override;
    bool writeOption(int machine, int option, int value) override;
    bool setClockFromComputer(int machine) override;
    int lastError() const override { return m_lastError; }
    std::optional<TerminalClock> readClock(int machine) override;
    bool readUserList(int machine) override;
    bool connectTo(const QString &address, int port) override;
    void disconnect() override;
    std::optional<TerminalUser> fetchNextUser(int machine) override;
    void refreshData(int machine) override;
    bool readTemplates(int machine) override;
    QString fetchedCardNumber() override { return m_fetchedCard; }

private:
    enum class Reply {
        Ok,
        End,
        Failed
    };
    // Sends one request and waits for its reply line; the fields after "OK"
    // go to `fields`. Failed sets lastError.
    Reply exchange(const QString &request, QStringList *fields = nullptr);
    // Waits for one line; nothing when the wait ran out or the link broke
    // (lastError says which).
    std::optional<QByteArray> awaitLine();
    Reply interpret(const QByteArray &line, QStringList *fields);

    QTcpSocket m_socket;
    QByteArray m_received;
    int m_waitMs;
    int m_lastError = 0;
    QString m_fetchedCard;
};

} // namespace qorid::terminals
