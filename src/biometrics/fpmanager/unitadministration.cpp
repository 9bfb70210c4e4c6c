/*
 * Carries out the operator's changes to fingerprint units. Adding, editing, deleting, switching
 * online and making a unit master each pass a permission check and then go to the registry.
 * Changing network settings talks to the unit itself over a link. Successful changes are written
 * to the event log through logEvent, whose failure is only reported. Network settings go in a
 * fixed order, gateway, MAC address and subnet mask, with the IP address last, because after that
 * step the unit no longer answers at the old address.
 */
#include "biometrics/fpmanager/unitadministration.h"

#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpunit/fplog.h"

#include <QEventLoop>
#include <QTimer>

namespace qorid::fpmanager {

using namespace fpunit;

// Returns the first problem found, or empty text when all given addresses are valid; the mask and
// gateway are checked only when present.
QString checkNetworkChange(const NetworkChange &change)
{
    if (!isValidUnitAddress(change.newAddress))
        return QStringLiteral("Invalid IP Address");
    if (change.subnetMask && !isValidUnitAddress(*change.subnetMask))
        return QStringLiteral("Invalid Subnet Mask");
    if (change.gateway && !isValidUnitAddress(*change.gateway))
        return QStringLiteral("Invalid Gateway");
    return {};
}

// A local event loop keeps the window handling events during the wait instead of blocking the
// thread.
void waitResponsively(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void UnitAdministration::logEvent(const QString &message, int index)
{
    // The event file is the site's record of unit changes: not being able to
    // write it is worth telling, but the change itself has happened.
    if (Status logged = writeFpLog(m_activity.settings(), message, index, m_clock()); !logged)
        m_activity.notifier().inform(logged.error());
}

Result<int> UnitAdministration::addUnit(const UnitDetails &details)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return makeError(allowed.error());
    // A registry failure is returned as it is, with no log line.
    const auto number = m_registry.add(details);
    if (!number)
        return number;
    const QString address = details.address.trimmed();
    // The new unit is marked online and switchSleepOff is called only when switchOnRealTimeMode
    // returns true; the result of switchSleepOff is discarded.
    if (m_settings.switchOnRealTimeMode(address)) {
        if (Status online = m_registry.markAddedOnline(*number); !online)
            return makeError(online.error());
        [[maybe_unused]] const bool sleepOff = m_settings.switchSleepOff(address, suffix::kSettingSleepTimeAfterAdding);
    }
    logEvent(QStringLiteral("Added Clock ") + details.name + QStringLiteral(" IP Address: ") + address, 0);
    return number;
}

Status UnitAdministration::editUnit(const FingerprintUnit &unit, const UnitDetails &details)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return allowed;
    if (Status stored = m_registry.update(unit.clockId, details); !stored)
        return stored;
    // Old and new name and address both go into the log, the new address trimmed.
    logEvent(QStringLiteral("Changed Clock Name ") + unit.name + QStringLiteral(" -> ") + details.name + QStringLiteral(" IP Address: ")
                 + unit.address + QStringLiteral(" -> ") + details.address.trimmed(),
             0);
    return Status::success();
}

Status UnitAdministration::deleteUnit(const FingerprintUnit &unit)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return allowed;
    // The deletion is logged before the registry removes the unit, so the line is written even if
    // the removal then fails.
    logEvent(QStringLiteral("Deleted Clock Name: ") + unit.name + QStringLiteral(" IP Address: ") + unit.address, 0);
    return m_registry.remove(unit.clockId);
}

Status UnitAdministration::setOnline(int clockId, bool online)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return allowed;
    // Switching online or off writes no log line; neither does makeMaster below.
    return m_registry.setOnline(clockId, online);
}

Status UnitAdministration::makeMaster(int clockId)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return allowed;
    return m_registry.makeMaster(clockId);
}

NetworkChangeResult UnitAdministration::changeNetworkSettings(int clockId, const NetworkChange &change)
{
    // Unlike the other edits, this returns Failed without a message of its own when changes are
    // not allowed.
    if (!m_activity.changesAllowed())
        return NetworkChangeResult::Failed;
    // FP.log records what the unit took; what it refused is recorded as a
    // failure, with the reason the operator was shown.
    KeepingNotifier shown(m_activity.notifier());
    const auto link = m_activity.newLink(&shown);
    const QString addressChange = QStringLiteral("IP Address: ") + change.oldAddress + QStringLiteral(" -> ") + change.newAddress;
    // Closes the link, logs the attempt with the last shown message or "no answer", optionally
    // shows details, and yields Failed for a direct return.
    const auto fail = [&](const QString &attempted, bool showDetails) {
        link->closeConnection();
        const QString reason = shown.shown.isEmpty() ? QStringLiteral("no answer") : shown.shown.last();
        logEvent(QStringLiteral("Failed Network setting  ") + attempted + QStringLiteral(" (") + reason + QStringLiteral(")"), 0);
        if (showDetails)
            m_activity.showDetails();
        return NetworkChangeResult::Failed;
    };
    // Nothing has been sent when the old address cannot be opened, so the whole address change is
    // logged as failed.
    if (!link->openConnection(change.oldAddress))
        return fail(addressChange, false);
    // Each step is logged as soon as the unit accepts it; a later failure leaves the earlier
    // settings applied.
    if (change.gateway) {
        if (!sendReported(*link, request::setGateway(*change.gateway), suffix::kSettingGateway))
            return fail(QStringLiteral("New Gateway: ") + *change.gateway, true);
        logEvent(QStringLiteral("Changed Network setting  New Gateway: ") + *change.gateway, 1);
    }
    if (change.macAddress) {
        if (!sendReported(*link, request::setMacAddress(*change.macAddress), suffix::kSettingMacAddress))
            return fail(QStringLiteral("New MacAddress: ") + *change.macAddress, true);
        logEvent(QStringLiteral("Changed MacAddress  New MacAddress: ") + *change.macAddress, 1);
    }
    if (change.subnetMask) {
        if (!sendReported(*link, request::setSubnetMask(*change.subnetMask), suffix::kSettingSubnet))
            return fail(QStringLiteral("New Subway: ") + *change.subnetMask, false);
        logEvent(QStringLiteral("Changed Network setting  New Subway: ") + *change.subnetMask, 2);
    }
    // When only the gateway, MAC address or mask changed, the address step is skipped and the
    // registry is left as it is.
    if (change.newAddress == change.oldAddress) {
        link->closeConnection();
        return NetworkChangeResult::AddressKept;
    }
    // The unit takes its new address without answering on the old one: the
    // request having gone out on a live connection is all there is to know.
    const UnitStatus sent = link->sendCommand(request::setIpAddress(change.newAddress));
    link->closeConnection();
    if (sent != UnitStatus::Successful)
        return fail(addressChange, false);
    // The wait gives the unit time to come up at its new address before the change is reported and
    // stored.
    waitResponsively(addressChangeWaitMs(m_activity.settings()));
    logEvent(QStringLiteral("Changed Network setting  ") + addressChange, 0);
    m_activity.notifier().inform(QStringLiteral("Successfully set new IP address"));
    // The registry is written last. If this fails, the unit already uses the new address while the
    // registry keeps the old one, and Failed is returned.
    if (Status stored = m_registry.storeAddress(clockId, change.newAddress); !stored) {
        m_activity.notifier().inform(stored.error());
        return NetworkChangeResult::Failed;
    }
    return NetworkChangeResult::AddressChanged;
}

} // namespace qorid::fpmanager
