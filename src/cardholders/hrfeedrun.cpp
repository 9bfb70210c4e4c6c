/*
 * Drives one HR feed run from its source to the log. readHrFeed reads the CSV file when one is
 * named, and otherwise the ODBC source with its statement. HrFeedRun::plan compares the feed with
 * master and with the staff numbers kept from the last run. refusal and apply share the same
 * guard, and apply commits the plan before its follow-up steps. Every step after the commit only
 * adds problems to the outcome and does not fail, because the card-holder rows are already saved
 * by then.
 */
#include "cardholders/hrfeedrun.h"

#include "access/changedcards.h"
#include "cardholders/hrphotos.h"
#include "cardholders/odbcfeed.h"

#include <QFileInfo>

namespace qorid {

// A non-empty CSV path wins over the data source, as it does in readHrFeed, so the logged name is
// the source that was actually read.
QString HrFeedSource::name() const { return csvFile.isEmpty() ? odbcDataSource : QFileInfo(csvFile).absoluteFilePath(); }

Result<CsvTable> readHrFeed(const HrFeedSource &source)
{
    if (!source.csvFile.isEmpty())
        return readCsvFile(source.csvFile);
    return readOdbcFeed(source.odbcDataSource, source.sql);
}

HrFeedRun::HrFeedRun(AppContext &context, HrSyncOptions options, QString photoFolder)
    : m_context(context), m_options(std::move(options)), m_photoFolder(std::move(photoFolder))
{
}

Result<HrSyncPlan> HrFeedRun::plan(const CsvTable &feed) const
{
    // A missing state file loads as an unknown last feed; only a file that exists but cannot be
    // read stops the plan here.
    const auto last = HrFeedState(m_context.settings()).load();
    if (!last)
        return makeError(last.error());
    return HrSync(m_context, m_options).plan(feed, *last);
}

// The limit comes from the run's options; apply calls this same guard, so a plan refused here is
// also refused there.
std::optional<QString> HrFeedRun::refusal(const HrSyncPlan &plan) const { return guardRefusal(plan, m_options.maxLeaversPercent); }

HrSyncSummary HrFeedRun::summaryOf(const HrSyncPlan &plan, const QString &sourceName, const QString &outcome) const
{
    // The counts come from the plan and not from what was written, so a run whose leaver action is
    // None still logs its planned leavers.
    return {QDateTime::currentDateTime(),
            outcome,
            sourceName,
            plan.feedRows,
            plan.count(ChangeAction::Add),
            plan.count(ChangeAction::Update),
            plan.count(ChangeAction::Leaver),
            m_context.user().code};
}

Status HrFeedRun::logRefusal(const HrSyncPlan &plan, const QString &sourceName) const
{
    return HrSyncLog(m_context.settings()).append(summaryOf(plan, sourceName, QStringLiteral("refused")));
}

Result<HrFeedOutcome> HrFeedRun::apply(const HrSyncPlan &plan, const QString &sourceName) const
{
    // Checked again here, so a caller that skipped refusal() still cannot apply a refused plan;
    // nothing has been written yet.
    if (const auto refused = refusal(plan))
        return makeError(*refused);
    // This commits the master rows, so from here on failures become problems and not errors; an
    // error would hide changes that are already saved.
    const auto applied = HrSync(m_context, m_options).apply(plan);
    if (!applied)
        return makeError(applied.error());
    HrFeedOutcome outcome;
    outcome.problems = applied->notes;
    // The changed list already includes the leavers; the leaver list is passed as well,
    // separately.
    if (const auto cards = recompileChangedCards(m_context, applied->changedStaffNumbers, applied->leaverStaffNumbers); !cards)
        outcome.problems << cards.error();
    if (!m_photoFolder.isEmpty()) {
        // Every staff number in the feed is checked, not only the changed ones, so a new picture
        // of an otherwise unchanged card-holder is still stored.
        const auto photographs = HrPhotoFolder(m_context, m_photoFolder).storeChanged(plan.feedStaffNumbers);
        if (!photographs) {
            outcome.problems << photographs.error();
        } else {
            outcome.photographs = photographs->stored;
            outcome.problems << photographs->notes;
        }
    }
    // Kept after the commit so the next run's leaver check and half-feed guard compare against
    // this feed; if the save fails, the next run compares against the earlier file.
    if (Status kept = HrFeedState(m_context.settings()).save(plan.feedStaffNumbers); !kept)
        outcome.problems << kept.error();
    if (Status logged = HrSyncLog(m_context.settings()).append(summaryOf(plan, sourceName, QStringLiteral("applied"))); !logged)
        outcome.problems << logged.error();
    return outcome;
}

} // namespace qorid
