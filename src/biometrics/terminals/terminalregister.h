#pragma once
// The site's biometric terminals, one row each in BIOUNITS of the controller
// database (the fingerprint server reads the same rows). Besides the number,
// name and online state the console reads, a row holds how the terminal is
// reached and what kind it is: AIPADDRESS, APORT, ATYPE ("A14" for a
// proximity-card terminal) and AUNITTYPE.
//
// ONLINE holds "Yes", "No" or "Mast" (master; the word fits the column of
// five characters) and is read without regard to case.

#include "biometrics/devices/deviceregister.h"
#include "frame/recordservices.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {
class AppContext;
}

namespace qorid::terminals {

enum class TerminalState {
    Offline,
    Online,
    Master
};

TerminalState terminalStateOf(const QString &onlineText);
// The grid's "Online" cell: "Yes", "Master" or "No".
QString onlineCaption(TerminalState state);

inline const QString kProximityCardType = QStringLiteral("A14");
// The port the terminals listen on unless set otherwise.
inline const QString kDefaultTerminalPort = QStringLiteral("4370");

struct Terminal {
    int clockId = 0;
    QString address;
    QString port;
    QString name;
    TerminalState state = TerminalState::Offline;
    QString type;
    QString unitType;

    bool isActive() const { return state != TerminalState::Offline; }
    bool readsProximityCards() const { return type.trimmed().compare(kProximityCardType, Qt::CaseInsensitive) == 0; }
};

struct TerminalDetails {
    QString address;
    QString port = kDefaultTerminalPort;
    QString name;
    QString type; // "A14" for a proximity-card terminal
    QString unitType;
};

// The number a new terminal gets: the highest present plus one, raised by
// 30000 when below 30000, so that terminal numbers stay clear of installed
// clocks and of fingerprint units (20001 upwards) in the console's lists.
int nextTerminalNumber(int highestPresent);

// The BIOUNITS register over the logic fingerprint units and terminals share.
// Built for the logged-in user, every change first checks that the role
// allows managing biometric units; built on a connection alone (the
// simulators, tests), it changes for no user.
class TerminalRegister {
public:
    explicit TerminalRegister(const Database &controller);
    explicit TerminalRegister(AppContext &context);

    // Every terminal, in number order.
    Result<std::vector<Terminal>> terminals() const;

    // Stores a new terminal, offline, and answers its number: the highest
    // present + 1 (see nextTerminalNumber), never one another workstation
    // adding a terminal at the same moment also gets.
    Result<int> add(const TerminalDetails &details, const AfterNumberChosen &afterChosen = {}) const;
    Status update(int clockId, const TerminalDetails &details) const;
    // Only the terminal's row goes: its access rows (bioSEC) belong to the
    // fingerprint server, which keeps them.
    Status remove(int clockId) const;
    Status setOnline(int clockId, bool online) const;
    // The former master becomes plainly online; this terminal the master.
    Status makeMaster(int clockId) const;
    Status storeAddress(int clockId, const QString &address) const;

private:
    Status mayChange() const;

    AppContext *m_context = nullptr;
    devices::DeviceRegister m_register;
};

} // namespace qorid::terminals

namespace qorid {
class Settings;
}

namespace qorid::terminals {

// "Download": asks the fingerprint server to send everything to the
// terminal again (bio.ini in the global system directory, section
// Forceupdate, key = terminal number, true).
Status requestForcedUpdate(const Settings &settings, int clockId);
// The same for the logged-in user, whose role must allow managing
// biometric units.
Status requestForcedUpdate(AppContext &context, int clockId);
bool isForcedUpdateRequested(const Settings &settings, int clockId);

} // namespace qorid::terminals
