#pragma once
// Settings sent to one fingerprint unit: real-time mode, clock, sleep,
// password, match quality, lock-open time, initialisation, and reading the
// unit's information for the report.
//
// Each operation opens its own connection and closes it again. A failure is
// shown to the operator as the status followed by the command's suffix
// ("Time out Error 09 Setting Time"); a connection that cannot be made has
// already been reported by the link.

#include "biometrics/fpmanager/unitwork.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace qorid::fpmanager {

// The three match qualities, in the order of their numbers.
inline const QStringList kMatchQualities = {QStringLiteral("0 - Normal"), QStringLiteral("1 - Good"), QStringLiteral("2 - Exact Match")};

class UnitSettings {
public:
    explicit UnitSettings(UnitActivity &activity) : m_activity(activity) {}

    // "(ID,anviz,B)": true when the unit took it; adds "Updated Access on"
    // to the reply text box.
    bool switchOnRealTimeMode(const QString &address);
    // "(ID,setsleepclock,0)"; `failureSuffix` differs after adding a unit.
    bool switchSleepOff(const QString &address, const QString &failureSuffix);
    // The date, then (when that succeeded) the time.
    bool setClock(const QString &address, const QDateTime &now = QDateTime::currentDateTime());
    bool setPassword(const QString &address, int password);
    bool setMatchQuality(const QString &address, int quality);
    bool setLockDelay(const QString &address, int seconds);

    // Sleep off, the initial password, lock delay 1, transactions and staff
    // removed, then real-time mode and the clock on connections of their own.
    // The first failure of the first five steps ends it; steps done stay done.
    void initialise(const QString &address, UnitProgress &progress, const QDateTime &now = QDateTime::currentDateTime());

    // The unit report: network, lock, system information, firmware and staff
    // list, each part as far as the unit answered. Nothing when the unit
    // could not be reached.
    std::optional<QStringList> readReport(const QString &address, UnitProgress &progress);

private:
    // Connects, sends, closes; reports a failure.
    bool sendAlone(const QString &address, const fpunit::UnitCommand &command, const QString &failureSuffix);

    UnitActivity &m_activity;
};

// Sends a command over an open link; a failure is reported with its suffix.
bool sendReported(fpunit::UnitLink &link, const fpunit::UnitCommand &command, const QString &failureSuffix);

} // namespace qorid::fpmanager
