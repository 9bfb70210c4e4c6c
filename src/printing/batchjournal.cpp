/*
 * Keeps each batch run's journal as three files in the local data folder: a JSON request written
 * once through QSaveFile, a progress file of one compact JSON line per card appended and flushed,
 * and a QLockFile held while the run goes on. BatchJournal writes a journal: claimRunId picks a
 * free run id under its lock, start writes the request and opens the progress file, record appends
 * outcomes, and remove or release ends it. readJournal rebuilds a PendingBatch by marking every
 * card not reached and overlaying the progress lines. claimUnfinishedBatches and claimJournal take
 * over journals whose lock is free as HeldJournal objects, which keep that lock until they are
 * destroyed or discarded.
 */
#include "printing/batchjournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>

namespace qorid {

namespace {

// claimUnfinishedBatches cuts the run id out of a request file's name by the lengths of this
// prefix and suffix, so they must stay the ones JournalFiles::ofRun builds names with.
const QString kRunPrefix = QStringLiteral("printbatch-");
const QString kRequestSuffix = QStringLiteral(".jnl");
// The older journal's fixed names, one pair for every batch; its lock file is named in
// JournalFiles::older.
const QString kOlderRequestFile = QStringLiteral("printbatch.jnl");
const QString kOlderProgressFile = QStringLiteral("printbatch.log");
// How many runs of one process may start in the same millisecond.
constexpr int kRunIdAttempts = 1000;

QString localPath(const Settings &settings, const QString &name) { return QDir(settings.localDataDirectory()).filePath(name); }

// The outcome names of the progress file; the order is CardOutcome's.
const QStringList kOutcomeNames{QStringLiteral("printed"), QStringLiteral("failed"), QStringLiteral("skipped"), QStringLiteral("notfound"),
                                QStringLiteral("notreached")};

// The enum's integer value is the list index, so the fourth outcome (index 3) is written as
// "notfound"; reordering either side changes what old progress files read as.
QString outcomeName(CardOutcome outcome) { return kOutcomeNames.at(static_cast<int>(outcome)); }

// The inverse of outcomeName, matched with letter case; an unknown or missing name gives nullopt,
// and readOutcomes then ignores the line.
std::optional<CardOutcome> outcomeFromName(const QString &name)
{
    const qsizetype index = kOutcomeNames.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<CardOutcome>(index);
}

// The measures of a page row by their column names.
struct PageMeasure {
    // A pointer to a double member, so that the one table drives both pageToJson and pageFromJson
    // and a measure added to it is written and read alike.
    const char *key;
    double PageDefinition::*member;
};
const PageMeasure kPageMeasures[] = {
    {"IPAGEWIDTH", &PageDefinition::pageWidth},     {"IPAGEHEIGHT", &PageDefinition::pageHeight}, {"IPAGETOP", &PageDefinition::pageTop},
    {"IPAGELEFT", &PageDefinition::pageLeft},       {"IPAGERIGHT", &PageDefinition::pageRight},   {"IPAGEBOTTOM", &PageDefinition::pageBottom},
    {"ILABELTOP", &PageDefinition::labelTop},       {"ILABELLEFT", &PageDefinition::labelLeft},   {"ILABELWIDTH", &PageDefinition::labelWidth},
    {"ILABELHEIGHT", &PageDefinition::labelHeight}, {"ILABELHGAP", &PageDefinition::labelHGap},   {"ILABELVGAP", &PageDefinition::labelVGap},
};

// Names, paper, units and the across and down counts are written by hand; the twelve measures come
// from kPageMeasures.
QJsonObject pageToJson(const PageDefinition &page)
{
    QJsonObject json{{QStringLiteral("APAGENAME"), page.name},
                     {QStringLiteral("APAGESETUP"), page.paper},
                     {QStringLiteral("AUNITS"), page.units},
                     {QStringLiteral("ILABELACROSS"), page.across},
                     {QStringLiteral("ILABELDOWN"), page.down}};
    for (const PageMeasure &measure : kPageMeasures)
        json.insert(QLatin1String(measure.key), page.*measure.member);
    return json;
}

// A missing key reads as an empty string, 0 or 0.0, so a partial page object still gives a
// PageDefinition.
PageDefinition pageFromJson(const QJsonObject &json)
{
    PageDefinition page;
    page.name = json.value(QStringLiteral("APAGENAME")).toString();
    page.paper = json.value(QStringLiteral("APAGESETUP")).toString();
    page.units = json.value(QStringLiteral("AUNITS")).toString();
    page.across = json.value(QStringLiteral("ILABELACROSS")).toInt();
    page.down = json.value(QStringLiteral("ILABELDOWN")).toInt();
    for (const PageMeasure &measure : kPageMeasures)
        page.*measure.member = json.value(QLatin1String(measure.key)).toDouble();
    return page;
}

// Who ran a batch and when, as the request file records it.
struct RunStamp {
    QString runId;
    QString host;
    QDateTime started;
};

// Each card is a two-element array [staffNumber, name] that requestFromJson reads by position;
// "page" is written only when the request has one.
QByteArray requestToJson(const BatchRequest &request, const RunStamp &run)
{
    QJsonArray cards;
    for (const BatchCard &card : request.cards)
        cards.append(QJsonArray{card.staffNumber, card.name});
    QJsonObject json{{QStringLiteral("run"), run.runId},
                     {QStringLiteral("host"), run.host},
                     {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                     {QStringLiteral("started"), run.started.toString(Qt::ISODateWithMs)},
                     {QStringLiteral("database"),
                      QJsonObject{{QStringLiteral("name"), request.database.name}, {QStringLiteral("location"), request.database.location}}},
                     {QStringLiteral("source"), request.source == BatchSource::Folder ? QStringLiteral("folder") : QStringLiteral("database")},
                     {QStringLiteral("folder"), request.folder},
                     {QStringLiteral("template"), request.templateName},
                     {QStringLiteral("magneticStripe"), request.magneticStripe},
                     {QStringLiteral("askMissingPhoto"), request.missingPhoto == MissingPhoto::Ask},
                     {QStringLiteral("cards"), cards}};
    if (request.page)
        json.insert(QStringLiteral("page"), pageToJson(*request.page));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// The request and its run; the older journal has no run, host, start or
// database.
std::optional<PendingBatch> requestFromJson(const QByteArray &bytes)
{
    // An empty or torn request file does not parse to an object, and the journal is then treated
    // as not there.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    PendingBatch pending;
    pending.runId = json.value(QStringLiteral("run")).toString();
    pending.host = json.value(QStringLiteral("host")).toString();
    pending.started = QDateTime::fromString(json.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
    BatchRequest &request = pending.request;
    const QJsonObject database = json.value(QStringLiteral("database")).toObject();
    request.database = BatchDatabase{database.value(QStringLiteral("name")).toString(), database.value(QStringLiteral("location")).toString()};
    // Any value but "folder", a missing one included, reads as a database source.
    request.source = json.value(QStringLiteral("source")).toString() == QStringLiteral("folder") ? BatchSource::Folder : BatchSource::Database;
    request.folder = json.value(QStringLiteral("folder")).toString();
    request.templateName = json.value(QStringLiteral("template")).toString();
    request.magneticStripe = json.value(QStringLiteral("magneticStripe")).toBool();
    // The default of true makes a request without this key ask about missing photos.
    request.missingPhoto = json.value(QStringLiteral("askMissingPhoto")).toBool(true) ? MissingPhoto::Ask : MissingPhoto::PrintWithout;
    if (json.value(QStringLiteral("page")).isObject())
        request.page = pageFromJson(json.value(QStringLiteral("page")).toObject());
    for (const QJsonValue &card : json.value(QStringLiteral("cards")).toArray()) {
        const QJsonArray pair = card.toArray();
        // An entry that is not an array reads its two positions as undefined values, giving a card
        // with an empty staff number and name.
        request.cards.push_back(BatchCard{pair.at(0).toString(), pair.at(1).toString()});
    }
    return pending;
}

// Fills `pending.done`, which must already hold one NotReached entry per card; a missing progress
// file leaves them all not reached.
void readOutcomes(const QString &path, PendingBatch &pending)
{
    QFile progress(path);
    if (!progress.open(QIODevice::ReadOnly))
        return;
    while (!progress.atEnd()) {
        // Each line is parsed alone: a line torn by a crash does not parse, gives an empty object
        // and its card -1, and is skipped below.
        const QJsonObject line = QJsonDocument::fromJson(progress.readLine()).object();
        const qint64 index = line.value(QStringLiteral("card")).toInteger(-1);
        const auto outcome = outcomeFromName(line.value(QStringLiteral("outcome")).toString());
        // Lines naming an unknown outcome or a card outside the request are dropped; a later line
        // for the same card overwrites an earlier one, so the last outcome recorded wins.
        if (!outcome || index < 0 || index >= static_cast<qint64>(pending.done.size()))
            continue;
        BatchCardResult &done = pending.done[static_cast<std::size_t>(index)];
        done.outcome = *outcome;
        done.sheet = line.value(QStringLiteral("sheet")).toInt();
        done.reason = line.value(QStringLiteral("reason")).toString();
    }
}

std::optional<PendingBatch> readJournal(const JournalFiles &files)
{
    QFile requestFile(files.request);
    if (!requestFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto pending = requestFromJson(requestFile.readAll());
    if (!pending)
        return std::nullopt;
    // Only the older journal has no run: it names no workstation, start or
    // database either.
    if (pending->runId.isEmpty()) {
        pending->olderJournal = true;
        // The request file's modification time is used as the start, so claimUnfinishedBatches can
        // sort the older journal among the others.
        pending->started = QFileInfo(files.request).lastModified();
    }
    for (const BatchCard &card : pending->request.cards)
        pending->done.push_back(BatchCardResult{card.staffNumber, card.name, CardOutcome::NotReached, QString(), 0});
    readOutcomes(files.progress, *pending);
    return pending;
}

// A lock that only a run that is over gives up: never stale by its age,
// stale when the process that took it has ended.
std::unique_ptr<QLockFile> tryLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    // A timeout of 0 makes one attempt and returns at once: a lock held by a running batch gives
    // nullptr instead of a wait.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// A host name as a part of a file name.
QString fileNamePart(const QString &text)
{
    // Every character outside letters, digits, dot and underscore becomes "_", e.g. "my-pc 2"
    // gives "my_pc_2", so the host part holds none of the hyphens that separate a run id's parts;
    // an empty name gives "workstation".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._]"));
    QString part = text;
    part.replace(unsafe, QStringLiteral("_"));
    return part.isEmpty() ? QStringLiteral("workstation") : part;
}

int countOutcomes(const std::vector<BatchCardResult> &cards, std::initializer_list<CardOutcome> outcomes)
{
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [&](const BatchCardResult &card) {
        return std::find(outcomes.begin(), outcomes.end(), card.outcome) != outcomes.end();
    }));
}

// Takes `files` when its request is there and no run holds it.
std::optional<HeldJournal> claim(const JournalFiles &files)
{
    // Checked before locking so that no lock is taken for a journal that is not there.
    if (!QFileInfo::exists(files.request))
        return std::nullopt;
    auto lock = tryLock(files.lock);
    if (!lock)
        return std::nullopt;
    // Read under the lock: the run may have finished and removed it since.
    auto pending = readJournal(files);
    if (!pending)
        return std::nullopt;
    return HeldJournal(files, std::move(lock), std::move(*pending));
}

} // namespace

JournalFiles JournalFiles::ofRun(const Settings &settings, const QString &runId)
{
    const QString stem = localPath(settings, kRunPrefix + runId);
    // A run id "r" gives printbatch-r.jnl, printbatch-r.log and printbatch-r.lock in the local
    // data folder.
    return {stem + kRequestSuffix, stem + QStringLiteral(".log"), stem + QStringLiteral(".lock")};
}

JournalFiles JournalFiles::older(const Settings &settings)
{
    return {localPath(settings, kOlderRequestFile), localPath(settings, kOlderProgressFile), localPath(settings, QStringLiteral("printbatch.lock"))};
}

// Failed and NotReached are the outcomes not settled, and they are the cards remainingCards offers
// to print again.
bool isSettled(CardOutcome outcome) { return outcome == CardOutcome::Printed || outcome == CardOutcome::Skipped || outcome == CardOutcome::NotFound; }

std::vector<BatchCard> PendingBatch::remainingCards() const
{
    std::vector<BatchCard> remaining;
    for (std::size_t i = 0; i < request.cards.size(); ++i) {
        // A card without a result entry counts as not settled and is printed again.
        if (i >= done.size() || !isSettled(done[i].outcome))
            remaining.push_back(request.cards[i]);
    }
    return remaining;
}

int PendingBatch::printed() const { return countOutcomes(done, {CardOutcome::Printed}); }
int PendingBatch::failed() const { return countOutcomes(done, {CardOutcome::Failed}); }
// Skipped and NotFound count together, so with one result per card the four counts add up to the
// card count.
int PendingBatch::skipped() const { return countOutcomes(done, {CardOutcome::Skipped, CardOutcome::NotFound}); }
int PendingBatch::notDone() const { return countOutcomes(done, {CardOutcome::NotReached}); }

// For 10 cards with 6 printed, 1 failed, 1 skipped and 2 not reached, the question offers to print
// 3: the failed card and the two not reached.
QString resumeQuestion(const PendingBatch &batch)
{
    const QString counts = QStringLiteral("%1 printed, %2 failed, %3 skipped, %4 not yet done")
                               .arg(batch.printed())
                               .arg(batch.failed())
                               .arg(batch.skipped())
                               .arg(batch.notDone());
    const QString total = QString::number(batch.request.cards.size());
    const QString remaining = QString::number(batch.remainingCards().size());
    // The older journal records no database or start, so its question names neither and offers to
    // print from the database the window shows.
    if (batch.olderJournal)
        return QStringLiteral("A batch of %1 cards (ID Type \"%2\") did not finish: %3. It does not say which database it printed from. Do you "
                              "wish to print the %4 cards not printed now, from the database this window shows?")
            .arg(total, batch.request.templateName, counts, remaining);
    const QString source = batch.request.source == BatchSource::Folder ? QStringLiteral("card folder ") + batch.request.folder
                                                                       : QStringLiteral("database ") + batch.request.database.name;
    return QStringLiteral(
               "A batch of %1 cards (ID Type \"%2\", %3) started %4 did not finish: %5. Do you wish to print the %6 cards not printed now?")
        .arg(total, batch.request.templateName, source, batch.started.toString(QStringLiteral("dd/MM/yyyy hh:mm")), counts, remaining);
}

QString workstationName() { return QSysInfo::machineHostName(); }

// ---------------------------------------------------------------------------

BatchJournal::BatchJournal(const Settings &settings, QDateTime started) : m_settings(settings), m_started(std::move(started)) {}

BatchJournal::~BatchJournal() { release(); }

Status BatchJournal::claimRunId()
{
    // The id is host, process id and start to the millisecond; when that one is taken, attempts
    // add "-1", "-2" and so on, up to kRunIdAttempts.
    const QString base = QStringLiteral("%1-%2-%3")
                             .arg(fileNamePart(workstationName()))
                             .arg(QCoreApplication::applicationPid())
                             .arg(m_started.toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    for (int attempt = 0; attempt < kRunIdAttempts; ++attempt) {
        const QString runId = attempt == 0 ? base : base + QStringLiteral("-") + QString::number(attempt);
        const JournalFiles files = JournalFiles::ofRun(m_settings, runId);
        // A run id whose request exists belongs to another run, finished or not, and is passed
        // over.
        if (QFileInfo::exists(files.request))
            continue;
        auto lock = std::make_unique<QLockFile>(files.lock);
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            // LockFailedError means another process holds this lock, so the next suffix is tried;
            // any other lock error means the folder cannot be written and stops the search.
            if (lock->error() == QLockFile::LockFailedError)
                continue;
            return makeError(QStringLiteral("Cannot write %1").arg(files.lock));
        }
        // Checked again under the lock: between the first check and the lock another run may have
        // taken this id, written its request and released the lock.
        if (QFileInfo::exists(files.request))
            continue;
        m_runId = runId;
        m_files = files;
        m_lock = std::move(lock);
        // Only named here; start opens it after the request is written.
        m_progress.setFileName(files.progress);
        return Status::success();
    }
    return makeError(QStringLiteral("Cannot name a journal in %1").arg(m_settings.localDataDirectory()));
}

Status BatchJournal::start(const BatchRequest &request)
{
    // A journal that has already started keeps its run id, so a second start rewrites the same
    // files.
    if (m_runId.isEmpty()) {
        if (Status claimed = claimRunId(); !claimed)
            return claimed;
    }
    // The old outcomes go first: a request without outcomes is a batch that
    // printed nothing, which is true until the first line is written.
    m_progress.close();
    if (m_progress.exists() && !m_progress.remove())
        return makeError(QStringLiteral("Cannot remove %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    QSaveFile file(m_files.request);
    // QSaveFile writes a temporary file and renames it on commit, so a failure leaves any earlier
    // request as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(requestToJson(request, RunStamp{m_runId, workstationName(), m_started})) < 0 || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_files.request, file.errorString()));
    // Opened for appending only after the request exists, so no outcome line is ever written
    // without its request.
    if (!m_progress.open(QIODevice::WriteOnly | QIODevice::Append))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    return Status::success();
}

// Fails when start has not opened the progress file; each line is flushed at once so a crash loses
// at most the line being written.
Status BatchJournal::record(std::size_t index, const BatchCardResult &result)
{
    if (!m_progress.isOpen())
        return makeError(QStringLiteral("Cannot write %1").arg(m_progress.fileName()));
    const QJsonObject line{{QStringLiteral("card"), static_cast<qint64>(index)},
                           {QStringLiteral("outcome"), outcomeName(result.outcome)},
                           {QStringLiteral("sheet"), result.sheet},
                           {QStringLiteral("reason"), result.reason}};
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // A short write or a failed flush is an error, leaving the caller to decide whether to go on
    // without a journal.
    if (m_progress.write(bytes) != bytes.size() || !m_progress.flush())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    return Status::success();
}

void BatchJournal::remove()
{
    m_progress.close();
    // A journal that never took a run id has no files to remove.
    if (m_runId.isEmpty())
        return;
    // Progress goes before the request: a crash between them leaves a request whose cards read as
    // not reached, never a progress file with no request beside it.
    QFile::remove(m_files.progress);
    QFile::remove(m_files.request);
    m_lock.reset(); // the lock file goes last: until then nobody takes the run id
    m_runId.clear();
}

// Leaves the files and run id; once the lock is released, another window or run may take the
// journal over. The destructor calls this, so a journal that is not removed stays to be resumed.
void BatchJournal::release()
{
    m_progress.close();
    m_lock.reset();
}

// ---------------------------------------------------------------------------

HeldJournal::HeldJournal(JournalFiles files, std::unique_ptr<QLockFile> lock, PendingBatch batch)
    : m_files(std::move(files)), m_lock(std::move(lock)), m_batch(std::move(batch))
{
}

// Moving carries the lock with it; a moved-from journal has no lock, so its discard does nothing.
HeldJournal::HeldJournal(HeldJournal &&) noexcept = default;
HeldJournal &HeldJournal::operator=(HeldJournal &&) noexcept = default;
HeldJournal::~HeldJournal() = default;

void HeldJournal::discard()
{
    // Without the lock (moved from, or already discarded) the files may belong to someone else and
    // are left alone.
    if (!m_lock)
        return;
    QFile::remove(m_files.progress);
    QFile::remove(m_files.request);
    m_lock.reset();
}

std::vector<HeldJournal> claimUnfinishedBatches(const Settings &settings)
{
    std::vector<HeldJournal> held;
    const QDir folder(settings.localDataDirectory());
    const QString thisWorkstation = workstationName();
    for (const QString &name : folder.entryList({kRunPrefix + QStringLiteral("*") + kRequestSuffix}, QDir::Files, QDir::Name)) {
        // For "printbatch-r.jnl" (16 characters) this is mid(11, 16 - 11 - 4), i.e. "r".
        const QString runId = name.mid(kRunPrefix.size(), name.size() - kRunPrefix.size() - kRequestSuffix.size());
        const JournalFiles files = JournalFiles::ofRun(settings, runId);
        // Another workstation's journal is not even locked: its lock would
        // look alive from here whatever became of its run.
        const auto peek = readJournal(files);
        // An unreadable request or a host other than this one, compared without letter case, is
        // passed over.
        if (!peek || peek->host.compare(thisWorkstation, Qt::CaseInsensitive) != 0)
            continue;
        if (auto journal = claim(files))
            held.push_back(std::move(*journal));
    }
    // The older journal records no host, so it is claimed without a host check.
    if (auto journal = claim(JournalFiles::older(settings)))
        held.push_back(std::move(*journal));
    // A stable sort keeps the name order among journals with the same start, with the older
    // journal after run journals that started at the same moment.
    std::stable_sort(held.begin(), held.end(), [](const HeldJournal &a, const HeldJournal &b) { return a.batch().started < b.batch().started; });
    return held;
}

std::optional<HeldJournal> claimJournal(const Settings &settings, const QString &runId)
{
    // An empty id would name "printbatch-.jnl" and the files beside it, so it is refused.
    if (runId.isEmpty())
        return std::nullopt;
    return claim(JournalFiles::ofRun(settings, runId));
}

} // namespace qorid
