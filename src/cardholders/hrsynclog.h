#pragma once
// hrsync.log in the global system directory: one line per HR feed run that
// was applied or refused (time, outcome, file, counts, user), tab-separated,
// so that an operator sees what last night's run did.

#include "frame/settings.h"
#include "platform/result.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qorid {

struct HrSyncSummary {
    QDateTime time;
    QString outcome; // "applied" or "refused"
    QString file;
    int rows = 0;
    int added = 0;
    int updated = 0;
    int leavers = 0;
    QString user;

    // The summary as "name value" pairs, in the order the log keeps them.
    std::vector<std::pair<QString, QString>> items() const;
};

class HrSyncLog {
public:
    explicit HrSyncLog(const Settings &settings);

    // Appends the run's line: the file is rewritten through a temporary file
    // and a rename, so a failure leaves the earlier lines as they were.
    Status append(const HrSyncSummary &summary) const;
    // The last run's summary; nullopt when no run was logged.
    Result<std::optional<HrSyncSummary>> last() const;

private:
    QString m_path;
};

} // namespace qorid
