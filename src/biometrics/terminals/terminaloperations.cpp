#include "biometrics/terminals/terminaloperations.h"

#include <QCoreApplication>

#include <array>
#include <map>
#include <utility>

namespace qorid::terminals {

namespace {

// The log labels of the options with a label of their own.
const std::map<int, QString> &optionLabels()
{
    static const std::map<int, QString> labels = {
        {1, QStringLiteral("Max Administrators: ")},
        {2, QStringLiteral("Device Number: ")},
        {4, QStringLiteral("Idle Mins: ")},
        {5, QStringLiteral("Lock Duration: ")},
        {6, QStringLiteral("Number of Attendance Alarms: ")},
        {7, QStringLiteral("Number of Operations Alarms: ")},
        {8, QStringLiteral("Repeat record Time: ")},
        {9, QStringLiteral("Baud Rate: ")},
        {10, QStringLiteral("Parity Check: ")},
        {11, QStringLiteral("Stop Bit: ")},
        {12, QStringLiteral("Date Separator: ")},
        {13, QStringLiteral("Network function: ")},
        {14, QStringLiteral("rs232: ")},
        {15, QStringLiteral("rs485: ")},
        {16, QStringLiteral("Voice: ")},
        {17, QStringLiteral("High Speed: ")},
        {18, QStringLiteral("Idle Mode (87:power off, 88: hibernate): ")},
        {19, QStringLiteral("Power off Time Point(255:off): ")},
        {20, QStringLiteral("Power on Time Point(255:off): ")},
        {21, QStringLiteral("Automatic Hiberation Point(255:off): ")},
        {22, QStringLiteral("Automatic Ring Point(65535:off): ")},
        {23, QStringLiteral("1:n Match Threshold:")},
        {24, QStringLiteral("Match Threshold during Registration: ")},
        {25, QStringLiteral("1:1 Match Threshold: ")},
        {26, QStringLiteral("Display Score: ")},
        {27, QStringLiteral("Number of Concurrent Unlock Users: ")},
        {28, QStringLiteral("Verify only card number: ")},
        {29, QStringLiteral("Network Speed(1:100M-H 4:10M-F 5 100M-f 8 - Auto other 10M - H): ")},
        {30, QStringLiteral("Card Must be registered: ")},
        {31, QStringLiteral("Wait Time After no Operation: ")},
        {32, QStringLiteral("Wait Time After Pin: ")},
        {33, QStringLiteral("Wait Time After Menu:")},
        {34, QStringLiteral("Time Format: ")},
        {35, QStringLiteral("1:1 must be used: ")},
        {66, QStringLiteral("Whether to display attendance state: ")},
    };
    return labels;
}

QString optionLabel(int option)
{
    if (option >= 36 && option <= 40)
        return QStringLiteral("Automatic ring %1: ").arg(option - 34);
    if (option >= 41 && option <= 56)
        return QStringLiteral("State change point (%1): ").arg(option - 40);
    const auto found = optionLabels().find(option);
    return found == optionLabels().end() ? QStringLiteral("Option %1: ").arg(option) : found->second;
}

// "Set Defaults" writes these after the language, idle time and lock
// duration, each read back and logged with its label.
constexpr std::array<std::pair<int, int>, 13> kDefaultOptions = {{
    {18, 88},    // idle mode: hibernate
    {19, 255},   // power-off time point: off
    {20, 255},   // power-on time point: off
    {21, 255},   // automatic hibernation point: off
    {22, 65535}, // automatic ring point: off
    {23, 45},    // 1:N match threshold
    {24, 25},    // registration threshold
    {25, 25},    // 1:1 match threshold
    {26, 0},     // display score
    {31, 10},    // wait after no operation
    {32, 10},    // wait after PIN
    {33, 60},    // wait after menu
    {34, 7},     // time format
}};

constexpr int kLanguageOption = 3;
constexpr int kIdleMinutesOption = 4;

} // namespace

QString optionLogLine(int option, int value)
{
    if (option == kLanguageOption)
        return value == 0 ? QStringLiteral("Language: English") : QStringLiteral("Language Other:") + QString::number(value);
    return optionLabel(option) + QString::number(value);
}

QString bioIdText(int enrolNumber) { return QStringLiteral("%1").arg(enrolNumber, 5, 10, QLatin1Char('0')); }

const std::vector<int> &listedOptions()
{
    static const std::vector<int> options = [] {
        std::vector<int> list;
        for (int option = 1; option <= 56; ++option)
            list.push_back(option);
        list.push_back(66);
        return list;
    }();
    return options;
}

QString portConversionError(const QString &portText) { return QStringLiteral("'%1' is not a valid integer value").arg(portText); }

TerminalOperations::TerminalOperations(TerminalLink &link, TerminalLog log, Notifier &notifier)
    : m_link(link), m_log(std::move(log)), m_notifier(notifier)
{
}

bool TerminalOperations::connectTerminal(const Terminal &terminal)
{
    bool numeric = false;
    const int port = terminal.port.trimmed().toInt(&numeric);
    if (!numeric) {
        m_notifier.reportError(portConversionError(terminal.port));
        return false;
    }
    if (!m_link.connectTo(terminal.address, port)) {
        logErrorLine(QStringLiteral("ConnectDevice"));
        return false;
    }
    m_log(QStringLiteral("Device Connected."));
    m_link.enableDevice(kMachineNumber, false);
    return true;
}

void TerminalOperations::disconnectTerminal()
{
    m_link.refreshData(kMachineNumber);
    m_link.enableDevice(kMachineNumber, true);
    QCoreApplication::processEvents();
    m_link.disconnect();
    m_log(QStringLiteral("Device Disconnected."));
}

void TerminalOperations::logErrorLine(const QString &operation) { m_log(QStringLiteral("! %1 ErrorNo.=%2").arg(operation).arg(m_link.lastError())); }

QString TerminalOperations::readBackText(int option)
{
    // A value the terminal would not give is said so, rather than shown as 0.
    if (const auto value = m_link.readOption(kMachineNumber, option))
        return QString::number(*value);
    return notReadText();
}

QString TerminalOperations::notReadText() const { return QStringLiteral("not read (ErrorNo.=%1)").arg(m_link.lastError()); }

void TerminalOperations::setTime(const Terminal &terminal)
{
    if (terminal.state != TerminalState::Online) {
        m_notifier.inform(kMustBeOnlineMessage);
        return;
    }
    m_log(QStringLiteral("setting time for ") + QString::number(terminal.clockId));
    if (!connectTerminal(terminal))
        return;
    if (m_link.setClockFromComputer(kMachineNumber)) {
        m_log(QStringLiteral("SetDeviceTime OK. "));
        m_notifier.inform(kTimeSetMessage);
        if (const auto clock = m_link.readClock(kMachineNumber))
            m_log(QStringLiteral("DeviceTime=%1-%2-%3 %4:%5:%6")
                      .arg(clock->year)
                      .arg(clock->month)
                      .arg(clock->day)
                      .arg(clock->hour)
                      .arg(clock->minute)
                      .arg(clock->second));
        else
            logErrorLine(QStringLiteral("GetDeviceTime"));
    } else {
        m_notifier.inform(kTimeNotSetMessage);
        logErrorLine(QStringLiteral("SetDeviceTime"));
    }
    disconnectTerminal();
}

void TerminalOperations::readTerminal(const Terminal &terminal)
{
    if (!connectTerminal(terminal))
        return;
    for (const int option : listedOptions()) {
        if (const auto value = m_link.readOption(kMachineNumber, option))
            m_log(optionLogLine(option, *value));
        else
            m_log(optionLabel(option) + notReadText());
    }
    if (!m_link.readUserList(kMachineNumber)) {
        logErrorLine(QStringLiteral("ReadUserList"));
    } else if (terminal.readsProximityCards()) {
        listUsers(true);
    } else if (m_link.readTemplates(kMachineNumber)) {
        m_log(QStringLiteral("Read in templates"));
        listUsers(false);
    } else {
        logErrorLine(QStringLiteral("ReadTemplates"));
    }
    disconnectTerminal();
}

void TerminalOperations::listUsers(bool withCardNumbers)
{
    int count = 0;
    while (const auto user = m_link.fetchNextUser(kMachineNumber)) {
        ++count;
        m_log(QStringLiteral("Employee :") + user->name + QStringLiteral(" Bio Id: ") + bioIdText(user->enrolNumber));
        if (withCardNumbers) {
            const QString card = m_link.fetchedCardNumber();
            if (!card.isEmpty())
                m_log(QStringLiteral("Card number:") + card);
        }
    }
    // A listing cut short (the terminal went away) must not read as complete.
    if (m_link.lastError() != 0)
        logErrorLine(QStringLiteral("FetchUser"));
    m_log(QStringLiteral("Number of Employees:") + QString::number(count));
}

void TerminalOperations::writeDefaults(const Terminal &terminal, int lockDuration)
{
    if (!connectTerminal(terminal))
        return;
    (void)m_link.writeOption(kMachineNumber, kLanguageOption, 0);
    m_log(QStringLiteral("Language: English"));
    (void)m_link.writeOption(kMachineNumber, kIdleMinutesOption, 0);
    m_log(QStringLiteral("Idle Mins set to: ") + readBackText(kIdleMinutesOption));
    (void)m_link.writeOption(kMachineNumber, kLockDurationOption.option, lockDuration);
    // Each line is logged just before the next option is written.
    QString pending = kLockDurationOption.logLabel + readBackText(kLockDurationOption.option);
    for (const auto &[option, value] : kDefaultOptions) {
        m_log(pending);
        (void)m_link.writeOption(kMachineNumber, option, value);
        pending = optionLabel(option) + readBackText(option);
    }
    m_log(pending);
    disconnectTerminal();
}

void TerminalOperations::updateOption(const Terminal &terminal, const SingleOption &option, int value)
{
    if (!connectTerminal(terminal))
        return;
    (void)m_link.writeOption(kMachineNumber, option.option, value);
    m_log(option.logLabel + readBackText(option.option));
    disconnectTerminal();
}

} // namespace qorid::terminals
