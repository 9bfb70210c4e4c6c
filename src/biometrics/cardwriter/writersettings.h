#pragma once
// The card writer's settings and the serial ports it may sit on.
//
// QorID.Ini: [timeout] Period, the answer time-out in milliseconds (5000);
// [port] lastused, the port of the last write. global.ini: [settings]
// sitecode, the site's code for proximity cards, and NewCardPin, the PIN a
// card created for proximity writing gets (5827 unless the site sets its
// own). Every value is read at the moment it is needed.

#include "frame/settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qorid::cardwriter {

inline const QString kTimeoutSection = QStringLiteral("timeout");
inline const QString kPeriodKey = QStringLiteral("Period");
inline constexpr int kDefaultPeriodMs = 5000;
inline const QString kPortSection = QStringLiteral("port");
inline const QString kLastUsedKey = QStringLiteral("lastused");
// The first serial port, where the writer sits unless told otherwise.
inline const QString kDefaultPort = QStringLiteral("/dev/ttyS0");
inline const QString kSiteSettingsFile = QStringLiteral("global.ini");
inline const QString kSiteSettingsSection = QStringLiteral("settings");
inline const QString kSiteCodeKey = QStringLiteral("sitecode");
inline const QString kNewCardPinKey = QStringLiteral("NewCardPin");
inline const QString kDefaultNewCardPin = QStringLiteral("5827");

// The answer time-out; a value that is not a positive number gives the default.
int answerTimeoutMs(const Settings &settings);

QString lastUsedPort(const Settings &settings);
Status setLastUsedPort(const Settings &settings, const QString &port);

QString siteCode(const Settings &settings);
Status setSiteCode(const Settings &settings, const QString &code);

inline const QString kSiteCodeFourDigitsMessage = QStringLiteral("Please enter 4 digits, e.g. 0012");
inline const QString kSiteCodeRangeText = QStringLiteral("Site code out of range, needs to be in range 0 - 255.");
// Why a site code typed when asked for one is not taken: anything but four
// digits (site code 12 is typed 0012), or a value of 256 or more. Nothing
// when it is taken.
std::optional<QString> typedSiteCodeProblem(const QString &typed);

// The PIN of a card created for proximity writing: four digits, else an error.
Result<QString> newCardPin(const Settings &settings);

// The serial devices Linux names for UARTs and USB adapters under `deviceDir`
// (ttyS*, ttyUSB*, ttyACM*), in natural order, at most 256.
QStringList serialPortCandidates(const QString &deviceDir = QStringLiteral("/dev"));

using PortProbe = std::function<bool(const QString &port)>;
// Whether the port opens now (it is closed again at once).
bool portOpens(const QString &port);

// The ports offered for the writer: the candidates that open, and the last
// used port when it opens but is not among them (a by-id link, an adapter of
// another kind). When none opens, only the default port is listed.
QStringList writerPorts(const QString &lastUsed, const QStringList &candidates, const PortProbe &opens = portOpens);

// Which listed port to select: the last used one, else the first.
QString preferredPort(const QStringList &ports, const QString &lastUsed);

} // namespace qorid::cardwriter
