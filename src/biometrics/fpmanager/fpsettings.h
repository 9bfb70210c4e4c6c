#pragma once
// The fingerprint manager's settings, read at each use.
//
// The fingerprint data directory is the GlobalSystemDirectory of QorWork.ini:
// FP.log, Master.ini, Global.ini and the template backups under fp/ live
// there.

#include "frame/settings.h"
#include "platform/result.h"

#include <QString>

namespace qorid::fpmanager {

// The fingerprint data directory with a trailing "/", or an error when it is
// not set (files would otherwise land in the working directory).
Result<QString> fingerprintFolder(const Settings &settings);

// ViewFp of section Bio in Global.ini: shows "Get All Fingerprints" and
// "Get Selected Fingerprints".
bool viewFingerprintCollection(const Settings &settings);
// ShowOnClock of section FPAnViz in QorWork.ini: shows the "On Clock" column.
bool showOnClockColumn(const Settings &settings);

// The keypad code sent for a card-holder without a PIN, and the password
// "Initialise Unit" gives a unit. Both are secrets every unit of a site
// would share, so they are settings (section FingerprintUnit of QorID.Ini,
// keys DefaultPin and InitialPassword) rather than fixed in the program;
// their defaults are the units' established values.
QString defaultUnitPin(const Settings &settings);
int initialUnitPassword(const Settings &settings);
inline const QString kDefaultPinKey = QStringLiteral("DefaultPin");
inline const QString kInitialPasswordKey = QStringLiteral("InitialPassword");

// How long to wait after sending a unit its new address before telling the
// operator (key AddressChangeWait, milliseconds; default 3000).
int addressChangeWaitMs(const Settings &settings);
inline const QString kAddressChangeWaitKey = QStringLiteral("AddressChangeWait");

// Asks the fingerprint server to upload every template from the master unit:
// Master = true in section Update of Master.ini.
Status requestMasterUpload(const Settings &settings);

} // namespace qorid::fpmanager
