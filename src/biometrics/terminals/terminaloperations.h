#pragma once
// What the "Biometric Units" window does to one terminal: set its clock,
// read its options and users into the log, write the default options and
// single options. Each operation connects, works and disconnects; the
// terminal's own keypad is disabled in between. Every step is written to
// the log as the operator reads it there; messages go through the notifier.
// A failed operation tells the operator which terminal, which operation and
// what the error means (terminalerrors.h); a terminal that is gone or a
// cancel ends the operation without sending anything more.

#include "biometrics/terminals/terminallink.h"
#include "biometrics/terminals/terminalregister.h"
#include "frame/notifier.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qorid {
class AppContext;
}

namespace qorid::terminals {

using TerminalLog = std::function<void(const QString &line)>;

// The log line of an option value: its label followed by the value
// ("Language: English" for option 3 worth 0, "Language Other:" + value else).
QString optionLogLine(int option, int value);
// An enrol number as the listing shows it: left-padded with "0" to five digits.
QString bioIdText(int enrolNumber);
// The options "Get Unit Info" reads, in order: 1 to 56 and 66.
const std::vector<int> &listedOptions();

// One option of the Settings page: what "Update" writes, how it logs, how
// messages name the update, and the values a terminal is sent at all.
struct SingleOption {
    int option = 0;
    QString logLabel;
    QString operation;
    QString entryCaption;
    int lowest = 0;
    int highest = 0;
};
// The ranges are this program's: a lock held open up to 10 seconds (as on
// the fingerprint units), match thresholds of 1 to 100 (0 would let any
// finger match), time points 0 to 255 (255 is off).
inline const SingleOption kLockDurationOption{
    5, QStringLiteral("Updated Lock Duration: "), QStringLiteral("Update Lock Duration"), QStringLiteral("Lock Duration"), 1, 10};
inline const SingleOption kOneToManyOption{
    23, QStringLiteral("1:N Threshold: "), QStringLiteral("Update 1:N Threshold"), QStringLiteral("1:N Threshold"), 1, 100};
inline const SingleOption kOneToOneOption{
    25, QStringLiteral("1:1 Match Threshold: "), QStringLiteral("Update 1:1 Threshold"), QStringLiteral("1:1 Threshold"), 1, 100};
inline const SingleOption kRegistrationOption{
    24, QStringLiteral("Registration Threshold: "), QStringLiteral("Update Registration Threshold"), QStringLiteral("Registration Threshold"), 1,
    100};
inline const SingleOption kPowerOffOption{
    19, QStringLiteral("Power off Time Point(255:off): "), QStringLiteral("Turn Off Power off Time"), QStringLiteral("Power off Time Point"), 0, 255};
inline const SingleOption kPowerOnOption{
    20, QStringLiteral("Power on Time Point(255:off): "), QStringLiteral("Turn Off Power on Time"), QStringLiteral("Power on Time Point"), 0, 255};
inline const SingleOption kHibernationOption{21,
                                             QStringLiteral("Automatic Hiberation Point(255:off): "),
                                             QStringLiteral("Turn Off Hiberation Time"),
                                             QStringLiteral("Automatic Hiberation Point"),
                                             0,
                                             255};
// The value the three "Turn Off" buttons write.
inline constexpr int kTimePointOff = 255;

// The operator's message for a value outside the option's range ("Lock
// Duration must be from 1 to 10; -5 was not sent."), nothing when it fits.
std::optional<QString> optionRangeProblem(const SingleOption &option, int value);

inline const QString kMustBeOnlineMessage = QStringLiteral("Clock Must be Online for time to be set");
inline const QString kTimeSetMessage = QStringLiteral("Time set correctly");
inline const QString kTimeNotSetMessage = QStringLiteral("Time not set");
inline const QString kCancelledLogLine = QStringLiteral("Cancelled by the operator.");

// How an operation ended.
enum class OperationEnd {
    Done,
    Failed,    // the operator was told which terminal, what and why
    Cancelled, // stopped between two requests at the operator's wish
    Refused,   // not started: the row, the port, a value or the role did not allow it
};

// The link as one operation sees it: once the terminal is gone (not
// reachable, silent, dropped) or the operator cancelled, no further request
// is sent and each call fails at once with that code. After a cancel the
// closing requests still pass, so the terminal gets its keypad back.
class OperationGuard : public TerminalLink {
public:
    explicit OperationGuard(TerminalLink &link) : m_link(link) {}

    // Asked before each request; true stops the operation.
    void setCancelRequested(std::function<bool()> cancelRequested) { m_cancelRequested = std::move(cancelRequested); }
    // A new operation: no stop, not closing.
    void start();
    void setClosing(bool closing) { m_closing = closing; }
    // The code that stopped the operation; 0 while it may go on.
    int stopCode() const { return m_stopCode; }
    bool stopped() const { return m_stopCode != 0; }
    // Whether the last call was not sent at all (stopped before it).
    bool lastCallBlocked() const { return m_blocked; }

    void enableDevice(int machine, bool enabled) override;
    std::optional<int> readOption(int machine, int option) override;
    bool writeOption(int machine, int option, int value) override;
    bool setClockFromComputer(int machine) override;
    int lastError() const override { return m_blocked ? m_stopCode : m_link.lastError(); }
    std::optional<TerminalClock> readClock(int machine) override;
    bool readUserList(int machine) override;
    bool connectTo(const QString &address, int port) override;
    void disconnect() override;
    std::optional<TerminalUser> fetchNextUser(int machine) override;
    void refreshData(int machine) override;
    bool readTemplates(int machine) override;
    QString fetchedCardNumber() override { return m_link.fetchedCardNumber(); }

private:
    // Whether the next request may be sent.
    bool pass();
    // After a request: a code that ends the operation stops it.
    void note(bool succeeded);

    TerminalLink &m_link;
    std::function<bool()> m_cancelRequested;
    int m_stopCode = 0;
    bool m_closing = false;
    bool m_blocked = false;
};

class TerminalOperations {
public:
    // For no logged-in user: the simulators and tests.
    TerminalOperations(TerminalLink &link, TerminalLog log, Notifier &notifier);
    // For the logged-in user: the operations that change a terminal (not
    // "Get Unit Info") first check that the role allows managing
    // biometric units, and end Refused (told) when it does not.
    TerminalOperations(TerminalLink &link, TerminalLog log, AppContext &context);

    // Runs when an operation failed or was cancelled, before the operator is
    // told: the window brings its log into view.
    void setShowLog(std::function<void()> showLog) { m_showLog = std::move(showLog); }
    // Asked between requests: true cancels the operation.
    void setCancelRequested(std::function<bool()> cancelRequested) { m_link.setCancelRequested(std::move(cancelRequested)); }

    // "Set Time": only on a row that reads online (not master).
    OperationEnd setTime(const Terminal &terminal);
    // "Get Unit Info": every option, then the user list.
    OperationEnd readTerminal(const Terminal &terminal);
    // "Set Defaults": language, idle time, the lock duration typed, then the
    // default option table, each read back and logged.
    OperationEnd writeDefaults(const Terminal &terminal, int lockDuration);
    // One "Update" button: write, read back, log.
    OperationEnd updateOption(const Terminal &terminal, const SingleOption &option, int value);

private:
    struct Failure {
        int code = 0;
        QString step;   // added to the operation's name, e.g. "(option 18)"
        QString prefix; // a line before the message, e.g. "Time not set"
    };

    // Starts an operation on `terminal`: false (told to the operator) when its
    // port is not a number.
    bool begin(const Terminal &terminal, const QString &operation);
    // Ends it: the log and the operator learn of a failure or a cancel.
    OperationEnd finish();
    void fail(int code, const QString &step = {}, const QString &prefix = {});
    bool connectTerminal();
    void disconnectTerminal();
    QString readBackText(int option);
    QString notReadText() const;
    void logErrorLine(const QString &operation);
    void listUsers(bool withCardNumbers);
    void writeAndCheck(int option, int value);

    OperationGuard m_link;
    TerminalLog m_log;
    bool changesAllowed();

    AppContext *m_context = nullptr;
    Notifier &m_notifier;
    std::function<void()> m_showLog;
    Terminal m_terminal;
    QString m_operation;
    std::optional<Failure> m_failure;
    // The operation has done what it was for; a link lost afterwards (while
    // confirming) does not make it a failure.
    bool m_settled = false;
};

// The operator's text for a port that is not a whole number.
QString portConversionError(const QString &portText);

} // namespace qorid::terminals
