/*
 * Reads the fingerprint manager's settings from the ini files at each call, falling back to
 * built-in defaults when a key is missing or its value is out of range. The data-directory helpers
 * refuse to work while GlobalSystemDirectory is blank, so Global.ini and Master.ini are never read
 * or written relative to the working directory.
 */
#include "biometrics/fpmanager/fpsettings.h"

#include "biometrics/fpunit/unitlink.h"

namespace qorid::fpmanager {

namespace {

const QString kDefaultPin = QStringLiteral("8461");
constexpr int kInitialPassword = 4630;
constexpr int kAddressChangeWait = 3000;

} // namespace

Result<QString> fingerprintFolder(const Settings &settings)
{
    // The raw key is checked rather than the derived directory, and a value made only of spaces
    // counts as unset.
    if (settings.qorWorkIni().readString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory")).trimmed().isEmpty())
        return makeError(QStringLiteral("The fingerprint data directory is not set (GlobalSystemDirectory in QorWork.ini)"));
    return settings.fingerprintDataDirectory();
}

bool viewFingerprintCollection(const Settings &settings)
{
    const auto folder = fingerprintFolder(settings);
    // A missing folder reads as ViewFp off, so the collection buttons stay hidden.
    if (!folder)
        return false;
    return IniFile(*folder + QStringLiteral("Global.ini")).readBool(QStringLiteral("Bio"), QStringLiteral("ViewFp"), false);
}

bool showOnClockColumn(const Settings &settings)
{
    return settings.qorWorkIni().readBool(QStringLiteral("FPAnViz"), QStringLiteral("ShowOnClock"), false);
}

QString defaultUnitPin(const Settings &settings)
{
    const QString pin = settings.qoridIni().readString(fpunit::kTimingsSection, kDefaultPinKey, kDefaultPin).trimmed();
    // A key that is present but blank also falls back to the default.
    return pin.isEmpty() ? kDefaultPin : pin;
}

int initialUnitPassword(const Settings &settings)
{
    const int password = settings.qoridIni().readInteger(fpunit::kTimingsSection, kInitialPasswordKey, kInitialPassword);
    // The units take a whole number of up to four digits.
    return password >= 0 && password <= 9999 ? password : kInitialPassword;
}

int addressChangeWaitMs(const Settings &settings)
{
    const int wait = settings.qoridIni().readInteger(fpunit::kTimingsSection, kAddressChangeWaitKey, kAddressChangeWait);
    // Only negative waits fall back to the default; zero is kept as it stands.
    return wait < 0 ? kAddressChangeWait : wait;
}

Status requestMasterUpload(const Settings &settings)
{
    const auto folder = fingerprintFolder(settings);
    if (!folder)
        return makeError(folder.error());
    // The error for a missing folder is passed on unchanged, so nothing is written.
    return IniFile(*folder + QStringLiteral("Master.ini")).writeBool(QStringLiteral("Update"), QStringLiteral("Master"), true);
}

} // namespace qorid::fpmanager
