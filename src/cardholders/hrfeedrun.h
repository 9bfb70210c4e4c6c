#pragma once
// One run of the HR feed, as qoridctl hr-sync and the window's "HR Feed…"
// both make it: the feed read from its source, the plan computed, and, when
// the guard lets it through, the plan applied, the changed card-holders'
// cards recompiled at once, the photographs of the folder stored, the
// feed's staff numbers kept for the next run and the run logged.

#include "cardholders/hrsync.h"
#include "cardholders/hrsynclog.h"

#include <optional>

namespace qorid {

// A CSV file, or an ODBC data source with its statement.
struct HrFeedSource {
    QString csvFile;
    QString odbcDataSource;
    QString sql;

    // The file (absolute) or the data source, as the log names it.
    QString name() const;
};

Result<CsvTable> readHrFeed(const HrFeedSource &source);

struct HrFeedOutcome {
    int photographs = 0;
    QStringList problems; // after the commit: the changes stay saved
};

class HrFeedRun {
public:
    HrFeedRun(AppContext &context, HrSyncOptions options, QString photoFolder = {});

    // The plan of the feed against master and the last run. Nothing changed.
    Result<HrSyncPlan> plan(const CsvTable &feed) const;
    // Why the plan must not be applied, or nothing.
    std::optional<QString> refusal(const HrSyncPlan &plan) const;
    // Logs a refused run (the caller reports the refusal itself).
    Status logRefusal(const HrSyncPlan &plan, const QString &sourceName) const;
    // Applies a plan the guard lets through; a refused plan is an error and
    // changes nothing.
    Result<HrFeedOutcome> apply(const HrSyncPlan &plan, const QString &sourceName) const;

private:
    HrSyncSummary summaryOf(const HrSyncPlan &plan, const QString &sourceName, const QString &outcome) const;

    AppContext &m_context;
    HrSyncOptions m_options;
    QString m_photoFolder;
};

} // namespace qorid
