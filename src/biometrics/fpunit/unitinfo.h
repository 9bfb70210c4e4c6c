#pragma once
// The unit's information replies turned into the lines of the unit report.
//
// Each reader takes the whole reply text of its command and answers the
// report lines for the fields that came; a reply cut short simply gives
// fewer lines (a unit's firmware decides how many fields it sends).

#include "biometrics/fpunit/unitprotocol.h"

#include <QString>
#include <QStringList>

namespace qorid::fpunit {

// syslan, split as one line: the network module's firmware version, the
// address, gateway, mask and MAC address, the 57600 baud and software flow
// control settings (fields 3 to 7, 11 and 12).
QStringList networkInfoLines(const QString &replyText);
// getlockdelay, split from its first "(": "Lock Open time: " + field 3.
QStringList lockDelayLines(const QString &replyText);
// sysinfo, split as one line: serial number, password, match precision,
// sleep time (fields 1 to 4).
QStringList systemInfoLines(const QString &replyText);
// software, split from its first "(": "FirmWare Version: " + field 1.
QStringList firmwareLines(const QString &replyText);
// ygdata: "Staff Records: " + the count, then one line per person.
QStringList staffInfoLines(const UnitStaffList &staff);

} // namespace qorid::fpunit
