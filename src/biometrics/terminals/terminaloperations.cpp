/*
 * Runs the Biometric Units operations on one terminal through OperationGuard, a TerminalLink
 * wrapper that keeps the first code ending the link, or a cancel, and then refuses further
 * requests, except closing ones after a cancel. Each operation keeps one order: role and value
 * checks, begin (resets the guard and failure state, checks the port), connectTerminal, its own
 * requests, disconnectTerminal, then finish, which turns the stop code or the first recorded
 * failure into the result and the operator's message. fail keeps only the first failure, and
 * m_settled marks that the operation's purpose was reached. Helpers at the top build option log
 * labels and the option list.
 */
#include "biometrics/terminals/terminaloperations.h"

#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QCoreApplication>

#include <array>
#include <map>
#include <utility>

namespace qorid::terminals {

namespace {

// The log labels of the options with a label of their own.
const std::map<int, QString> &optionLabels()
{
    // Built once on first use; option 3 is absent because optionLogLine words the language itself,
    // and 36 to 56 because optionLabel numbers them.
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
    // Numbered from option - 34, so option 36 gives "Automatic ring 2: " and 40 gives 6; options
    // 41 to 56 give state change points 1 to 16.
    if (option >= 36 && option <= 40)
        return QStringLiteral("Automatic ring %1: ").arg(option - 34);
    if (option >= 41 && option <= 56)
        return QStringLiteral("State change point (%1): ").arg(option - 40);
    const auto found = optionLabels().find(option);
    // An option neither in a range nor in the map, such as 60, gets the generic "Option 60: "
    // label.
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
    // Any nonzero value is appended without a space, so 2 gives "Language Other:2".
    if (option == kLanguageOption)
        return value == 0 ? QStringLiteral("Language: English") : QStringLiteral("Language Other:") + QString::number(value);
    return optionLabel(option) + QString::number(value);
}

// Field width 5 with '0' fill: 42 gives "00042"; a longer number such as 123456 is shown whole.
QString bioIdText(int enrolNumber) { return QStringLiteral("%1").arg(enrolNumber, 5, 10, QLatin1Char('0')); }

const std::vector<int> &listedOptions()
{
    // Filled once by the immediately invoked lambda: 57 entries, 1 to 56 in order, then 66.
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

std::optional<QString> optionRangeProblem(const SingleOption &option, int value)
{
    // Both bounds are inclusive: for the lock duration (1 to 10), 1 and 10 pass, while 0 or 11
    // produce the message.
    if (value >= option.lowest && value <= option.highest)
        return std::nullopt;
    return QStringLiteral("%1 must be from %2 to %3; %4 was not sent.")
        .arg(option.entryCaption, QString::number(option.lowest), QString::number(option.highest), QString::number(value));
}

// --- the guard ----------------------------------------------------------------

void OperationGuard::start()
{
    // The cancel callback is kept across operations; only the stop, closing and blocked state is
    // cleared.
    m_stopCode = 0;
    m_closing = false;
    m_blocked = false;
}

// A cancel is polled only while nothing has stopped and the guard is not closing, so the close
// cannot itself be cancelled. After a cancel (-5) closing requests pass; after a silent or lost
// link (-2, -3) even they are blocked. m_blocked records the verdict, so a blocked call's
// lastError is the stop code, not the inner link's older error.
bool OperationGuard::pass()
{
    const bool cancelPasses = m_closing && m_stopCode == kErrorCancelled;
    if (m_stopCode == 0 && !m_closing && m_cancelRequested && m_cancelRequested())
        m_stopCode = kErrorCancelled;
    m_blocked = m_stopCode != 0 && !cancelPasses;
    return !m_blocked;
}

void OperationGuard::note(bool succeeded)
{
    // Only the first ending code is kept, and only a negative one: a terminal refusal such as 4
    // (no such option) leaves the operation running. The inner link's lastError is read, since
    // this call was sent.
    if (!succeeded && m_stopCode == 0 && endsTheOperation(m_link.lastError()))
        m_stopCode = m_link.lastError();
}

void OperationGuard::enableDevice(int machine, bool enabled)
{
    if (!pass())
        return;
    m_link.enableDevice(machine, enabled);
    // enableDevice returns nothing, so a zero lastError counts as success.
    note(m_link.lastError() == 0);
}

std::optional<int> OperationGuard::readOption(int machine, int option)
{
    if (!pass())
        return std::nullopt;
    const auto value = m_link.readOption(machine, option);
    note(value.has_value());
    return value;
}

bool OperationGuard::writeOption(int machine, int option, int value)
{
    if (!pass())
        return false;
    const bool written = m_link.writeOption(machine, option, value);
    note(written);
    return written;
}

bool OperationGuard::setClockFromComputer(int machine)
{
    if (!pass())
        return false;
    const bool set = m_link.setClockFromComputer(machine);
    note(set);
    return set;
}

std::optional<TerminalClock> OperationGuard::readClock(int machine)
{
    if (!pass())
        return std::nullopt;
    const auto clock = m_link.readClock(machine);
    note(clock.has_value());
    return clock;
}

bool OperationGuard::readUserList(int machine)
{
    if (!pass())
        return false;
    const bool ready = m_link.readUserList(machine);
    note(ready);
    return ready;
}

bool OperationGuard::readTemplates(int machine)
{
    if (!pass())
        return false;
    const bool ready = m_link.readTemplates(machine);
    note(ready);
    return ready;
}

bool OperationGuard::connectTo(const QString &address, int port)
{
    if (!pass())
        return false;
    const bool connected = m_link.connectTo(address, port);
    note(connected);
    return connected;
}

void OperationGuard::disconnect()
{
    // Never blocked, so the connection closes even after a lost link; clearing m_blocked makes
    // lastError report the inner link again.
    m_blocked = false;
    m_link.disconnect();
}

std::optional<TerminalUser> OperationGuard::fetchNextUser(int machine)
{
    if (!pass())
        return std::nullopt;
    const auto user = m_link.fetchNextUser(machine);
    // No user with lastError 0 is the normal end of the list, not a failure.
    note(user.has_value() || m_link.lastError() == 0);
    return user;
}

void OperationGuard::refreshData(int machine)
{
    if (!pass())
        return;
    m_link.refreshData(machine);
    note(m_link.lastError() == 0);
}

// --- the operations -----------------------------------------------------------

TerminalOperations::TerminalOperations(TerminalLink &link, TerminalLog log, Notifier &notifier)
    : m_link(link), m_log(std::move(log)), m_notifier(notifier)
{
}

// A context turns on the role check in changesAllowed, and messages go through its notifier.
TerminalOperations::TerminalOperations(TerminalLink &link, TerminalLog log, AppContext &context)
    : m_link(link), m_log(std::move(log)), m_context(&context), m_notifier(context.notifier())
{
}

bool TerminalOperations::changesAllowed()
{
    if (!m_context)
        return true;
    // A refusal is told with the Status's error text, and the caller ends Refused.
    const Status allowed = mayManageBiometricUnits(*m_context);
    if (!allowed)
        m_notifier.inform(allowed.error());
    return allowed.ok();
}

// State from the previous operation is reset before the port check, so even a refused start leaves
// no stale failure or stop code. The trimmed port must convert: " 4370 " passes, "43a0" or a
// number too large for int fails and is quoted untrimmed.
bool TerminalOperations::begin(const Terminal &terminal, const QString &operation)
{
    m_terminal = terminal;
    m_operation = operation;
    m_failure.reset();
    m_settled = false;
    m_link.start();
    bool numeric = false;
    (void)terminal.port.trimmed().toInt(&numeric);
    if (!numeric)
        m_notifier.reportError(portConversionError(terminal.port));
    return numeric;
}

// Keeps only the first failure, so the message names the earliest step that went wrong.
void TerminalOperations::fail(int code, const QString &step, const QString &prefix)
{
    if (!m_failure)
        m_failure = Failure{code, step, prefix};
}

OperationEnd TerminalOperations::finish()
{
    // A cancel outranks any recorded failure, whether it shows as the guard's stop code or as a
    // failure recorded with code -5.
    if (m_link.stopCode() == kErrorCancelled || (m_failure && m_failure->code == kErrorCancelled)) {
        m_log(kCancelledLogLine);
        if (m_showLog)
            m_showLog();
        m_notifier.inform(QStringLiteral("%1 on terminal %2 was cancelled.").arg(m_operation, QString::number(m_terminal.clockId)));
        return OperationEnd::Cancelled;
    }
    // A stop with nothing recorded, such as a link lost while reading options, becomes the
    // failure; once m_settled is set (Set Time after the clock was set), a later loss is ignored
    // and the result is Done.
    if (!m_failure && m_link.stopped() && !m_settled)
        fail(m_link.stopCode());
    if (!m_failure)
        return OperationEnd::Done;
    if (m_showLog)
        m_showLog();
    // The step is appended to the name, e.g. "Set Defaults (option 18)", and a prefix goes on its
    // own line above the message.
    const QString operation = m_failure->step.isEmpty() ? m_operation : m_operation + QLatin1Char(' ') + m_failure->step;
    const QString message = failureMessage(m_terminal, operation, m_failure->code);
    m_notifier.reportError(m_failure->prefix.isEmpty() ? message : m_failure->prefix + QLatin1Char('\n') + message);
    return OperationEnd::Failed;
}

bool TerminalOperations::connectTerminal()
{
    // begin already proved the trimmed port converts. A failed connect is recorded and the caller
    // goes straight to finish without disconnecting.
    if (!m_link.connectTo(m_terminal.address, m_terminal.port.trimmed().toInt())) {
        logErrorLine(QStringLiteral("ConnectDevice"));
        fail(m_link.lastError());
        return false;
    }
    m_log(QStringLiteral("Device Connected."));
    // Not checked here: if disabling ends the link, the guard blocks the following requests and
    // finish reports the stop code.
    m_link.enableDevice(kMachineNumber, false);
    return true;
}

void TerminalOperations::disconnectTerminal()
{
    // After a cancel only what gives the terminal its keypad back is sent;
    // after a lost link nothing is.
    m_link.setClosing(true);
    // setClosing(true) is what lets the guard pass the enable after a cancel; it stays set until
    // the next begin calls start.
    if (!m_link.stopped())
        m_link.refreshData(kMachineNumber);
    m_link.enableDevice(kMachineNumber, true);
    QCoreApplication::processEvents();
    m_link.disconnect();
    m_log(QStringLiteral("Device Disconnected."));
}

// E.g. "! ConnectDevice ErrorNo.=-1"; read through the guard, so a blocked call logs the stop
// code.
void TerminalOperations::logErrorLine(const QString &operation) { m_log(QStringLiteral("! %1 ErrorNo.=%2").arg(operation).arg(m_link.lastError())); }

QString TerminalOperations::readBackText(int option)
{
    // A value the terminal would not give is said so, rather than shown as 0.
    if (const auto value = m_link.readOption(kMachineNumber, option))
        return QString::number(*value);
    return notReadText();
}

QString TerminalOperations::notReadText() const { return QStringLiteral("not read (ErrorNo.=%1)").arg(m_link.lastError()); }

// Role, the row's online state, then the port in begin: nothing is sent unless all three allow it.
OperationEnd TerminalOperations::setTime(const Terminal &terminal)
{
    if (!changesAllowed())
        return OperationEnd::Refused;
    if (terminal.state != TerminalState::Online) {
        m_notifier.inform(kMustBeOnlineMessage);
        return OperationEnd::Refused;
    }
    if (!begin(terminal, QStringLiteral("Set Time")))
        return OperationEnd::Refused;
    m_log(QStringLiteral("setting time for ") + QString::number(terminal.clockId));
    if (!connectTerminal())
        return finish();
    if (m_link.setClockFromComputer(kMachineNumber)) {
        m_log(QStringLiteral("SetDeviceTime OK. "));
        // Settled as soon as the clock is set, so a failing clock read-back after it is only
        // logged and the result stays Done.
        m_settled = true;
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
        logErrorLine(QStringLiteral("SetDeviceTime"));
        // The failure carries "Time not set" as a line above the message.
        fail(m_link.lastError(), {}, kTimeNotSetMessage);
    }
    disconnectTerminal();
    return finish();
}

OperationEnd TerminalOperations::readTerminal(const Terminal &terminal)
{
    if (!begin(terminal, QStringLiteral("Get Unit Info")))
        return OperationEnd::Refused;
    if (!connectTerminal())
        return finish();
    // An option the terminal refuses is logged as not read and the loop goes on; the loop ends at
    // the first stop, and a call the guard blocked logs nothing.
    for (const int option : listedOptions()) {
        if (m_link.stopped())
            break;
        if (const auto value = m_link.readOption(kMachineNumber, option))
            m_log(optionLogLine(option, *value));
        else if (!m_link.lastCallBlocked())
            m_log(optionLabel(option) + notReadText());
    }
    if (m_link.stopped()) {
        // The terminal went away or the operator cancelled: no listing.
    } else if (!m_link.readUserList(kMachineNumber)) {
        logErrorLine(QStringLiteral("ReadUserList"));
        fail(m_link.lastError(), QStringLiteral("(reading the user list)"));
    } else if (terminal.readsProximityCards()) {
        listUsers(true);
    } else if (m_link.readTemplates(kMachineNumber)) {
        m_log(QStringLiteral("Read in templates"));
        listUsers(false);
    } else {
        logErrorLine(QStringLiteral("ReadTemplates"));
        fail(m_link.lastError(), QStringLiteral("(reading the templates)"));
    }
    disconnectTerminal();
    return finish();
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
    if (m_link.lastError() != 0) {
        // Read through the guard, so a cancel found before a fetch records -5 and finish reports a
        // cancel rather than a failure.
        logErrorLine(QStringLiteral("FetchUser"));
        fail(m_link.lastError(), QStringLiteral("(listing the users)"));
    }
    // Logged even after a failure, counting the users fetched until then.
    m_log(QStringLiteral("Number of Employees:") + QString::number(count));
}

void TerminalOperations::writeAndCheck(int option, int value)
{
    // A failed write is recorded as "(option N)" but does not stop the operation; the read-back
    // that follows still logs what the terminal reports.
    if (!m_link.writeOption(kMachineNumber, option, value))
        fail(m_link.lastError(), QStringLiteral("(option %1)").arg(option));
}

OperationEnd TerminalOperations::writeDefaults(const Terminal &terminal, int lockDuration)
{
    if (!changesAllowed())
        return OperationEnd::Refused;
    // Checked first, so a lock duration outside 1 to 10 sends nothing, not even the connect.
    if (const auto problem = optionRangeProblem(kLockDurationOption, lockDuration)) {
        m_notifier.inform(*problem);
        return OperationEnd::Refused;
    }
    if (!begin(terminal, QStringLiteral("Set Defaults")))
        return OperationEnd::Refused;
    if (!connectTerminal())
        return finish();
    // Order on the terminal: language 0, idle minutes 0, the typed lock duration, then
    // kDefaultOptions in table order.
    writeAndCheck(kLanguageOption, 0);
    m_log(QStringLiteral("Language: English"));
    writeAndCheck(kIdleMinutesOption, 0);
    m_log(QStringLiteral("Idle Mins set to: ") + readBackText(kIdleMinutesOption));
    writeAndCheck(kLockDurationOption.option, lockDuration);
    // Each line is logged just before the next option is written.
    QString pending = kLockDurationOption.logLabel + readBackText(kLockDurationOption.option);
    for (const auto &[option, value] : kDefaultOptions) {
        m_log(pending);
        pending.clear();
        // The stop check follows the log, so the read-back taken just before a stop is still
        // logged and no further option is written.
        if (m_link.stopped())
            break;
        writeAndCheck(option, value);
        pending = optionLabel(option) + readBackText(option);
    }
    // After a full pass this holds option 34's line; after a break it is already empty.
    if (!pending.isEmpty())
        m_log(pending);
    disconnectTerminal();
    return finish();
}

OperationEnd TerminalOperations::updateOption(const Terminal &terminal, const SingleOption &option, int value)
{
    if (!changesAllowed())
        return OperationEnd::Refused;
    if (const auto problem = optionRangeProblem(option, value)) {
        m_notifier.inform(*problem);
        return OperationEnd::Refused;
    }
    if (!begin(terminal, option.operation))
        return OperationEnd::Refused;
    if (!connectTerminal())
        return finish();
    writeAndCheck(option.option, value);
    // Logged even when the write failed, showing what the terminal reports after the attempt.
    m_log(option.logLabel + readBackText(option.option));
    disconnectTerminal();
    return finish();
}

} // namespace qorid::terminals
