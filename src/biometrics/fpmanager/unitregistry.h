#pragma once
// The site's fingerprint units, one row each in AnvizUnits of the system
// database: number, address, port, name and state. The column `offline`
// holds the state as text: "True" offline, "False" online, "Mast" online and
// master unit (the word fits the five characters of the column); it is read
// without regard to case, as other programs write it in either case.

#include "biometrics/devices/deviceregister.h"
#include "frame/recordservices.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid::fpmanager {

enum class UnitState {
    Offline,
    Online,
    Master
};

// What a stored `offline` text means: FALSE online, MAST master, anything
// else offline.
UnitState unitStateOf(const QString &offlineText);
// The unit grid's "Online" cell: "Yes", "Master" or "No".
QString onlineCaption(UnitState state);

struct FingerprintUnit {
    int clockId = 0;
    QString address;
    QString port;
    QString name;
    UnitState state = UnitState::Offline;

    // Online or master: such units get a staff-grid column and are offered
    // when choosing units.
    bool isActive() const { return state != UnitState::Offline; }
};

// The unit details the operator types.
struct UnitDetails {
    QString address;
    QString port = QStringLiteral("5010");
    QString name;
};

// The number a new unit gets: the highest present plus one, raised by 20000
// when below 20000 (so the first unit is 20001).
int nextUnitNumber(int highestPresent);

// Whether a typed IPv4 address, mask or gateway is acceptable: digits and
// exactly three dots, groups of 1 to 3 digits (the last at least one), each
// at most 255, the first not starting with 0, no other group with a leading
// 0 unless it is 0 itself.
bool isValidUnitAddress(const QString &address);

// The AnvizUnits register over the logic fingerprint units and terminals share.
class UnitRegistry {
public:
    explicit UnitRegistry(const Database &system);

    // Every unit, in unit-number order.
    Result<std::vector<FingerprintUnit>> units() const;
    Result<FingerprintUnit> unit(int clockId) const;

    // Stores a new unit, offline, and answers its number: the highest present
    // + 1 (see nextUnitNumber), never one another workstation adding a unit
    // at the same moment also gets.
    Result<int> add(const UnitDetails &details, const AfterNumberChosen &afterChosen = {}) const;
    Status update(int clockId, const UnitDetails &details) const;
    // The unit's row goes with its access rows (fpAnzSec, fpAnzSecTemp), in
    // one transaction: a unit added later may get the same number.
    Status remove(int clockId) const;
    // Online as "FALSE", offline as "TRUE" (as the online button writes).
    Status setOnline(int clockId, bool online) const;
    // After "Add": online as "False".
    Status markAddedOnline(int clockId) const;
    // The former master becomes plainly online; this unit the master.
    Status makeMaster(int clockId) const;
    Status storeAddress(int clockId, const QString &address) const;

private:
    devices::DeviceRegister m_register;
};

} // namespace qorid::fpmanager
