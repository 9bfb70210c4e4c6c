#pragma once
// Changes to the unit register that also involve the units or the event
// file FP.log: adding a unit (it is put into real-time mode when it
// answers), editing and deleting one, and changing a unit's network
// settings.

#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/fpmanager/unitsettings.h"
#include "biometrics/fpmanager/unitwork.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace qorid::fpmanager {

// What the "Set IP Address" dialog gathered; an optional value is set when
// its box was ticked.
struct NetworkChange {
    QString oldAddress;
    QString newAddress;
    std::optional<QString> subnetMask;
    std::optional<QString> gateway;
    std::optional<QString> macAddress;
};

// The dialog's check, in its order: the new address, then the mask, then the
// gateway. Empty when acceptable, else "Invalid IP Address", "Invalid Subnet
// Mask" or "Invalid Gateway". The MAC address is not checked here (the link
// keeps it from changing the request).
QString checkNetworkChange(const NetworkChange &change);

enum class NetworkChangeResult {
    Failed,         // not connected, or a step failed (reported)
    AddressKept,    // the other settings were sent; the address stays
    AddressChanged, // the unit was sent its new address, which is stored
};

class UnitAdministration {
public:
    UnitAdministration(UnitActivity &activity, const UnitRegistry &registry) : m_activity(activity), m_registry(registry), m_settings(activity) {}

    // Stores the unit offline, then tries real-time mode: a unit that takes
    // it is online and gets sleep switched off. The number of the new unit.
    Result<int> addUnit(const UnitDetails &details);
    Status editUnit(const FingerprintUnit &unit, const UnitDetails &details);
    Status deleteUnit(const FingerprintUnit &unit);
    // "Set Online" (or offline) and "Set as Master " in the register.
    Status setOnline(int clockId, bool online);
    Status makeMaster(int clockId);

    // Sends the ticked settings in the order gateway, MAC address, subnet
    // mask, then the new address (not awaited); the new address is stored
    // after the wait the unit needs to take it (AddressChangeWait), during
    // which the windows stay responsive.
    NetworkChangeResult changeNetworkSettings(int clockId, const NetworkChange &change);

    // The moment FP.log events are stamped with; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void logEvent(const QString &message, int index);

    UnitActivity &m_activity;
    const UnitRegistry &m_registry;
    UnitSettings m_settings;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

// Waits `milliseconds` with the event loop running.
void waitResponsively(int milliseconds);

} // namespace qorid::fpmanager
