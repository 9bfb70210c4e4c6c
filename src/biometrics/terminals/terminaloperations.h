#pragma once
// What the "Biometric Units" window does to one terminal: set its clock,
// read its options and users into the log, write the default options and
// single options. Each operation connects, works and disconnects; the
// terminal's own keypad is disabled in between. Every step is written to
// the log as the operator reads it there; messages go through the notifier.

#include "biometrics/terminals/terminallink.h"
#include "biometrics/terminals/terminalregister.h"
#include "frame/notifier.h"

#include <QString>

#include <functional>

namespace qorid::terminals {

using TerminalLog = std::function<void(const QString &line)>;

// The log line of an option value: its label followed by the value
// ("Language: English" for option 3 worth 0, "Language Other:" + value else).
QString optionLogLine(int option, int value);
// An enrol number as the listing shows it: left-padded with "0" to five digits.
QString bioIdText(int enrolNumber);
// The options "Get Unit Info" reads, in order: 1 to 56 and 66.
const std::vector<int> &listedOptions();

// One option of the Settings page: what "Update" writes and how it logs.
struct SingleOption {
    int option = 0;
    QString logLabel;
};
inline const SingleOption kLockDurationOption{5, QStringLiteral("Updated Lock Duration: ")};
inline const SingleOption kOneToManyOption{23, QStringLiteral("1:N Threshold: ")};
inline const SingleOption kOneToOneOption{25, QStringLiteral("1:1 Match Threshold: ")};
inline const SingleOption kRegistrationOption{24, QStringLiteral("Registration Threshold: ")};
inline const SingleOption kPowerOffOption{19, QStringLiteral("Power off Time Point(255:off): ")};
inline const SingleOption kPowerOnOption{20, QStringLiteral("Power on Time Point(255:off): ")};
inline const SingleOption kHibernationOption{21, QStringLiteral("Automatic Hiberation Point(255:off): ")};
// The value the three "Turn Off" buttons write.
inline constexpr int kTimePointOff = 255;

inline const QString kMustBeOnlineMessage = QStringLiteral("Clock Must be Online for time to be set");
inline const QString kTimeSetMessage = QStringLiteral("Time set correctly");
inline const QString kTimeNotSetMessage = QStringLiteral("Time not set");

class TerminalOperations {
public:
    TerminalOperations(TerminalLink &link, TerminalLog log, Notifier &notifier);

    // "Set Time": only on a row that reads online (not master).
    void setTime(const Terminal &terminal);
    // "Get Unit Info": every option, then the user list.
    void readTerminal(const Terminal &terminal);
    // "Set Defaults": language, idle time, the lock duration typed, then the
    // default option table, each read back and logged.
    void writeDefaults(const Terminal &terminal, int lockDuration);
    // One "Update" button: write, read back, log.
    void updateOption(const Terminal &terminal, const SingleOption &option, int value);

private:
    // Connects for one operation: false when the port is not a number (shown
    // as an error) or the terminal cannot be reached (logged).
    bool connectTerminal(const Terminal &terminal);
    void disconnectTerminal();
    QString readBackText(int option);
    QString notReadText() const;
    void logErrorLine(const QString &operation);
    void listUsers(bool withCardNumbers);

    TerminalLink &m_link;
    TerminalLog m_log;
    Notifier &m_notifier;
};

// The operator's text for a port that is not a whole number.
QString portConversionError(const QString &portText);

} // namespace qorid::terminals
