/*
 * Sends settings commands to one fingerprint unit over links made by UnitActivity::newLink. Every
 * operation except readReport first asks changesAllowed. sendReported is the common send: only
 * UnitStatus::Successful counts, and anything else is told to the operator as the status text plus
 * the command's suffix. The single-command setters go through sendAlone. setClock, initialise and
 * readReport keep one connection open for several commands. initialise and readReport drive lane 0
 * of a UnitProgress, and every return after begin calls end.
 */
#include "biometrics/fpmanager/unitsettings.h"

#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpunit/unitinfo.h"

namespace qorid::fpmanager {

using namespace fpunit;

// Error, timeout and cancelled statuses are all reported the same way, through the link's
// notifier, and all give false.
bool sendReported(UnitLink &link, const UnitCommand &command, const QString &failureSuffix)
{
    const UnitStatus status = link.sendCommand(command);
    if (status == UnitStatus::Successful)
        return true;
    link.reportProblem(statusText(status) + failureSuffix);
    return false;
}

// A refusal has already been shown to the operator by changesAllowed. A failed open returns false
// without a report here. The connection is closed whatever the send gave.
bool UnitSettings::sendAlone(const QString &address, const UnitCommand &command, const QString &failureSuffix)
{
    if (!m_activity.changesAllowed())
        return false;
    const auto link = m_activity.newLink();
    if (!link->openConnection(address))
        return false;
    const bool sent = sendReported(*link, command, failureSuffix);
    link->closeConnection();
    return sent;
}

bool UnitSettings::switchOnRealTimeMode(const QString &address)
{
    if (!sendAlone(address, request::realTimeModeOn(), suffix::kRealTimeSetting))
        return false;
    // Added only after the unit accepted real-time mode.
    m_activity.addReplyLine(kRealTimeModeOnLine);
    return true;
}

bool UnitSettings::switchSleepOff(const QString &address, const QString &failureSuffix)
{
    return sendAlone(address, request::sleepOff(), failureSuffix);
}

bool UnitSettings::setClock(const QString &address, const QDateTime &now)
{
    if (!m_activity.changesAllowed())
        return false;
    const auto link = m_activity.newLink();
    if (!link->openConnection(address))
        return false;
    const bool set = sendReported(*link, request::setDate(now.date()), suffix::kSettingDate)
        && sendReported(*link, request::setTime(now.time()), suffix::kSettingTime);
    link->closeConnection();
    return set;
}

bool UnitSettings::setPassword(const QString &address, int password)
{
    return sendAlone(address, request::setPassword(password), suffix::kSettingPassword);
}

bool UnitSettings::setMatchQuality(const QString &address, int quality)
{
    return sendAlone(address, request::setMatchQuality(quality), suffix::kSettingMatch);
}

bool UnitSettings::setLockDelay(const QString &address, int seconds)
{
    return sendAlone(address, request::setLockDelay(seconds), suffix::kSettingLockDelay);
}

void UnitSettings::initialise(const QString &address, UnitProgress &progress, const QDateTime &now)
{
    if (!m_activity.changesAllowed())
        return;
    struct Step {
        const char *caption;
        UnitCommand command;
        QString failureSuffix;
    };
    // initialUnitPassword is read from the settings while this table is built, before any
    // connection is opened.
    const Step steps[] = {
        {"Setting Sleep time", request::sleepOff(), suffix::kSettingSleepTime},
        {"Setting Default Password", request::setPassword(initialUnitPassword(m_activity.settings())), suffix::kSettingPassword},
        {"Setting Lock Delay", request::setLockDelay(1), suffix::kSettingLockDelay},
        {"Removing all Transactions", request::deleteAllTransactions(), suffix::kDeletingAll},
        {"Removing all employees", request::deleteAllEmployees(), suffix::kRemovingAllEmployees},
    };
    // Seven steps: the five table steps plus real-time mode and time.
    progress.begin(0, QStringLiteral("Initialising Unit"), 7);
    const auto link = m_activity.newLink();
    // An unreachable unit gets nothing sent, and the progress is still ended.
    if (!link->openConnection(address)) {
        progress.end(0);
        return;
    }
    for (const Step &step : steps) {
        progress.step(0, QString::fromLatin1(step.caption));
        // The first failed step closes the link and stops. Steps already sent are not undone.
        if (!sendReported(*link, step.command, step.failureSuffix)) {
            link->closeConnection();
            progress.end(0);
            return;
        }
    }
    // Closed before the last two steps because switchOnRealTimeMode and setClock each open their
    // own connection and check changesAllowed again.
    link->closeConnection();
    progress.step(0, QStringLiteral("Setting real time mode"));
    // A unit that refuses real-time mode is still set to the right time.
    [[maybe_unused]] const bool realTime = switchOnRealTimeMode(address);
    progress.step(0, QStringLiteral("Setting Time"));
    // Any failure is already reported, so the result is not needed here.
    [[maybe_unused]] const bool clockSet = setClock(address, now);
    progress.end(0);
}

std::optional<QStringList> UnitSettings::readReport(const QString &address, UnitProgress &progress)
{
    struct Part {
        const char *caption;
        UnitCommand command;
        QString failureSuffix;
        QStringList (*lines)(const QString &replyText);
    };
    // The staff part parses the reply into a staff list before formatting it. The other parts
    // format the reply text directly.
    const Part parts[] = {
        {"Getting Network Info", request::getNetworkInfo(), suffix::kNoNetworkInfo, networkInfoLines},
        {"Getting Lock Info", request::getLockDelay(), suffix::kNoFirmwareInfo, lockDelayLines},
        {"Getting Sysinfo", request::getSystemInfo(), suffix::kNoSystemInfo, systemInfoLines},
        {"Getting Firmware version", request::getFirmwareVersion(), suffix::kNoFirmwareInfo, firmwareLines},
        {"Getting staff info", request::readStaffList(), suffix::kOnReadData,
         [](const QString &replyText) { return staffInfoLines(parseStaffList(replyText)); }},
    };
    progress.begin(0, QStringLiteral("Getting infomation"), 9);
    const auto link = m_activity.newLink();
    if (!link->openConnection(address)) {
        progress.end(0);
        // No value here means the unit could not be reached. That is different from an empty list,
        // which comes back when every part failed.
        return std::nullopt;
    }
    QStringList report;
    for (const Part &part : parts) {
        progress.step(0, QString::fromLatin1(part.caption));
        // A part the unit does not answer is left out; the rest still comes.
        if (sendReported(*link, part.command, part.failureSuffix))
            report << part.lines(link->replyText());
    }
    link->closeConnection();
    progress.end(0);
    return report;
}

} // namespace qorid::fpmanager
