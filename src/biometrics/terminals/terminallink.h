#pragma once
// A biometric terminal as the program drives it: exactly the operations the
// terminal maker's control offers and the windows rely on. Calls block until
// the terminal answers; an implementation that waits on the network runs a
// local event loop, so the window keeps painting (it disables itself
// meanwhile). The machine number is 1 once connected, as on the terminals.
//
// Implementations: the link to our simulator program over TCP (the demo and
// manual tests) and the in-process simulator of the tests. Another transport
// is one more implementation and a factory; the windows only see this class.

#include "biometrics/terminals/terminalerrors.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qorid::terminals {

inline constexpr int kMachineNumber = 1;

struct TerminalClock {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct TerminalUser {
    int enrolNumber = 0;
    QString name;
};

class TerminalLink {
public:
    virtual ~TerminalLink() = default;

    // Enables or disables the terminal's own keypad and reader.
    virtual void enableDevice(int machine, bool enabled) = 0;
    // An option value; nothing when the terminal refused (see lastError).
    virtual std::optional<int> readOption(int machine, int option) = 0;
    virtual bool writeOption(int machine, int option, int value) = 0;
    // Sets the terminal clock to the computer's clock.
    virtual bool setClockFromComputer(int machine) = 0;
    // The code of the last failure; 0 when none (terminalerrors.h says what
    // each code means).
    virtual int lastError() const = 0;
    virtual std::optional<TerminalClock> readClock(int machine) = 0;
    // Prepares the user list; true when users can be fetched.
    virtual bool readUserList(int machine) = 0;
    virtual bool connectTo(const QString &address, int port) = 0;
    virtual void disconnect() = 0;
    // The next user of the list; nothing after the last (or on a failure,
    // which lastError then names).
    virtual std::optional<TerminalUser> fetchNextUser(int machine) = 0;
    virtual void refreshData(int machine) = 0;
    // Prepares the user list with the templates; true when users can be fetched.
    virtual bool readTemplates(int machine) = 0;
    // The card number of the user just fetched; empty when the user has none.
    virtual QString fetchedCardNumber() = 0;
};

// Makes a fresh link for one operation.
using TerminalLinkFactory = std::function<std::unique_ptr<TerminalLink>()>;

} // namespace qorid::terminals
