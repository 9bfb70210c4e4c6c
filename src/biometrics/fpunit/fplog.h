#pragma once
// The fingerprint manager's event file FP.log: an ini file in the
// fingerprint data directory with one section per second of local time
// ("dd/mm/yyyy hh:nn:ss") and one key per event index ("Message0",
// "Message1", ...). A later event with the same index in the same second
// replaces the earlier text.

#include "frame/settings.h"
#include "platform/result.h"

#include <QDateTime>
#include <QString>

namespace qorid::fpunit {

inline const QString kFpLogName = QStringLiteral("FP.log");

// The path of FP.log, or an error when the fingerprint data directory is not set.
Result<QString> fpLogPath(const Settings &settings);

// Records one event; `when` is the moment of the event (tests pass a fixed one).
Status writeFpLog(const Settings &settings, const QString &message, int index, const QDateTime &when = QDateTime::currentDateTime());

} // namespace qorid::fpunit
