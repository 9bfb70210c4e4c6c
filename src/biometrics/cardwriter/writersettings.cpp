/*
 * Reads and writes the card writer's settings and works out which serial ports to offer. The
 * time-out and last-used port live in QorID.Ini, the site code and new-card PIN in global.ini, and
 * each call reads afresh. serialPortCandidates lists device nodes, writerPorts keeps those that
 * open, and preferredPort picks among them.
 */
#include "biometrics/cardwriter/writersettings.h"

#include <QDir>
#include <QSerialPort>

#include <algorithm>
#include <tuple>

namespace qorid::cardwriter {

namespace {

constexpr int kMaxPorts = 256;

IniFile siteSettings(const Settings &settings) { return settings.globalFile(kSiteSettingsFile); }

// Exactly four ASCII digits: "0012" passes, "12" and "12a4" fail.
bool isPin(const QString &text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

struct PortName {
    int kind = 0;      // 0 ttyS, 1 ttyUSB, 2 ttyACM
    qint64 number = 0; // the device's number; names without one sort first
};

PortName splitPortName(const QString &name)
{
    PortName parts;
    // Example: "ttyUSB10" gives kind 1 and number 10; "ttyS" has no trailing digits and gets -1,
    // sorting before "ttyS0".
    parts.kind = name.startsWith(QLatin1String("ttyUSB")) ? 1 : name.startsWith(QLatin1String("ttyACM")) ? 2 : 0;
    qsizetype digitsFrom = name.size();
    while (digitsFrom > 0 && name.at(digitsFrom - 1).isDigit())
        --digitsFrom;
    parts.number = digitsFrom < name.size() ? name.mid(digitsFrom).toLongLong() : -1;
    return parts;
}

} // namespace

int answerTimeoutMs(const Settings &settings)
{
    const int period = settings.qoridIni().readInteger(kTimeoutSection, kPeriodKey, kDefaultPeriodMs);
    return period > 0 ? period : kDefaultPeriodMs;
}

QString lastUsedPort(const Settings &settings) { return settings.qoridIni().readString(kPortSection, kLastUsedKey, kDefaultPort); }

Status setLastUsedPort(const Settings &settings, const QString &port) { return settings.qoridIni().writeString(kPortSection, kLastUsedKey, port); }

QString siteCode(const Settings &settings) { return siteSettings(settings).readString(kSiteSettingsSection, kSiteCodeKey); }

Status setSiteCode(const Settings &settings, const QString &code)
{
    return siteSettings(settings).writeString(kSiteSettingsSection, kSiteCodeKey, code);
}

std::optional<QString> typedSiteCodeProblem(const QString &typed)
{
    if (!isPin(typed))
        return kSiteCodeFourDigitsMessage;
    // The form is checked first, so "0300" gets the range text and "300" the four-digit message.
    if (typed.toInt() > 255)
        return kSiteCodeRangeText;
    return std::nullopt;
}

Result<QString> newCardPin(const Settings &settings)
{
    // Trimmed before the check, so " 1234 " is taken as "1234"; a missing key gives 5827.
    const QString pin = siteSettings(settings).readString(kSiteSettingsSection, kNewCardPinKey, kDefaultNewCardPin).trimmed();
    if (!isPin(pin))
        return makeError(QStringLiteral("The PIN for new cards (%1 of [%2] in %3) must be four digits.")
                             .arg(kNewCardPinKey, kSiteSettingsSection, kSiteSettingsFile));
    return pin;
}

QStringList serialPortCandidates(const QString &deviceDir)
{
    const QDir dir(deviceDir);
    // QDir::System is needed because device nodes are not regular files; without it no tty entry
    // would be listed.
    QStringList names = dir.entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System | QDir::Files);
    // UARTs first, then USB adapters, then modems; numbers in numeric order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const PortName first = splitPortName(a);
        const PortName second = splitPortName(b);
        // The name breaks ties, so "ttyS01" and "ttyS1" keep a fixed order; "ttyS2" comes before
        // "ttyS10", unlike a plain string sort.
        return std::tie(first.kind, first.number, a) < std::tie(second.kind, second.number, b);
    });
    QStringList paths;
    // Cut after sorting, so the lowest-numbered devices of the earlier kinds are kept.
    for (const QString &name : names.mid(0, kMaxPorts))
        paths << dir.filePath(name);
    return paths;
}

bool portOpens(const QString &port)
{
    QSerialPort probe(port);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

QStringList writerPorts(const QString &lastUsed, const QStringList &candidates, const PortProbe &opens)
{
    QStringList ports;
    for (const QString &port : candidates) {
        if (opens(port))
            ports << port;
    }
    // Probed only when it is not already listed, which takes an exact path match such as
    // "/dev/ttyS0".
    if (!lastUsed.isEmpty() && !ports.contains(lastUsed) && opens(lastUsed))
        ports << lastUsed;
    if (ports.isEmpty())
        ports << kDefaultPort;
    return ports;
}

QString preferredPort(const QStringList &ports, const QString &lastUsed)
{
    if (ports.contains(lastUsed))
        return lastUsed;
    return ports.isEmpty() ? QString() : ports.front();
}

} // namespace qorid::cardwriter
