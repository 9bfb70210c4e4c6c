/*
 * Moves staff and fingerprint templates between the staff grid and fingerprint units: download,
 * enrolment of selected people, template collection, comparison and backup. Each public operation
 * first asks the activity whether units may be changed, then builds one UnitJob per unit, each
 * with its own notifier and link. runJobs runs one coroutine per job side by side. Outcomes are
 * gathered afterwards from what each job's notifier showed. m_progress and m_cancelled are valid
 * only while runJobs runs; every template read goes through readTemplate, which also writes a
 * backup file.
 */
#include "biometrics/fpmanager/fingerprinttransfer.h"

#include "biometrics/fpmanager/templatebackup.h"

#include <QTimer>

namespace qorid::fpmanager {

using namespace fpunit;

namespace {

// Reported by readTemplate when an exchange times out; other statuses are not reported there.
const QString kTimeOutMessage = QStringLiteral("Time out, unable to communicate with unit");

// A unit that lets an exchange time out has stopped answering (or its
// connection is gone); a cancelled exchange was broken off on purpose.
bool unitLost(UnitStatus status) { return status == UnitStatus::TimeOutError || status == UnitStatus::Cancelled; }

// A unit ID from a unit's staff list, as a file name may carry it: one to
// four digits, padded to four.
std::optional<QString> unitIdFromUnit(const QString &text)
{
    // Examples: " 42 " becomes "0042", "12345" is too long and "4a" fails the digit check; both
    // give no ID.
    const QString id = text.trimmed();
    if (id.isEmpty() || id.size() > 4)
        return std::nullopt;
    for (const QChar c : id) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return id.rightJustified(4, QLatin1Char('0'));
}

} // namespace

struct FingerprintTransfer::UnitJob {
    int lane = 0;
    UnitChoice unit;
    std::unique_ptr<KeepingNotifier> notifier;
    std::unique_ptr<UnitLink> link;
    // While connecting or reading lists a cancel request breaks the wait at
    // once; while records are being written it waits for the next person.
    bool interruptible = true;
    // Empty when the unit's staff list was never read successfully; code that removes people
    // checks this first.
    std::optional<QSet<QString>> staffOnUnit;
    // Counts backup files written, reported as the outcome's template count.
    int templatesSaved = 0;
    // Keeps a backup error to a single report per job.
    bool backupFailed = false;
    QStringList formerIds;        // earlier unit IDs this unit may hold
    QStringList formerIdsDeleted; // those it no longer holds
};

// Gives "unit ID - forename surname" as the progress step text.
QString personCaption(const StaffRow &row) { return row.unitId + QStringLiteral(" - ") + row.forename + QLatin1Char(' ') + row.surname; }

std::vector<UnitChoice> activeUnitChoices(const std::vector<FingerprintUnit> &units)
{
    std::vector<UnitChoice> choices;
    for (const FingerprintUnit &unit : units) {
        // Inactive units are never offered as choices.
        if (unit.isActive())
            choices.push_back({unit.clockId, unit.name, unit.address});
    }
    return choices;
}

FingerprintTransfer::FingerprintTransfer(UnitActivity &activity, StaffGrid &grid) : m_activity(activity), m_grid(grid) {}

FingerprintTransfer::~FingerprintTransfer() = default;

void FingerprintTransfer::setPins(QHash<QString, QString> pins, QString fallback)
{
    m_pins = std::move(pins);
    m_defaultPin = std::move(fallback);
}

// Falls back to the default PIN for staff numbers without their own entry.
QString FingerprintTransfer::pinOf(const StaffRow &row) const { return m_pins.value(row.staffNumber, m_defaultPin); }

void FingerprintTransfer::report(UnitJob &job, const QString &text) { job.notifier->inform(text); }

bool FingerprintTransfer::stopRequested()
{
    // Latches: once a cancel is seen, later calls return true even without asking the progress
    // again, until runJobs resets the flag.
    if (!m_cancelled && m_progress && m_progress->cancelRequested())
        m_cancelled = true;
    return m_cancelled;
}

std::vector<std::unique_ptr<FingerprintTransfer::UnitJob>> FingerprintTransfer::makeJobs(const std::vector<UnitChoice> &units)
{
    std::vector<std::unique_ptr<UnitJob>> jobs;
    for (const UnitChoice &unit : units) {
        auto job = std::make_unique<UnitJob>();
        // The lane is the job's index in the order chosen and selects its row in the progress
        // display.
        job->lane = int(jobs.size());
        job->unit = unit;
        job->notifier = std::make_unique<KeepingNotifier>(m_activity.notifier());
        // The link reports through the job's own notifier, so each outcome lists only its own
        // unit's problems.
        job->link = m_activity.newLink(job->notifier.get());
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void FingerprintTransfer::runJobs(std::vector<std::unique_ptr<UnitJob>> &jobs, const std::function<UnitTask<void>(UnitJob &)> &work,
                                  UnitProgress &progress)
{
    // The coroutines call m_progress directly, so they must only run inside this call; the pointer
    // is cleared afterwards.
    m_progress = &progress;
    m_cancelled = false;
    std::vector<UnitTask<void>> tasks;
    for (auto &job : jobs)
        tasks.push_back(work(*job));
    QTimer watch;
    watch.setInterval(100);
    // Checked every 100 ms: a cancel breaks the current exchange only on jobs still interruptible
    // and busy. The others notice it at their next stopRequested check, which sees m_cancelled
    // already set.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (m_cancelled || !progress.cancelRequested())
            return;
        m_cancelled = true;
        for (auto &job : jobs) {
            if (job->interruptible && job->link->isBusy())
                job->link->cancel();
        }
    });
    watch.start();
    runTasks(tasks);
    m_progress = nullptr;
}

// Every unit refused alike, nothing sent; the refusal is shown once, as the
// problems of an outcome are those the operator was shown.
std::vector<UnitOutcome> FingerprintTransfer::refusedOutcomes(const QString &refusal, const std::vector<UnitChoice> &units)
{
    m_activity.notifier().inform(refusal);
    std::vector<UnitOutcome> outcomes;
    for (const UnitChoice &unit : units)
        outcomes.push_back({unit, {refusal}, 0});
    return outcomes;
}

std::vector<UnitOutcome> FingerprintTransfer::outcomesOf(const std::vector<std::unique_ptr<UnitJob>> &jobs)
{
    std::vector<UnitOutcome> outcomes;
    for (const auto &job : jobs)
        outcomes.push_back({job->unit, job->notifier->shown, job->templatesSaved});
    return outcomes;
}

// --- download ---------------------------------------------------------------

std::vector<UnitOutcome> FingerprintTransfer::download(const std::vector<UnitChoice> &units, UnitProgress &progress)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return refusedOutcomes(allowed.error(), units);
    auto jobs = makeJobs(units);
    // Former IDs are read before the jobs start and forgotten only after all end, since
    // deleteFormerIds fills formerIdsDeleted during the run.
    readFormerIds(jobs);
    runJobs(
        jobs, [this](UnitJob &job) { return downloadTo(job); }, progress);
    forgetDeletedFormerIds(jobs);
    // "On Clock" shows what the unit read last holds, as when the units are
    // worked through one after another in the order chosen.
    for (const auto &job : jobs) {
        if (!job->staffOnUnit)
            continue;
        // Each unit that was read overwrites the column in turn, so the last one in the choice
        // order decides every row.
        for (StaffRow &row : m_grid.rows)
            row.onClock = job->staffOnUnit->contains(row.unitId) ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return outcomesOf(jobs);
}

void FingerprintTransfer::readFormerIds(std::vector<std::unique_ptr<UnitJob>> &jobs)
{
    if (!m_records || jobs.empty())
        return;
    // A single read for all units; value() yields an empty list for a clock ID with no entry.
    const auto former = m_records->formerUnitIds();
    if (!former) {
        // The download itself can go on; the earlier IDs wait for the next one.
        report(*jobs.front(), former.error());
        return;
    }
    for (auto &job : jobs)
        job->formerIds = former->value(job->unit.clockId);
}

void FingerprintTransfer::forgetDeletedFormerIds(std::vector<std::unique_ptr<UnitJob>> &jobs)
{
    for (auto &job : jobs) {
        if (!m_records || job->formerIdsDeleted.isEmpty())
            continue;
        // A failure is reported on that unit's job and the IDs stay remembered for the next
        // download.
        if (Status forgotten = m_records->forgetFormerUnitIds(job->unit.clockId, job->formerIdsDeleted); !forgotten)
            report(*job, forgotten.error());
    }
}

// Returns false only when the unit stops answering; any other failure leaves that ID remembered
// and goes on to the next.
UnitTask<bool> FingerprintTransfer::deleteFormerIds(UnitJob &job)
{
    // Without the unit's list nothing is known to be deleted: the IDs stay
    // remembered for the next download.
    if (!job.staffOnUnit)
        co_return true;
    for (const QString &unitId : std::as_const(job.formerIds)) {
        // An ID the unit no longer holds counts as deleted without any exchange.
        if (!job.staffOnUnit->contains(unitId)) {
            job.formerIdsDeleted << unitId;
            continue;
        }
        const UnitStatus removed = co_await exchange(*job.link, request::deleteEmployee(unitId));
        if (removed == UnitStatus::Successful) {
            // Dropping the ID from the list keeps the main loop from sending a second delete for
            // it.
            job.staffOnUnit->remove(unitId);
            job.formerIdsDeleted << unitId;
            continue;
        }
        if (removed != UnitStatus::Cancelled)
            report(job, statusText(removed) + QStringLiteral(" removing earlier ID ") + unitId);
        if (unitLost(removed))
            co_return false;
    }
    co_return true;
}

UnitTask<void> FingerprintTransfer::downloadTo(UnitJob &job)
{
    const QString &address = job.unit.address;
    const auto column = m_grid.unitColumn(address);
    if (!column) {
        report(job, QStringLiteral("Unable to locate unit information for ") + address);
        co_return;
    }
    // The first connection only reads the staff list. It is closed and a second one is opened for
    // the changes, unless a cancel arrived in between.
    if (!co_await connectTo(*job.link, address))
        co_return;
    const UnitStatus listed = co_await exchange(*job.link, request::readStaffList());
    if (listed == UnitStatus::Successful) {
        QSet<QString> ids;
        for (const UnitStaffRecord &person : parseStaffList(job.link->replyText()).people)
            ids.insert(person.unitId);
        job.staffOnUnit = std::move(ids);
    } else if (listed != UnitStatus::Cancelled) {
        // Without the unit's list nobody is removed from it.
        report(job, statusText(listed) + suffix::kReadingEmployee);
    }
    job.link->closeConnection();
    if (stopRequested() || !co_await connectTo(*job.link, address))
        co_return;
    job.interruptible = false;
    if (!co_await deleteFormerIds(job)) {
        job.link->closeConnection();
        co_return;
    }
    m_progress->begin(job.lane, QStringLiteral("Downloading staff to ") + address, int(m_grid.rows.size()));
    for (const StaffRow &row : m_grid.rows) {
        m_progress->step(job.lane, personCaption(row));
        if (stopRequested())
            break;
        if (row.unitId.isEmpty())
            continue;
        // The access text is taken from the grid column that belongs to this unit's address.
        const QString &access = row.access[*column];
        if (!access.isEmpty() && !isNoAccess(access)) {
            // A failed add skips that person's templates and moves on; only a lost unit ends the
            // loop.
            if (!co_await addPerson(job, row, access, AfterFailedAdd::SkipTemplates))
                break;
        } else if (job.staffOnUnit && job.staffOnUnit->contains(row.unitId)) {
            const UnitStatus removed = co_await exchange(*job.link, request::deleteEmployee(row.unitId));
            if (unitLost(removed)) {
                report(job, statusText(removed) + QStringLiteral(" removing employee ") + row.unitId);
                break;
            }
        }
    }
    job.link->closeConnection();
    m_progress->end(job.lane);
}

UnitTask<bool> FingerprintTransfer::addPerson(UnitJob &job, const StaffRow &row, const QString &access, AfterFailedAdd afterFailure)
{
    // Door access decides whether the person may open doors or only record times.
    const UnitAccess flag = allowsDoorAccess(access) ? UnitAccess::AccessAllowed : UnitAccess::TimeRecordingOnly;
    const UnitStatus added = co_await exchange(*job.link, request::addEmployee(row.unitId, row.forename, pinOf(row), flag));
    if (added != UnitStatus::Successful) {
        if (added != UnitStatus::Cancelled)
            report(job, statusText(added) + suffix::kAddingEmployee);
        if (unitLost(added))
            co_return false;
        // With SendTemplates, as used by enrolSelectedOn, templates are sent even after the add
        // failed.
        if (afterFailure == AfterFailedAdd::SkipTemplates)
            co_return true;
    }
    co_return co_await sendTemplates(job, row);
}

UnitTask<bool> FingerprintTransfer::sendTemplates(UnitJob &job, const StaffRow &row)
{
    // Only fingers 0 and 1 are sent; an empty slot is skipped.
    for (int finger = 0; finger < 2; ++finger) {
        const QByteArray &bytes = row.fingers[finger];
        if (bytes.isEmpty())
            continue;
        const UnitStatus announced = co_await exchange(*job.link, request::announceTemplate(row.unitId, finger));
        // Starting from the announce status lets a lost announce fall through to the report and
        // the false return below.
        UnitStatus sent = announced;
        // A unit that is not ready for the template is passed over quietly
        // unless it has stopped answering altogether.
        if (announced == UnitStatus::Successful)
            sent = co_await exchange(*job.link, request::templateBytes(bytes));
        else if (!unitLost(announced))
            continue;
        if (sent == UnitStatus::Successful)
            continue;
        if (sent != UnitStatus::Cancelled) {
            report(job, statusText(sent) + suffix::sendingFingerprint(row.unitId));
            m_activity.showDetails();
        }
        if (unitLost(sent))
            co_return false;
    }
    co_return true;
}

// --- enrolling selected people -------------------------------------------------

std::vector<UnitOutcome> FingerprintTransfer::enrolSelected(const std::vector<UnitChoice> &units, UnitProgress &progress)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return refusedOutcomes(allowed.error(), units);
    auto jobs = makeJobs(units);
    runJobs(
        jobs, [this](UnitJob &job) { return enrolSelectedOn(job); }, progress);
    // Selection is cleared after every unit has run, whatever the outcomes.
    for (StaffRow &row : m_grid.rows)
        row.selected = false;
    return outcomesOf(jobs);
}

UnitTask<void> FingerprintTransfer::enrolSelectedOn(UnitJob &job)
{
    const QString &address = job.unit.address;
    if (!co_await connectTo(*job.link, address))
        co_return;
    job.interruptible = false;
    int selected = 0;
    for (const StaffRow &row : m_grid.rows)
        selected += row.selected ? 1 : 0;
    // The progress maximum is the number of selected rows, matching the steps taken below.
    m_progress->begin(job.lane, QStringLiteral("Sending Fingerprints to ") + address, selected);
    for (const StaffRow &row : m_grid.rows) {
        if (!row.selected)
            continue;
        m_progress->step(job.lane, personCaption(row));
        if (stopRequested())
            break;
        const QString access = m_grid.accessOn(row, address);
        // People without a unit ID or barred from this unit are skipped without contacting it.
        if (row.unitId.isEmpty() || isNoAccess(access))
            continue;
        if (!co_await addPerson(job, row, access, AfterFailedAdd::SendTemplates))
            break;
    }
    job.link->closeConnection();
    m_progress->end(job.lane);
}

// --- reading templates ------------------------------------------------------------

UnitTask<std::optional<QByteArray>> FingerprintTransfer::readTemplate(UnitJob &job, const QString &unitId, int finger, bool *lost)
{
    const UnitStatus status = co_await exchange(*job.link, request::getTemplate(unitId, finger));
    *lost = unitLost(status);
    if (status == UnitStatus::TimeOutError)
        report(job, kTimeOutMessage);
    if (status != UnitStatus::Successful)
        co_return std::nullopt;
    // When no template can be extracted, nothing is backed up and the caller keeps its current
    // bytes.
    std::optional<QByteArray> bytes = extractTemplate(job.link->replyTextBytes(), job.link->rawReply());
    if (bytes)
        keepBackup(job, unitId, finger, *bytes);
    co_return bytes;
}

void FingerprintTransfer::keepBackup(UnitJob &job, const QString &unitId, int finger, const QByteArray &bytes)
{
    // Every template read is backed up this way, during collect and compare as well as backup.
    const Status written = writeTemplateBackup(m_activity.settings(), unitId, finger, bytes);
    if (written) {
        ++job.templatesSaved;
        return;
    }
    // Once per run: the same cause would fail every file.
    if (!job.backupFailed)
        report(job, written.error());
    job.backupFailed = true;
}

CollectOutcome FingerprintTransfer::collect(const UnitChoice &unit, CollectScope scope, const StaffFingerprints &store, UnitProgress &progress)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return {refusedOutcomes(allowed.error(), {unit}).front(), 0};
    auto jobs = makeJobs({unit});
    int rowsStored = 0;
    runJobs(
        jobs, [&](UnitJob &job) { return collectFrom(job, scope, store, rowsStored); }, progress);
    return {outcomesOf(jobs).front(), rowsStored};
}

UnitTask<void> FingerprintTransfer::collectFrom(UnitJob &job, CollectScope scope, const StaffFingerprints &store, int &rowsStored)
{
    if (!co_await connectTo(*job.link, job.unit.address))
        co_return;
    int rows = 0;
    for (const StaffRow &row : m_grid.rows)
        rows += scope == CollectScope::AllRows || row.selected ? 1 : 0;
    m_progress->begin(job.lane, QStringLiteral("Getting Fingerprints"), rows);
    for (StaffRow &row : m_grid.rows) {
        if (scope == CollectScope::SelectedRows && !row.selected)
            continue;
        m_progress->step(job.lane, personCaption(row));
        if (stopRequested())
            break;
        if (row.unitId.isEmpty())
            continue;
        // A finger that could not be read keeps its earlier bytes; this copy allows a full
        // restore.
        const auto remembered = row.fingers;
        bool lost = false;
        for (int finger = 0; finger < 2 && !lost; ++finger) {
            if (auto bytes = co_await readTemplate(job, row.unitId, finger, &lost))
                row.fingers[finger] = std::move(*bytes);
        }
        if (lost) {
            // Nothing of a half-read person is kept.
            row.fingers = remembered;
            break;
        }
        // Rows whose templates did not change are not written, nor counted.
        if (row.fingers == remembered)
            continue;
        if (Status stored = store.storeCollectedTemplates(row); !stored) {
            // A failed write restores the row, reports the error and stops the whole collection.
            row.fingers = remembered;
            report(job, stored.error());
            break;
        }
        ++rowsStored;
    }
    job.link->closeConnection();
    m_progress->end(job.lane);
}

// --- comparing ------------------------------------------------------------------

std::optional<ComparisonReport> FingerprintTransfer::compare(const UnitChoice &unit, UnitProgress &progress)
{
    // Comparing reads the unit, but holds it in remote mode meanwhile.
    if (!m_activity.changesAllowed())
        return std::nullopt;
    auto jobs = makeJobs({unit});
    ComparisonReport report;
    bool reached = false;
    runJobs(
        jobs, [&](UnitJob &job) { return compareWith(job, report, reached); }, progress);
    if (!reached)
        return std::nullopt;
    return report;
}

UnitTask<void> FingerprintTransfer::compareWith(UnitJob &job, ComparisonReport &report, bool &reached)
{
    if (!co_await connectTo(*job.link, job.unit.address))
        co_return;
    reached = true;
    m_progress->begin(job.lane, QStringLiteral("Comparing Fingerprints"), int(m_grid.rows.size()));
    for (StaffRow &row : m_grid.rows) {
        m_progress->step(job.lane, personCaption(row));
        if (stopRequested())
            break;
        std::array<QByteArray, 2> onUnit;
        bool lost = false;
        // Rows without a unit ID read nothing, so both fingers are judged as absent from the unit.
        for (int finger = 0; finger < 2 && !lost && !row.unitId.isEmpty(); ++finger) {
            if (auto bytes = co_await readTemplate(job, row.unitId, finger, &lost))
                onUnit[finger] = std::move(*bytes);
        }
        // Rows judged before the loss stay in the report; the current row is not judged.
        if (lost)
            break;
        for (int finger = 0; finger < 2; ++finger)
            judge(row, finger, onUnit[finger], job.unit.address, report);
    }
    job.link->closeConnection();
    m_progress->end(job.lane);
}

void FingerprintTransfer::judge(StaffRow &row, int finger, const QByteArray &onUnit, const QString &address, ComparisonReport &report) const
{
    // The mark is cleared first; with no grid column for the address it stays cleared and nothing
    // is reported.
    row.marks[finger] = FingerMark::None;
    if (!m_grid.unitColumn(address))
        return;
    const QByteArray &stored = row.fingers[finger];
    const bool barred = isNoAccess(m_grid.accessOn(row, address));
    const QString line = row.staffNumber + QStringLiteral(" fingerprint ") + QString::number(finger);
    // Equal bytes count as a match; a person barred from this unit is still flagged as a problem.
    if (onUnit == stored) {
        report.findings << line + QStringLiteral(" Matches");
        if (barred)
            report.problems << line + QStringLiteral(" is on unit but should not be.");
        row.marks[finger] = barred ? FingerMark::Problem : FingerMark::Matches;
    } else if (onUnit.isEmpty()) {
        // Absent from the unit is a problem only for people allowed on it.
        if (!barred) {
            report.problems << line + QStringLiteral(" is missing from Unit");
            row.marks[finger] = FingerMark::Problem;
        }
    } else if (stored.isEmpty()) {
        report.problems << line + QStringLiteral(" is on Unit but not in database");
        row.marks[finger] = FingerMark::Problem;
    } else {
        report.problems << line + QStringLiteral(" has a different fingerprint on the unit");
        row.marks[finger] = FingerMark::Problem;
    }
}

// --- backing up a unit --------------------------------------------------------------

std::vector<UnitOutcome> FingerprintTransfer::backupFromUnits(const std::vector<UnitChoice> &units, UnitProgress &progress)
{
    if (Status allowed = m_activity.mayChangeUnits(); !allowed)
        return refusedOutcomes(allowed.error(), units);
    auto jobs = makeJobs(units);
    runJobs(
        jobs, [this](UnitJob &job) { return backupFrom(job); }, progress);
    return outcomesOf(jobs);
}

UnitTask<void> FingerprintTransfer::backupFrom(UnitJob &job)
{
    const QString &address = job.unit.address;
    if (!co_await connectTo(*job.link, address))
        co_return;
    // Without the unit's staff list there is nothing to back up, so the job ends here.
    const UnitStatus listed = co_await exchange(*job.link, request::readStaffList());
    if (listed != UnitStatus::Successful) {
        if (listed != UnitStatus::Cancelled)
            report(job, statusText(listed) + suffix::kReadingEmployee);
        job.link->closeConnection();
        co_return;
    }
    const UnitStaffList staff = parseStaffList(job.link->replyText());
    m_progress->begin(job.lane, QStringLiteral("Backing up fingerprints from ") + address, int(staff.people.size()));
    for (const UnitStaffRecord &person : staff.people) {
        m_progress->step(job.lane, person.unitId);
        if (stopRequested())
            break;
        // The ID names the backup file: only digits may come from the unit.
        const auto unitId = unitIdFromUnit(person.unitId);
        if (!unitId) {
            // Only the first 20 characters of the unit's text are shown.
            report(job, QStringLiteral("The unit holds a person with the unusable ID ") + person.unitId.left(20));
            continue;
        }
        bool lost = false;
        for (int finger = 0; finger < 2 && !lost; ++finger)
            [[maybe_unused]] const auto bytes = co_await readTemplate(job, *unitId, finger, &lost);
        if (lost)
            break;
    }
    job.link->closeConnection();
    m_progress->end(job.lane);
}

} // namespace qorid::fpmanager
