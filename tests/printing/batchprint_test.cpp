// The batch engine: each card's outcome, issue records only for cards whose
// sheet was accepted, cancelling, the journal and resuming, folder cards,
// label sheets, and the PDF output.

#include "design/cardfolder.h"
#include "design/composersupport.h"
#include "design/templatebacks.h"
#include "printing/batchjournal.h"
#include "printing/batchprint.h"
#include "recordingprintdevice.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

using namespace qorid;
using namespace qorid::test;

namespace {

// One accepted sheet as the recording device saw it: the sheet size the batch asked for, plus
// every text and picture painted on it.
struct RecordedSheet {
    QSizeF size;
    std::vector<RecordedText> texts;
    std::vector<RecordedPicture> pictures;

    // Gives the first text whose string matches exactly, or nullptr when none does. The pointer
    // points into `texts`, so it is valid only while that vector stays unchanged.
    const RecordedText *find(const QString &text) const
    {
        for (const RecordedText &recorded : texts) {
            if (recorded.text == text)
                return &recorded;
        }
        return nullptr;
    }
};

// Keeps what each sheet held; refuses the sheets numbered in `refuse`
// (from 1), as a printer that jams or goes away does.
class RecordingBatchOutput final : public BatchOutput {
public:
    // Each sheet gets a fresh recording device, so no sheet's texts or pictures carry over into
    // the next. The device is always 300 x 300, so the size the batch asked for is kept apart in
    // m_size for endSheet to store.
    Status beginSheet(QPainter &painter, QSizeF sheetSize) override
    {
        m_page = std::make_unique<RecordingPaintDevice>(300, 300);
        m_size = sheetSize;
        painter.begin(m_page.get());
        return Status::success();
    }
    Status endSheet(QPainter &painter) override
    {
        painter.end();
        // Every ended sheet takes the next number from 1, whether it is accepted or refused. With
        // refuse {2, 4} the second and fourth sheets are refused and never reach `sheets`, so
        // after a refusal an index into `sheets` no longer equals sheet number minus one.
        const int number = ++m_ended;
        if (refuse.contains(number))
            return makeError(QStringLiteral("The printer refused sheet %1.").arg(number));
        // Texts and pictures are copied out of the engine here because the next beginSheet
        // replaces m_page and its engine.
        sheets.push_back({m_size, m_page->engine().texts, m_page->engine().pictures});
        return Status::success();
    }
    Status finish() override
    {
        // Counts finish calls. The tests expect exactly one per run, even when the run is
        // cancelled.
        ++finished;
        return Status::success();
    }
    // The label-sheet test divides by the same 300 and 96 to work out its expected steps, so
    // changing these values changes those expectations.
    SheetPrinter printerGeometry() const override { return SheetPrinter{300, 300, {}, 96}; }
    BackPlacement backPlacement() const override { return placement; }
    // Holds one entry per prepareSides call. The tests compare it against a one-element vector,
    // which shows the batch prepares the sides once per run, not once per card.
    void prepareSides(std::optional<DuplexEdge> edge) override { sides.push_back(edge); }

    // Defaults to NextPage. The test of a printer without duplex switches it to NextSheet to bring
    // up the question about backs.
    BackPlacement placement = BackPlacement::NextPage;
    std::vector<std::optional<DuplexEdge>> sides; // what each batch prepared
    QSet<int> refuse;
    std::vector<RecordedSheet> sheets; // the accepted ones
    int finished = 0;

private:
    std::unique_ptr<RecordingPaintDevice> m_page;
    QSizeF m_size;
    int m_ended = 0;
};

// Answers true until card `stopAt` (from 0) is about to start.
class StoppingProgress final : public BatchProgress {
public:
    // The default of -1 matches no card index, so a default StoppingProgress never cancels.
    explicit StoppingProgress(int stopAt = -1) : m_stopAt(stopAt) {}
    bool cardStarting(int index, int total, const QString &name) override
    {
        started << name;
        lastTotal = total;
        // Returning false when card `stopAt` is about to start cancels the batch before that card.
        // StoppingProgress(3) lets cards 0, 1 and 2 print and leaves 3 onward NotReached.
        return index != m_stopAt;
    }
    QStringList started;
    int lastTotal = 0;

private:
    int m_stopAt;
};

// staff(1) is "1001" and staff(12) is "1012". printedIssueNumbers depends on every staff number
// being above 1000 while issue numbers stay between 501 and 999.
QString staff(int number) { return QString::number(1000 + number); }

class BatchPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs a working site. A failure here stops the test and reports the site's
        // error text.
        ASSERT_TRUE(site.ok()) << site.site.error().toStdString();
        // Twelve card-holders, 1001 to 1012, each with one yellow photograph, so each card in the
        // default batches has a photo to show.
        for (int i = 1; i <= 12; ++i) {
            ASSERT_TRUE(site.addCardHolder(staff(i), QStringLiteral("Fore%1").arg(i), QStringLiteral("Sur%1").arg(i)).ok());
            ASSERT_TRUE(site.addPhoto(staff(i), i, pngBytes(samplePhoto(Qt::yellow)), QStringLiteral("True")).ok());
        }
    }

    // Builds cards `first` through `first + count - 1`. request(3, 4) gives 1004, 1005 and 1006,
    // named "Fore4 Sur4" and so on, all on template "Main".
    BatchRequest request(int count, int first = 1)
    {
        BatchRequest request;
        request.templateName = QStringLiteral("Main");
        for (int i = first; i < first + count; ++i)
            request.cards.push_back(BatchCard{staff(i), QStringLiteral("Fore%1 Sur%1").arg(i)});
        return request;
    }

    // Every call builds its own composer and BatchPrinter on fixedNow, so runs share only the
    // site's database and settings. Taking progress by rvalue lets callers pass a temporary
    // StoppingProgress. `earlier` hands held journals to the run, so the run takes them over
    // rather than starting a new one.
    BatchReport run(const BatchRequest &request, BatchOutput &output, BatchProgress &&progress = StoppingProgress(),
                    std::vector<HeldJournal> earlier = {})
    {
        CardComposer composer(site.context(), site.issues);
        const auto records = currentDatabaseRecords(site.context());
        BatchPrinter printer(site.context(), composer, output, *records, fixedNow);
        return printer.run(request, progress, std::move(earlier));
    }

    // The one unfinished batch this workstation left, if any.
    std::optional<PendingBatch> unfinished()
    {
        // The held journals are destroyed on return. The tests that call unfinished() and then
        // claim the same journal again (claimUnfinishedBatches, claimJournal) depend on that.
        const std::vector<HeldJournal> held = claimUnfinishedBatches(settings());
        // More than one leftover batch counts as a failure, since every caller expects at most
        // one.
        EXPECT_LE(held.size(), 1u);
        if (held.empty())
            return std::nullopt;
        return held.front().batch();
    }
    QStringList journalFiles() const
    {
        // Journal files begin with "printbatch" and sit in the local data directory. An empty list
        // shows that a finished or discarded run left nothing behind.
        return QDir(site.site.site.settings().localDataDirectory()).entryList({QStringLiteral("printbatch*")}, QDir::Files, QDir::Name);
    }

    int issueRecords(const QString &staffNumber)
    {
        // Counts tidExpire rows for one staff number. Each is an issue record, which the batch
        // writes only for a card whose sheet was accepted.
        return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidExpire where STAFFNO = ?"), {staffNumber}))->toInt();
    }
    int allIssueRecords() { return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidExpire")))->toInt(); }

    static std::vector<CardOutcome> outcomes(const std::vector<BatchCardResult> &cards)
    {
        std::vector<CardOutcome> result;
        for (const BatchCardResult &card : cards)
            result.push_back(card.outcome);
        return result;
    }
    static QStringList staffNumbers(const std::vector<BatchCard> &cards)
    {
        QStringList result;
        for (const BatchCard &card : cards)
            result << card.staffNumber;
        return result;
    }

    Settings settings() { return site.context().settings(); }

    ComposerSite site;
};

using P = CardOutcome;

// Cards of "Main" with a back of the same size that shows the staff number
// and holds the stripe label (taken off the front).
class TwoSidedBatchTest : public BatchPrintTest {
protected:
    // Builds a template "Back" that copies Main's length and height through insert…select, then
    // pairs it with Main. Both templates start the same size, and later tests delete or resize
    // Back after pairing to cover print-time checks.
    void SetUp() override
    {
        BatchPrintTest::SetUp();
        const Database &system = site.system();
        ASSERT_TRUE(
            system
                .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) select ?, ILENGTH, IHEIGHT from tid where IDNAME = ?"),
                                  {QStringLiteral("Back"), QStringLiteral("Main")}))
                .ok());
        // Moving lblMagInfo from Main to Back means the stripe text can show up only on back
        // sheets, which the first two-sided test checks on both sides.
        ASSERT_TRUE(system
                        .execute(SqlQuery(QStringLiteral("update tidlabels set IDNAME = ? where IDNAME = ? and ACOMNAME = ?"),
                                          {QStringLiteral("Back"), QStringLiteral("Main"), QStringLiteral("lblMagInfo")}))
                        .ok());
        // Adds a "[Employee Number]" label to Back, so each back shows its own card-holder's staff
        // number.
        ASSERT_TRUE(system
                        .execute(SqlQuery(QStringLiteral("insert into tidlabels (IDNAME, IKEY, ACOMNAME, ACAPTION, ITOP, ILEFT, ATRANSPARENT, "
                                                         "AFONTCOLOUR, ATYPE, IFONTSIZE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {QStringLiteral("Back"), 9101, QStringLiteral("LblData1"), QStringLiteral("[Employee Number]"), 150, 20,
                                           QStringLiteral("True"), QStringLiteral("clWindowText"), QStringLiteral("LABEL"), 8}))
                        .ok());
        const Status paired = TemplateBacks(system).pair(QStringLiteral("Main"), QStringLiteral("Back"));
        ASSERT_TRUE(paired.ok()) << paired.error().toStdString();
    }

    // Counts how many times the notifier asked kBackOnNextSheetQuestion. It should be zero when
    // the output places backs itself and one per batch otherwise.
    int askedAboutBacks() { return int(site.notifier().asked.count(kBackOnNextSheetQuestion)); }
};

TEST_F(TwoSidedBatchTest, EachCardsBackFollowsItsFrontWithTheStripeOnTheBackAndOneIssueRecord)
{
    RecordingBatchOutput output;
    BatchRequest ids = request(2);
    ids.magneticStripe = true;
    const BatchReport report = run(ids, output);

    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Printed}));
    // Two cards, each a front and a back, make four sheets in order: front 1, back 1, front 2,
    // back 2.
    ASSERT_EQ(output.sheets.size(), 4u);
    // With NextPage placement the batch prepares the sides once, on the long edge.
    EXPECT_EQ(output.sides, (std::vector<std::optional<DuplexEdge>>{DuplexEdge::Long}));
    for (int i = 0; i < 2; ++i) {
        const RecordedSheet &front = output.sheets[size_t(2 * i)];
        const RecordedSheet &back = output.sheets[size_t(2 * i + 1)];
        const QString stripe = QStringLiteral("~2,BPI75,MPC5,COEH,%1?").arg(staff(i + 1));
        EXPECT_EQ(front.find(stripe), nullptr) << i;
        EXPECT_NE(back.find(stripe), nullptr) << i;
        // The back's data label is filled from the same card-holder.
        EXPECT_NE(back.find(staff(i + 1)), nullptr) << i;
        EXPECT_EQ(issueRecords(staff(i + 1)), 1);
    }
    EXPECT_EQ(askedAboutBacks(), 0);
}

TEST_F(TwoSidedBatchTest, APrinterWithoutDuplexAsksOnceWhetherBacksGoOnTheNextSheet)
{
    // Answering no drops the backs: three sheets, with sides prepared as nullopt. Answering yes
    // gives six sheets with an edge prepared. The question is asked once whichever way it is
    // answered.
    for (const bool answer : {false, true}) {
        site.notifier().asked.clear();
        site.notifier().answer = answer;
        RecordingBatchOutput output;
        output.placement = BackPlacement::NextSheet;
        const BatchReport report = run(request(3), output);
        EXPECT_EQ(report.count(P::Printed), 3) << answer;
        EXPECT_EQ(askedAboutBacks(), 1) << answer;
        EXPECT_EQ(output.sheets.size(), answer ? 6u : 3u);
        EXPECT_EQ(output.sides.front().has_value(), answer);
    }
}

TEST_F(TwoSidedBatchTest, ABackDeletedByAnotherProgramIsToldOnceAndTheFrontsPrint)
{
    // Deletes Back after it was paired, as another program could. The pairing still names Back,
    // but the template is gone.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {QStringLiteral("Back")})).ok());
    RecordingBatchOutput output;
    const BatchReport report = run(request(3), output);
    EXPECT_EQ(report.count(P::Printed), 3);
    EXPECT_EQ(output.sheets.size(), 3u);
    const QString told = QStringLiteral("The back of \"Main\", the template \"Back\", is no longer there: the cards print without a back.");
    // Told exactly once for the whole batch, not once per card.
    EXPECT_EQ(site.notifier().informed.count(told), 1) << site.notifier().informed.join('|').toStdString();
}

TEST_F(TwoSidedBatchTest, ABackOfAnotherSizeFoundAtPrintTimeIsToldBeforeTheFrontsPrint)
{
    // Gives Back a length that no longer matches Main's, so the size check at print time turns the
    // back down and the fronts print alone.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("update tid set ILENGTH = 378 where IDNAME = ?"), {QStringLiteral("Back")})).ok());
    RecordingBatchOutput output;
    const BatchReport report = run(request(2), output);
    EXPECT_EQ(report.count(P::Printed), 2);
    EXPECT_EQ(output.sheets.size(), 2u);
    ASSERT_EQ(site.notifier().informed.size(), 1);
    // Only the start of the message is checked. It gives the front's size in millimetres to one
    // decimal.
    EXPECT_TRUE(site.notifier().informed.front().startsWith("\"Back\" cannot be the back of \"Main\": the front is 84.9 x 53.4 mm, the back 100.0"))
        << site.notifier().informed.front().toStdString();
}

TEST_F(BatchPrintTest, PrintIdsPutsEachCardOnItsOwnSheetWithItsIssueRecord)
{
    RecordingBatchOutput output;
    BatchRequest ids = request(3);
    ids.magneticStripe = true;
    const BatchReport report = run(ids, output);

    // All three cards print, nothing is cancelled, and finish is called once after the last sheet.
    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Printed}));
    EXPECT_FALSE(report.cancelled);
    ASSERT_EQ(output.sheets.size(), 3u);
    EXPECT_EQ(output.finished, 1);
    // Sheet sizes are in millimetres: 321 x 25.4 / 96 ≈ 84.93 and 202 x 25.4 / 96 ≈ 53.45.
    for (int i = 0; i < 3; ++i) {
        const RecordedSheet &sheet = output.sheets[size_t(i)];
        // A card-sized sheet: 321 x 202 pixels at 96 per inch.
        EXPECT_NEAR(sheet.size.width(), 84.93, 0.01);
        EXPECT_NEAR(sheet.size.height(), 53.45, 0.01);
        EXPECT_NE(sheet.find(staff(i + 1)), nullptr) << i;
        // Without a controller card the stripe carries the staff number.
        EXPECT_NE(sheet.find(QStringLiteral("~2,BPI75,MPC5,COEH,%1?").arg(staff(i + 1))), nullptr) << i;
        // Sheet numbers count from 1. With one card per sheet, card i is on sheet i + 1.
        EXPECT_EQ(report.cards[size_t(i)].sheet, i + 1);
        EXPECT_EQ(issueRecords(staff(i + 1)), 1);
    }
    // Each card shows its own photograph: one photo per sheet.
    EXPECT_FALSE(output.sheets[2].pictures.empty());
    // A batch that left nothing to retry leaves no journal.
    EXPECT_FALSE(unfinished());
}

TEST_F(BatchPrintTest, ARefusedSheetCostsOnlyItsCardAndLeavesAJournalToResumeFrom)
{
    RecordingBatchOutput output;
    // One card per sheet, so refusing sheets 2 and 4 fails exactly the second and fourth cards.
    // Each refusal's reason is the text endSheet returned.
    output.refuse = {2, 4};
    const BatchRequest ids = request(5);
    const BatchReport report = run(ids, output);

    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Failed, P::Printed, P::Failed, P::Printed}));
    EXPECT_EQ(report.cards[1].reason, QStringLiteral("The printer refused sheet 2."));
    EXPECT_EQ(report.count(P::Printed), 3);
    EXPECT_EQ(report.count(P::Failed), 2);
    // A refused sheet gets no issue record, so only the three accepted cards are recorded.
    EXPECT_EQ(issueRecords(staff(2)), 0);
    EXPECT_EQ(issueRecords(staff(4)), 0);
    EXPECT_EQ(allIssueRecords(), 3);
    // cardsToRetry gives the failed cards in request order.
    EXPECT_EQ(staffNumbers(report.cardsToRetry()), (QStringList{staff(2), staff(4)}));

    // The journal knows the batch and what it printed; resuming prints the
    // two failed cards and no card a second time.
    const auto pending = unfinished();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->request.templateName, QStringLiteral("Main"));
    EXPECT_EQ(outcomes(pending->done), outcomes(report.cards));
    EXPECT_EQ(pending->done[3].reason, QStringLiteral("The printer refused sheet 4."));
    EXPECT_EQ(staffNumbers(pending->remainingCards()), (QStringList{staff(2), staff(4)}));

    // The run that resumes it takes its journal over.
    std::vector<HeldJournal> held = claimUnfinishedBatches(settings());
    ASSERT_EQ(held.size(), 1u);
    BatchRequest resumed = held.front().batch().request;
    // The resumed request carries only the remaining cards. Moving `held` into run lets this run
    // take over the same journal, which is removed along with its files once the run finishes.
    resumed.cards = held.front().batch().remainingCards();
    RecordingBatchOutput second;
    const BatchReport again = run(resumed, second, StoppingProgress(), std::move(held));
    EXPECT_EQ(outcomes(again.cards), (std::vector<CardOutcome>{P::Printed, P::Printed}));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(issueRecords(staff(i)), 1) << i;
    EXPECT_FALSE(unfinished());
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

TEST_F(BatchPrintTest, CancellingStopsBetweenCardsAndResumesFromTheFirstCardNotPrinted)
{
    RecordingBatchOutput output;
    const BatchReport report = run(request(6), output, StoppingProgress(3));

    EXPECT_TRUE(report.cancelled);
    // Cards from the cancel point onward are NotReached, not Failed, and produce no sheet.
    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Printed, P::NotReached, P::NotReached, P::NotReached}));
    EXPECT_EQ(output.sheets.size(), 3u);
    EXPECT_EQ(output.finished, 1);
    EXPECT_EQ(allIssueRecords(), 3);

    const auto pending = unfinished();
    ASSERT_TRUE(pending);
    EXPECT_EQ(staffNumbers(pending->remainingCards()), (QStringList{staff(4), staff(5), staff(6)}));
    // NotReached cards count as cards to retry, and the report agrees with the journal about which
    // ones remain.
    EXPECT_EQ(staffNumbers(report.cardsToRetry()), staffNumbers(pending->remainingCards()));

    // report.journal is the run id. Passing it to claimJournal and discarding removes that run's
    // files.
    EXPECT_EQ(report.journal, pending->runId);
    claimJournal(settings(), report.journal)->discard();
    EXPECT_FALSE(unfinished());
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

TEST_F(BatchPrintTest, TheJournalOfABatchCutShortHoldsTheCardsOfAcceptedSheetsOnly)
{
    // A program that ends mid-batch leaves the request and the lines written
    // so far; the last line may be torn.
    BatchRequest cut = request(4);
    cut.magneticStripe = true;
    cut.database = BatchDatabase{QStringLiteral("EMPLOYEES"), QStringLiteral("/data/employee/")};
    QString progressPath;
    {
        BatchJournal journal(settings());
        ASSERT_TRUE(journal.start(cut).ok());
        ASSERT_TRUE(journal.record(0, BatchCardResult{staff(1), {}, P::Printed, {}, 1}).ok());
        ASSERT_TRUE(journal.record(1, BatchCardResult{staff(2), {}, P::NotFound, QStringLiteral("unabled to locate x"), 0}).ok());
        progressPath = JournalFiles::ofRun(settings(), journal.runId()).progress;
        // While its run goes on, nobody else takes the journal.
        EXPECT_TRUE(claimUnfinishedBatches(settings()).empty());
        EXPECT_FALSE(claimJournal(settings(), journal.runId()));
    }
    QFile progress(progressPath);
    ASSERT_TRUE(progress.open(QIODevice::Append));
    // Appends an unfinished JSON line with no newline. Reading has to drop it, so card 2 comes
    // back NotReached rather than failing the whole read.
    progress.write("{\"card\":2,\"outc");
    progress.close();

    const auto pending = unfinished();
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->request.magneticStripe);
    EXPECT_EQ(pending->request.database.name, QStringLiteral("EMPLOYEES"));
    EXPECT_EQ(pending->request.database.location, QStringLiteral("/data/employee/"));
    EXPECT_EQ(pending->host, workstationName());
    EXPECT_FALSE(pending->olderJournal);
    // Only cards 2 and 3 remain. The NotFound card is settled and is not retried.
    EXPECT_EQ(outcomes(pending->done), (std::vector<CardOutcome>{P::Printed, P::NotFound, P::NotReached, P::NotReached}));
    EXPECT_EQ(staffNumbers(pending->remainingCards()), (QStringList{staff(3), staff(4)}));
}

TEST_F(BatchPrintTest, RunsSideBySideKeepTheirOwnJournals)
{
    // Two runs that did not finish: one with a refused sheet, one cancelled.
    RecordingBatchOutput refusing;
    // First run: 1001 to 1003 with sheet 2 refused, leaving 1002. Second run: 1004 to 1006
    // cancelled at index 1, leaving 1005 and 1006.
    refusing.refuse = {2};
    const BatchReport first = run(request(3), refusing);
    RecordingBatchOutput cancelled;
    const BatchReport second = run(request(3, 4), cancelled, StoppingProgress(1));
    ASSERT_FALSE(first.journal.isEmpty());
    ASSERT_FALSE(second.journal.isEmpty());
    EXPECT_NE(first.journal, second.journal);

    // A third run that finishes removes its own journal only.
    RecordingBatchOutput finishing;
    // A run that finishes reports an empty journal id and removes only its own files.
    EXPECT_TRUE(run(request(1, 7), finishing).journal.isEmpty());

    std::vector<HeldJournal> held = claimUnfinishedBatches(settings());
    ASSERT_EQ(held.size(), 2u);
    // Keyed by run id because the tests do not depend on the order claims are returned in.
    std::map<QString, QStringList> remaining;
    for (const HeldJournal &journal : held)
        remaining[journal.batch().runId] = staffNumbers(journal.batch().remainingCards());
    EXPECT_EQ(remaining[first.journal], QStringList{staff(2)});
    EXPECT_EQ(remaining[second.journal], (QStringList{staff(5), staff(6)}));
    // A held journal is not handed out twice.
    EXPECT_TRUE(claimUnfinishedBatches(settings()).empty());
    held.clear();

    // Another workstation's journal is left alone, whatever became of its run.
    QFile request(JournalFiles::ofRun(settings(), second.journal).request);
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(request.readAll()).object();
    request.close();
    json.insert(QStringLiteral("host"), QStringLiteral("another-workstation"));
    ASSERT_TRUE(request.open(QIODevice::WriteOnly | QIODevice::Truncate));
    request.write(QJsonDocument(json).toJson());
    request.close();
    held = claimUnfinishedBatches(settings());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front().batch().runId, first.journal);
}

TEST_F(BatchPrintTest, TheJournalOfARunWhoseProcessEndedIsTakenOver)
{
    RecordingBatchOutput output;
    const BatchReport report = run(request(3), output, StoppingProgress(1));
    ASSERT_FALSE(report.journal.isEmpty());
    // A crashed run leaves its lock naming a process that is gone.
    QFile lock(JournalFiles::ofRun(settings(), report.journal).lock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Overwrites the lock with lines naming a process that no longer runs, a program and this
    // machine's host name. The claim below still takes the journal, so a lock like this does not
    // block it.
    lock.write(QStringLiteral("999999999\nqoridctl\n%1\n").arg(QSysInfo::machineHostName()).toUtf8());
    lock.close();
    const auto pending = unfinished();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->runId, report.journal);
}

TEST_F(BatchPrintTest, TheResumeQuestionCountsEachOutcome)
{
    // Printed, printed, refused, no card-holder, then cancelled before the
    // last three.
    ASSERT_TRUE(site.cardHolders().execute(SqlQuery(QStringLiteral("delete from master where StaffNo = ?"), {staff(4)})).ok());
    RecordingBatchOutput output;
    // refuse {3} fails 1003. StoppingProgress(4) cancels before 1005. Result: printed 1001 and
    // 1002, failed 1003, skipped 1004, not done 1005 to 1007. The question offers 4 cards (1
    // failed plus 3 not done) and leaves out the skipped one.
    output.refuse = {3};
    BatchRequest ids = request(7);
    ids.database = BatchDatabase{QStringLiteral("EMPLOYEES"), QStringLiteral("/data/employee/")};
    run(ids, output, StoppingProgress(4));
    const auto pending = unfinished();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->printed(), 2);
    EXPECT_EQ(pending->failed(), 1);
    EXPECT_EQ(pending->skipped(), 1);
    EXPECT_EQ(pending->notDone(), 3);
    // The start time is formatted dd/MM/yyyy hh:mm. The database name appears because the request
    // carried one.
    EXPECT_EQ(resumeQuestion(*pending),
              QStringLiteral("A batch of 7 cards (ID Type \"Main\", database EMPLOYEES) started %1 did not finish: 2 printed, 1 failed, 1 skipped, "
                             "3 not yet done. Do you wish to print the 4 cards not printed now?")
                  .arg(pending->started.toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
}

TEST_F(BatchPrintTest, TheOlderSingleJournalIsStillFound)
{
    // The journal as the program kept it before runs had journals of their
    // own: no run, workstation, start or database.
    const JournalFiles older = JournalFiles::older(settings());
    QFile request(older.request);
    ASSERT_TRUE(request.open(QIODevice::WriteOnly));
    request.write(R"({"source":"database","folder":"","template":"Main","magneticStripe":false,"askMissingPhoto":true,)"
                  R"("cards":[["1001","A"],["1002","B"],["1003","C"]]})");
    request.close();
    QFile progress(older.progress);
    ASSERT_TRUE(progress.open(QIODevice::WriteOnly));
    progress.write("{\"card\":0,\"outcome\":\"printed\",\"sheet\":1,\"reason\":\"\"}\n");
    progress.close();

    std::vector<HeldJournal> held = claimUnfinishedBatches(settings());
    ASSERT_EQ(held.size(), 1u);
    const PendingBatch &batch = held.front().batch();
    EXPECT_TRUE(batch.olderJournal);
    // Card 0 is settled by the progress line, so 1002 and 1003 remain.
    EXPECT_EQ(staffNumbers(batch.remainingCards()), (QStringList{"1002", "1003"}));
    EXPECT_EQ(resumeQuestion(batch),
              QStringLiteral("A batch of 3 cards (ID Type \"Main\") did not finish: 1 printed, 0 failed, 0 skipped, 2 not yet "
                             "done. It does not say which database it printed from. Do you wish to print the 2 cards not "
                             "printed now, from the database this window shows?"));
    // Discarding a held older journal removes its files as well, leaving no printbatch file.
    held.front().discard();
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

TEST_F(BatchPrintTest, RowsWithoutACardHolderAreToldAndTheBatchGoesOn)
{
    RecordingBatchOutput output;
    BatchRequest ids = request(2);
    // Puts an unknown staff number between the two real cards, so the batch has to carry on past
    // it.
    ids.cards.insert(ids.cards.begin() + 1, BatchCard{QStringLiteral("9999"), QStringLiteral("Nobody Here")});
    // Staff numbers are found whatever their case.
    ids.cards[0].staffNumber = ids.cards[0].staffNumber.toLower();
    const BatchReport report = run(ids, output);

    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::NotFound, P::Printed}));
    // The reason names the row's display name, not its staff number, and the notifier is told once
    // with the same text.
    EXPECT_EQ(report.cards[1].reason, QStringLiteral("unabled to locate Nobody Here"));
    EXPECT_EQ(site.notifier().informed, QStringList{QStringLiteral("unabled to locate Nobody Here")});
    EXPECT_EQ(output.sheets.size(), 2u);
    // A row that cannot print is nothing to retry.
    EXPECT_TRUE(report.cardsToRetry().empty());
    EXPECT_FALSE(unfinished());
}

TEST_F(BatchPrintTest, AMissingPhotoAsksAndNoSkipsTheCard)
{
    // Card-holder 2001 has no photograph, so composing its card brings up the missing-photo
    // question.
    ASSERT_TRUE(site.addCardHolder(QStringLiteral("2001"), QStringLiteral("No"), QStringLiteral("Photo")).ok());
    BatchRequest ids = request(1);
    ids.cards.push_back(BatchCard{QStringLiteral("2001"), QStringLiteral("No Photo")});
    ids.cards.push_back(BatchCard{staff(2), QStringLiteral("Fore2 Sur2")});

    // Answering no skips only that card. It gets no sheet and no issue record, and the batch moves
    // on.
    site.notifier().answer = false;
    RecordingBatchOutput refused;
    const BatchReport skipped = run(ids, refused);
    EXPECT_EQ(outcomes(skipped.cards), (std::vector<CardOutcome>{P::Printed, P::Skipped, P::Printed}));
    EXPECT_EQ(site.notifier().asked, QStringList{missingPhotoQuestion(QStringLiteral("No Photo"))});
    EXPECT_EQ(issueRecords(QStringLiteral("2001")), 0);
    // The card after the skipped one has its photograph again.
    ASSERT_EQ(refused.sheets.size(), 2u);
    // The card after the skipped one shows as many pictures as the first card, so the missing
    // photo does not carry over.
    EXPECT_EQ(refused.sheets[1].pictures.size(), refused.sheets[0].pictures.size());

    // Unattended, the card prints without the photograph and nobody is asked.
    site.notifier().asked.clear();
    // PrintWithout asks nobody. The card prints with one picture fewer, and the card after it has
    // its photograph back.
    ids.missingPhoto = MissingPhoto::PrintWithout;
    RecordingBatchOutput unattended;
    const BatchReport printed = run(ids, unattended);
    EXPECT_EQ(outcomes(printed.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Printed}));
    EXPECT_TRUE(site.notifier().asked.isEmpty());
    ASSERT_EQ(unattended.sheets.size(), 3u);
    EXPECT_EQ(unattended.sheets[1].pictures.size() + 1, unattended.sheets[0].pictures.size());
    EXPECT_EQ(unattended.sheets[2].pictures.size(), unattended.sheets[0].pictures.size());
}

TEST_F(BatchPrintTest, FolderCardsPrintTheirStripeDataAndOnlyWhenThereIsSome)
{
    QTemporaryDir folder;
    CardComposer composer(site.context(), site.issues);
    // F1 has stripe data, F2 has none, and F3 has no file in the folder at all. F1 and F2 are
    // written from staff 1's card canvas, so both show "1001".
    const struct {
        QString staffNumber;
        QString data;
    } holders[] = {{QStringLiteral("F1"), QStringLiteral("777001")}, {QStringLiteral("F2"), QString()}};
    for (const auto &holder : holders) {
        const CardModel card = site.printCanvas(staff(1));
        ASSERT_TRUE(writeCardToFolder(folder.path(), card,
                                      CardFolderHolder{holder.staffNumber, QStringLiteral("Fore"), QStringLiteral("Sur"), holder.data, true})
                        .ok());
    }
    BatchRequest cards;
    cards.source = BatchSource::Folder;
    cards.folder = folder.path();
    cards.templateName = QStringLiteral("Main");
    cards.magneticStripe = true;
    cards.cards = {{QStringLiteral("F1"), QStringLiteral("Fore Sur")},
                   {QStringLiteral("F2"), QStringLiteral("Fore Sur")},
                   {QStringLiteral("F3"), QStringLiteral("Missing File")}};
    RecordingBatchOutput output;
    const BatchReport report = run(cards, output);

    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Failed}));
    EXPECT_FALSE(report.cards[2].reason.isEmpty());
    // The F3 card fails without a sheet, so only two sheets are recorded.
    ASSERT_EQ(output.sheets.size(), 2u);
    EXPECT_NE(output.sheets[0].find(QStringLiteral("~2,BPI75,MPC5,COEH,777001?")), nullptr);
    // F2's data is empty, so its sheet carries no stripe text at all.
    for (const RecordedText &text : output.sheets[1].texts)
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("~2,"))) << text.text.toStdString();
    // The folder card shows the card-holder's texts as they were exported.
    EXPECT_NE(output.sheets[1].find(staff(1)), nullptr);
    // Folder cards still get issue records under their own staff numbers.
    EXPECT_EQ(issueRecords(QStringLiteral("F1")), 1);
    EXPECT_EQ(issueRecords(QStringLiteral("F2")), 1);
}

TEST_F(BatchPrintTest, APdfHasAPagePerSheetAndAFailedBatchLeavesNoFile)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("cards.pdf"));
    {
        const auto pdf = pdfBatchOutput(path);
        const BatchReport report = run(request(3), *pdf);
        EXPECT_EQ(report.count(P::Printed), 3);
    }
    ASSERT_TRUE(QFile::exists(path));
    // The page count is checked only where pdfinfo is installed. Otherwise the test checks only
    // that the file exists.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    }

    // A folder that does not exist: every card fails and nothing is left.
    const QString nowhere = out.filePath(QStringLiteral("missing/cards.pdf"));
    // The parent folder does not exist, so every card fails, none is recorded, and the only file
    // in `out` is still the first PDF.
    const auto failing = pdfBatchOutput(nowhere);
    const BatchReport failed = run(request(2, 4), *failing);
    EXPECT_EQ(failed.count(P::Failed), 2);
    EXPECT_EQ(issueRecords(staff(4)), 0);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("cards.pdf")});
}

// A label sheet in millimetres: margins 12 left and 10 top, labels 86 x 54
// with gaps of 4 across and 3 down.
PageDefinition labelSheet(int across, int down)
{
    // With these values, the first label's corner is at (12, 10) mm and the second across is at 12
    // + 86 + 4 = 102 mm. The sheet is 210 x 297 mm.
    PageDefinition page;
    page.name = QStringLiteral("Cards");
    page.paper = QStringLiteral("Custom");
    page.units = QStringLiteral("MM");
    page.pageWidth = 210;
    page.pageHeight = 297;
    page.pageTop = 10;
    page.pageLeft = 12;
    page.labelWidth = 86;
    page.labelHeight = 54;
    page.labelHGap = 4;
    page.labelVGap = 3;
    page.across = across;
    page.down = down;
    return page;
}

TEST_F(BatchPrintTest, PrintPageLaysTheCardsAcrossThenDownAndStartsANewSheetAfterTheTenth)
{
    RecordingBatchOutput output;
    BatchRequest sheets = request(12);
    sheets.page = labelSheet(2, 5);
    sheets.magneticStripe = true;
    const BatchReport report = run(sheets, output);

    EXPECT_EQ(report.count(P::Printed), 12);
    ASSERT_EQ(output.sheets.size(), 2u);
    // A label sheet's size comes from the page definition, in its own units.
    EXPECT_EQ(output.sheets[0].size, QSizeF(210, 297));
    // Gives the corner of card `card`'s staff-number text. Ten positions fit a 2 x 5 sheet, so
    // card / 10 picks the sheet. (-1, -1) stands for a text that was not found.
    const auto at = [&](int card) -> QPointF {
        const RecordedSheet &sheet = output.sheets[size_t(card / 10)];
        const RecordedText *text = sheet.find(staff(card + 1));
        return text ? text->corner : QPointF(-1, -1);
    };
    // Steps of trunc((86 + 4) mm in pixels x 300 / 96) + 1 dots across and
    // trunc((54 + 3) mm ...) + 1 down.
    const double stepX = std::trunc((86 + 4) * 96 / 25.4 * 300 / 96) + 1;
    const double stepY = std::trunc((54 + 3) * 96 / 25.4 * 300 / 96) + 1;
    for (int card = 0; card < 10; ++card) {
        // card % 2 is the column and card / 2 the row, so card 5 sits at (stepX, 2 x stepY) from
        // card 0.
        EXPECT_EQ(at(card) - at(0), QPointF(card % 2 * stepX, card / 2 * stepY)) << card;
        EXPECT_EQ(report.cards[size_t(card)].sheet, 1);
    }
    // The eleventh card goes to the first position of the second sheet.
    EXPECT_EQ(at(10), at(0));
    EXPECT_EQ(at(11) - at(10), QPointF(stepX, 0));
    EXPECT_EQ(report.cards[10].sheet, 2);
    // A label sheet shows what the card shows: no stripe line.
    for (const RecordedText &text : output.sheets[0].texts)
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("~2,"))) << text.text.toStdString();
    // Label sheets still write one issue record for each printed card.
    EXPECT_EQ(allIssueRecords(), 12);
}

TEST_F(BatchPrintTest, ARefusedSheetFailsAllItsCardsAndACancelStillSendsThePlacedOnes)
{
    RecordingBatchOutput refusing;
    refusing.refuse = {2};
    BatchRequest sheets = request(5);
    // Two labels across and one down put cards on sheets {1, 2}, {3, 4} and {5}. Refusing sheet 2
    // fails cards 3 and 4 together.
    sheets.page = labelSheet(2, 1);
    const BatchReport report = run(sheets, refusing);
    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Failed, P::Failed, P::Printed}));
    EXPECT_EQ(report.cards[3].reason, QStringLiteral("The printer refused sheet 2."));
    EXPECT_EQ(issueRecords(staff(3)) + issueRecords(staff(4)), 0);
    EXPECT_EQ(allIssueRecords(), 3);
    EXPECT_EQ(staffNumbers(unfinished()->remainingCards()), (QStringList{staff(3), staff(4)}));

    // Cancelled before the fourth card: the three placed cards go out on
    // their sheet.
    RecordingBatchOutput output;
    BatchRequest cancelled = request(5, 6);
    // With ten positions and a cancel at index 3, all three placed cards go out on one sheet, not
    // zero.
    cancelled.page = labelSheet(2, 5);
    const BatchReport stopped = run(cancelled, output, StoppingProgress(3));
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(outcomes(stopped.cards), (std::vector<CardOutcome>{P::Printed, P::Printed, P::Printed, P::NotReached, P::NotReached}));
    ASSERT_EQ(output.sheets.size(), 1u);
    // Three records from the first run plus three from this one.
    EXPECT_EQ(allIssueRecords(), 6);
    // Each run has its own journal.
    EXPECT_EQ(staffNumbers(claimJournal(settings(), stopped.journal)->batch().remainingCards()), (QStringList{staff(9), staff(10)}));
    EXPECT_EQ(staffNumbers(claimJournal(settings(), report.journal)->batch().remainingCards()), (QStringList{staff(3), staff(4)}));
}

// The issue number each card of the accepted sheets shows, by staff
// number: in each card, the staff number and the "ID Issue No" label (the
// only texts from 501 to 999), cards painted one after the other.
std::map<QString, int> printedIssueNumbers(const RecordingBatchOutput &output)
{
    // Pairs staff-number texts with issue-number texts by their order within each sheet, which
    // assumes cards paint in order and each card paints one of each. Values of exactly 1000, or
    // not above 500, are left out.
    std::map<QString, int> printed;
    for (const RecordedSheet &sheet : output.sheets) {
        QStringList staffTexts;
        QList<int> numbers;
        for (const RecordedText &text : sheet.texts) {
            bool isNumber = false;
            const int value = text.text.toInt(&isNumber);
            if (isNumber && value > 500 && value < 1000)
                numbers << value;
            else if (isNumber && value > 1000)
                staffTexts << text.text;
        }
        // Different counts mean some card lacked one of the two texts. Only the overlapping pairs
        // are kept.
        EXPECT_EQ(staffTexts.size(), numbers.size());
        for (qsizetype i = 0; i < std::min(staffTexts.size(), numbers.size()); ++i)
            printed[staffTexts[i]] = numbers[i];
    }
    return printed;
}

class IssueNumberedBatchTest : public BatchPrintTest {
protected:
    void SetUp() override
    {
        BatchPrintTest::SetUp();
        // Ten more card-holders, 1013 to 1022, make 22 in all, enough to fill more than two 2 x 5
        // sheets.
        for (int i = 13; i <= 22; ++i) {
            ASSERT_TRUE(site.addCardHolder(staff(i), QStringLiteral("Fore%1").arg(i), QStringLiteral("Sur%1").arg(i)).ok());
            ASSERT_TRUE(site.addPhoto(staff(i), i, pngBytes(samplePhoto(Qt::cyan)), QStringLiteral("True")).ok());
        }
        ASSERT_TRUE(site.addElement(9002, QStringLiteral("LblData91"), QStringLiteral("[ID Issue No]"), 100, 60).ok());
        // The last issue number is set to 500, so the first card composed takes 501.
        ASSERT_TRUE(settings().globalFile(kIssueSettingsFile).writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 500).ok());
    }

    std::map<QString, int> recordedIssueNumbers()
    {
        std::map<QString, int> recorded;
        auto rows = site.system().query(SqlQuery(QStringLiteral("select STAFFNO, IISSUENO from tidExpire")));
        EXPECT_TRUE(rows.ok());
        while (rows.ok() && rows->next())
            recorded[rows->value(0).toString()] = rows->value(1).toInt();
        return recorded;
    }
    // Gives 0 when the key is missing.
    int lastIssueNumber() { return settings().globalFile(kIssueSettingsFile).readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0); }
};

TEST_F(IssueNumberedBatchTest, EveryCardOfALabelSheetShowsTheNumberItsOwnRecordHolds)
{
    RecordingBatchOutput output;
    // Twenty-two cards at ten per sheet make sheets of 10, 10 and 2.
    BatchRequest sheets = request(22);
    sheets.page = labelSheet(2, 5);
    const BatchReport report = run(sheets, output);
    ASSERT_EQ(report.count(P::Printed), 22);
    ASSERT_EQ(output.sheets.size(), 3u);

    const std::map<QString, int> printed = printedIssueNumbers(output);
    const std::map<QString, int> recorded = recordedIssueNumbers();
    ASSERT_EQ(printed.size(), 22u);
    EXPECT_EQ(printed, recorded);
    // Taken in the order the cards were composed.
    for (int i = 1; i <= 22; ++i)
        EXPECT_EQ(recorded.at(staff(i)), 500 + i) << i;
    EXPECT_EQ(lastIssueNumber(), 522);
}

TEST_F(IssueNumberedBatchTest, CardsOnTheirOwnSheetsCarryTheirOwnNumbersAndARefusedSheetGivesItsNumbersBack)
{
    const struct {
        std::optional<PageDefinition> page;
        QSet<int> refused;
    } cases[] = {{std::nullopt, {2}}, {labelSheet(2, 1), {2}}};
    for (const auto &c : cases) {
        ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tidExpire"))).ok());
        ASSERT_TRUE(settings().globalFile(kIssueSettingsFile).writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 500).ok());
        RecordingBatchOutput output;
        output.refuse = c.refused;
        BatchRequest batch = request(5);
        batch.page = c.page;
        run(batch, output);
        const std::map<QString, int> recorded = recordedIssueNumbers();
        EXPECT_EQ(printedIssueNumbers(output), recorded) << c.page.has_value();
        // The refused sheet's numbers went back and were taken again by the
        // next cards: the records stay consecutive.
        QList<int> numbers;
        for (const auto &[staffNumber, number] : recorded)
            numbers << number;
        std::sort(numbers.begin(), numbers.end());
        // One per sheet: only card 2 fails, leaving four records, 501 to 504. Labels 2 x 1: cards
        // 3 and 4 fail, leaving three, 501 to 503. Either way the numbers stay consecutive.
        const QList<int> expected = c.page ? QList<int>{501, 502, 503} : QList<int>{501, 502, 503, 504};
        EXPECT_EQ(numbers, expected) << c.page.has_value();
        EXPECT_EQ(lastIssueNumber(), expected.back());
    }
}

// A label sheet takes the numbers of its free positions in one edit of the
// shared file; what it did not use (a row without a card-holder, a cancel)
// goes back, so the numbers stay without gaps.
TEST_F(IssueNumberedBatchTest, ASheetsUnusedNumbersGoBack)
{
    const struct {
        int stopAt;
        bool withMissingRow;
        QList<int> expected;
    } cases[] = {{-1, true, {501, 502, 503, 504, 505}}, {3, false, {501, 502, 503}}, {3, true, {501, 502}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tidExpire"))).ok());
        ASSERT_TRUE(settings().globalFile(kIssueSettingsFile).writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 500).ok());
        RecordingBatchOutput output;
        BatchRequest batch = request(5);
        batch.page = labelSheet(2, 5);
        if (c.withMissingRow)
            batch.cards.insert(batch.cards.begin() + 1, BatchCard{QStringLiteral("X999"), QStringLiteral("Nobody Here")});
        run(batch, output, StoppingProgress(c.stopAt));
        const std::map<QString, int> recorded = recordedIssueNumbers();
        EXPECT_EQ(printedIssueNumbers(output), recorded);
        QList<int> numbers;
        for (const auto &[staffNumber, number] : recorded)
            numbers << number;
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, c.expected);
        EXPECT_EQ(lastIssueNumber(), c.expected.back());
    }
}

TEST_F(IssueNumberedBatchTest, WithoutAnIssueNumberTheCardFailsAndTheBatchStopsToBeResumed)
{
    // Setting the last issue number to the int maximum leaves no next number. The first card fails
    // as "used up", the batch stops, and the rest are NotReached.
    ASSERT_TRUE(settings()
                    .globalFile(kIssueSettingsFile)
                    .writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), std::numeric_limits<int>::max())
                    .ok());
    RecordingBatchOutput output;
    const BatchReport report = run(request(3), output);
    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Failed, P::NotReached, P::NotReached}));
    EXPECT_TRUE(report.cards[0].reason.contains(QStringLiteral("used up"))) << report.cards[0].reason.toStdString();
    EXPECT_TRUE(output.sheets.empty());
    EXPECT_EQ(allIssueRecords(), 0);
    const auto journal = claimJournal(settings(), report.journal);
    ASSERT_TRUE(journal);
    // The journal keeps all three cards to retry, the failed first one included.
    EXPECT_EQ(staffNumbers(journal->batch().remainingCards()), (QStringList{staff(1), staff(2), staff(3)}));
}

TEST_F(BatchPrintTest, PagesTheCardDoesNotFitOrWithoutLabelsAcrossOrDown)
{
    // 86 x 54 mm labels take the 321 x 202 card; 84 mm ones do not.
    RecordingBatchOutput output;
    BatchRequest narrow = request(2);
    narrow.page = labelSheet(2, 5);
    // Two millimetres narrower than the card needs, so the page is turned down before any card is
    // composed.
    narrow.page->labelWidth = 84;
    const BatchReport refused = run(narrow, output);
    EXPECT_EQ(refused.problem,
              QStringLiteral("The paper you have select is not suitable for this id type. It print IDs at 55* 85, this ID requires 202*321."));
    // A refused page fails every card, writes no sheet or record, and leaves no journal.
    EXPECT_EQ(refused.count(P::Failed), 2);
    EXPECT_TRUE(output.sheets.empty());
    EXPECT_EQ(allIssueRecords(), 0);
    EXPECT_FALSE(unfinished());

    BatchRequest unknownUnit = request(1);
    unknownUnit.page = labelSheet(2, 5);
    // A unit the page definition does not know is a problem too.
    unknownUnit.page->units = QStringLiteral("Furlongs");
    EXPECT_FALSE(run(unknownUnit, output).problem.isEmpty());

    // No labels across: every card at the first position of a sheet of its own.
    BatchRequest single = request(3);
    // With zero labels across, each card goes on a sheet of its own at the first position.
    single.page = labelSheet(0, 5);
    const BatchReport report = run(single, output);
    EXPECT_EQ(report.count(P::Printed), 3);
    ASSERT_EQ(output.sheets.size(), 3u);
    EXPECT_EQ(output.sheets[2].find(staff(3))->corner, output.sheets[0].find(staff(1))->corner);
}

TEST_F(BatchPrintTest, AMissingTemplatePrintsNothing)
{
    RecordingBatchOutput output;
    BatchRequest ids = request(2);
    // A template that does not exist fails every card up front, with nothing painted or recorded.
    ids.templateName = QStringLiteral("No such");
    const BatchReport report = run(ids, output);
    EXPECT_FALSE(report.problem.isEmpty());
    EXPECT_EQ(report.count(P::Failed), 2);
    EXPECT_TRUE(output.sheets.empty());
    EXPECT_EQ(allIssueRecords(), 0);
}

TEST_F(BatchPrintTest, APdfThatCannotBePutInPlaceSettlesNoCard)
{
    // A folder stands where the file should go: the pages are written, the
    // rename fails.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("cards.pdf"));
    // Creating a directory at the PDF's path makes moving the finished file into place fail.
    ASSERT_TRUE(QDir().mkpath(path));
    for (const bool onePage : {false, true}) {
        BatchRequest cards = request(3);
        if (onePage)
            cards.page = labelSheet(2, 5);
        // The PDF output is a temporary that lasts until the end of this statement.
        const BatchReport report = run(cards, *pdfBatchOutput(path));
        EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Failed, P::Failed, P::Failed})) << onePage;
        EXPECT_TRUE(report.problem.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": "))) << report.problem.toStdString();
        // Each card's reason is the same text as the batch problem.
        EXPECT_EQ(report.cards[0].reason, report.problem);
        EXPECT_EQ(allIssueRecords(), 0) << onePage;
        // Nothing is settled: resuming would print all three.
        const auto pending = unfinished();
        ASSERT_TRUE(pending) << onePage;
        EXPECT_EQ(pending->printed(), 0);
        EXPECT_EQ(staffNumbers(pending->remainingCards()), (QStringList{staff(1), staff(2), staff(3)}));
        // Discarding each time round means the next pass's unfinished() sees only its own batch.
        claimJournal(settings(), report.journal)->discard();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
    }
}

TEST_F(BatchPrintTest, FolderCardFilesAreFoundWhateverTheCaseOfTheirNames)
{
    QTemporaryDir folder;
    const CardModel card = site.printCanvas(staff(1));
    ASSERT_TRUE(
        writeCardToFolder(folder.path(), card, CardFolderHolder{QStringLiteral("1001"), QStringLiteral("Fore"), QStringLiteral("Sur"), {}, false})
            .ok());
    // Gives the card file and the layout file upper-case names, so finding them depends on
    // matching names without regard to case.
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("1001.ini")), folder.filePath(QStringLiteral("1001.INI"))));
    ASSERT_TRUE(QFile::rename(folder.filePath(kCardLayoutFile), folder.filePath(QStringLiteral("WIMAGES.INI"))));

    // The folder's list gives the staff number from the file's name.
    const auto listed = listFolderCards(folder.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    BatchRequest cards;
    cards.source = BatchSource::Folder;
    cards.folder = folder.path();
    cards.templateName = QStringLiteral("Main");
    cards.cards = {{listed->front().staffNumber, QStringLiteral("Fore Sur")}};
    RecordingBatchOutput output;
    const BatchReport report = run(cards, output);
    EXPECT_EQ(outcomes(report.cards), (std::vector<CardOutcome>{P::Printed})) << report.cards[0].reason.toStdString();
    ASSERT_EQ(output.sheets.size(), 1u);
    EXPECT_NE(output.sheets[0].find(staff(1)), nullptr);
    EXPECT_EQ(issueRecords(QStringLiteral("1001")), 1);
}

} // namespace
