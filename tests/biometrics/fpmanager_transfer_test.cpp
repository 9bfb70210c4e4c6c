// Fingerprints between the database and simulated units: downloads to
// several units at once, enrolling, collecting, comparing and backing up,
// and how each behaves when a unit stops answering or the operator cancels.

#include "biometrics/fpmanager/fingerprinttransfer.h"
#include "biometrics/fpmanager/templatebackup.h"
#include "fpmanagertestsupport.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace qorid::fpmanager {
namespace {

using sim::FpUnitSimulator;
using test::requestsOf;

// Counts steps and cancels when told to.
class ScriptedProgress final : public UnitProgress {
public:
    // Keeps each caption in call order so tests can check which units were started and in what
    // sequence; the two ints are ignored.
    void begin(int, const QString &caption, int) override { captions << caption; }
    void step(int, const QString &) override
    {
        ++steps;
        // With cancelAfterSteps at 9, the ninth step sets the flag and it stays set, so every
        // later cancelRequested() is true; the default -1 never cancels.
        if (cancelAfterSteps >= 0 && steps >= cancelAfterSteps)
            cancelled = true;
    }
    void end(int) override {}
    bool cancelRequested() const override { return cancelled; }

    QStringList captions;
    int steps = 0;
    int cancelAfterSteps = -1;
    bool cancelled = false;
};

// The fixture pairs the database helpers of FingerprintSite with two simulated units registered as
// 20001 and 20002 at the simulators' addresses.
class TransferTest : public ::testing::Test, protected test::FingerprintSite {
protected:
    void SetUp() override
    {
        // Later steps write to the site's database, so a site that failed to open stops the test
        // with its error text.
        ASSERT_TRUE(ok()) << error().toStdString();
        first = test::startUnit();
        second = test::startUnit();
        ASSERT_TRUE(first && second);
        addUnit(20001, first->address().toString(), QStringLiteral("False"), QStringLiteral("Gate"));
        addUnit(20002, second->address().toString(), QStringLiteral("False"), QStringLiteral("Yard"));
    }

    // Builds a fresh StaffFingerprints on every call from the site's system, card holders,
    // controller and the fixture's notifier, so nothing read by one call carries into the next.
    StaffFingerprints staff() { return StaffFingerprints(system(), cardHolders(), controller(), notifier); }
    void load()
    {
        // Fills the shared grid from the units the registry holds now; a failed ASSERT here leaves
        // only this helper, so callers go on with whatever the grid holds.
        const Status loaded = staff().load(grid, {}, UnitRegistry(system()).units().value());
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    }
    // The order returned is the order the tests rely on: element 0 is the first simulator, element
    // 1 the second, as the caption check in the first test shows.
    std::vector<UnitChoice> units() const { return activeUnitChoices(UnitRegistry(system()).units().value()); }
    FingerprintTransfer transfer()
    {
        // Every call gives a new transfer that writes into the fixture's grid and activity, so
        // results of one transfer are visible through row() afterwards.
        FingerprintTransfer made(activity, grid);
        // The expectations show "8461" sent for anyone without a PIN of their own, while 1001's
        // stored PIN 4242 is sent for 1001.
        made.setPins(staff().pins().value(), QStringLiteral("8461"));
        return made;
    }
    // Looks a row up by staff number; if none matches it records a non-fatal failure and returns
    // the first row, so the test keeps running.
    StaffRow &row(const QString &staffNo)
    {
        for (StaffRow &candidate : grid.rows) {
            if (candidate.staffNumber == staffNo)
                return candidate;
        }
        ADD_FAILURE() << "no row " << staffNo.toStdString();
        return grid.rows.front();
    }
    // Searches the simulator's own staff list by unit ID, giving nullopt when the unit does not
    // hold that ID.
    static std::optional<sim::SimStaff> person(const FpUnitSimulator &unit, const QString &unitId)
    {
        for (const sim::SimStaff &candidate : unit.staff()) {
            if (candidate.unitId == unitId)
                return candidate;
        }
        return std::nullopt;
    }

    std::unique_ptr<FpUnitSimulator> first;
    std::unique_ptr<FpUnitSimulator> second;
    StaffGrid grid;
    // Built from the site's settings and notifier, both reached through the base class, which is
    // constructed before this member.
    UnitActivity activity{site.settings(), notifier};
    // One progress object serves every call in a test, so captions and steps add up across units
    // and transfers.
    ScriptedProgress progress;
};

TEST_F(TransferTest, DownloadEnrolsByAccessAndRemovesThoseWithout)
{
    const QByteArray template0 = FpUnitSimulator::demoTemplate(1);
    const QByteArray template1 = FpUnitSimulator::demoTemplate(2);
    addCardHolder(QStringLiteral("1001"), QStringLiteral("Alexandrina-Long"));
    addCardHolder(QStringLiteral("1002"));
    addCardHolder(QStringLiteral("1003"));
    addCardHolder(QStringLiteral("1004"));
    // Stores templates for fingers 0 and 1, which the download is expected to write to the first
    // unit unchanged.
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), template0, template1);
    addPin(QStringLiteral("1001"), QStringLiteral("4242"));
    // Only 1001 and 1002 get grants, so the download should add those two and delete 1003, who is
    // on the unit but holds no access there.
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    grant(20001, QStringLiteral("1002"), QStringLiteral("Time Only"));
    grant(20002, QStringLiteral("1002"), QStringLiteral("Access Only"));
    // 1003 has "No Access" and is on the first unit; 1004 is on neither.
    first->addStaff({QStringLiteral("1003"), QStringLiteral("OLD"), QStringLiteral("1"), true});
    // 7777 is not in the database at all, and the download leaves such a person in place.
    first->addStaff({QStringLiteral("7777"), QStringLiteral("STRANGER"), QStringLiteral("1"), true}); // unknown to the database
    load();

    const std::vector<UnitOutcome> outcomes = transfer().download(units(), progress);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].ok() && outcomes[1].ok()) << notifier.informed.join(QLatin1Char('|')).toStdString();

    // The name arrives cut to ten characters ("Alexandrina-Long" becomes "Alexandrin"), and Time
    // Only sends 0 in the field where Time & Access sends 1.
    EXPECT_EQ(requestsOf(*first, "ygadd"), (QByteArrayList{"(ID,ygadd,1001,Alexandrin,4242,1,0)", "(ID,ygadd,1002,Ann,8461,0,0)"}));
    EXPECT_EQ(requestsOf(*first, "ygdel"), QByteArrayList{"(ID,ygdel,1003,)"});
    EXPECT_EQ(first->templateOf(QStringLiteral("1001"), 0), template0);
    EXPECT_EQ(first->templateOf(QStringLiteral("1001"), 1), template1);
    EXPECT_TRUE(person(*first, QStringLiteral("7777")).has_value());
    // On the second unit 1002 has Access Only, and that sends 1 in the same field.
    EXPECT_EQ(requestsOf(*second, "ygadd"), QByteArrayList{"(ID,ygadd,1002,Ann,8461,1,0)"});
    EXPECT_TRUE(requestsOf(*second, "ygdel").isEmpty());
    EXPECT_EQ(progress.captions,
              (QStringList{QStringLiteral("Downloading staff to ") + first->address().toString(),
                           QStringLiteral("Downloading staff to ") + second->address().toString()}));
    // "On Clock" shows the unit read last: the second held nobody.
    EXPECT_EQ(row(QStringLiteral("1003")).onClock, QStringLiteral("No"));
}

// Sorting makes comparisons independent of the order the unit keeps its staff in.
QStringList unitIdsOn(const FpUnitSimulator &unit)
{
    QStringList ids;
    for (const sim::SimStaff &person : unit.staff())
        ids << person.unitId;
    ids.sort();
    return ids;
}

// After "Set ID Number" the next download deletes the earlier ID before
// anyone is added: the unit holds the new ID only, and an earlier ID given
// to someone else since answers to that person's finger alone.
TEST_F(TransferTest, AfterSetIdNumberTheUnitHoldsTheNewIdOnly)
{
    const QByteArray amara = FpUnitSimulator::demoTemplate(7);
    const QByteArray ben = FpUnitSimulator::demoTemplate(8);
    addCardHolder(QStringLiteral("1007"), QStringLiteral("Amara"));
    addCardHolder(QStringLiteral("2001"), QStringLiteral("Ben"));
    addFingerprintRow(QStringLiteral("1007"), QStringLiteral("1007"), amara);
    addFingerprintRow(QStringLiteral("2001"), QStringLiteral("2001"), ben);
    for (const int unit : {20001, 20002}) {
        grant(unit, QStringLiteral("1007"), QStringLiteral("Time & Access"));
        grant(unit, QStringLiteral("2001"), QStringLiteral("Time & Access"));
    }
    load();
    const StaffFingerprints records = staff();
    FingerprintTransfer enrolling = transfer();
    // The same records object is given to both downloads and read at the end, so former IDs noted
    // by setUnitId reach the second download.
    enrolling.useFormerUnitIds(records);
    enrolling.download(units(), progress);
    ASSERT_EQ(unitIdsOn(*first), (QStringList{QStringLiteral("1007"), QStringLiteral("2001")}));

    // Amara becomes 0077 and Ben takes her old 1007; the units are not told.
    ASSERT_TRUE(staff().setUnitId(grid, 0, QStringLiteral("77")).ok());
    ASSERT_TRUE(staff().setUnitId(grid, 1, QStringLiteral("1007")).ok());
    EXPECT_EQ(unitIdsOn(*first), (QStringList{QStringLiteral("1007"), QStringLiteral("2001")}));
    // Counting the requests so far lets the check below look only at what the second download
    // sent.
    const qsizetype before = first->requests().size();
    second->close(); // the second unit is not reached this time

    load();
    FingerprintTransfer next = transfer();
    next.useFormerUnitIds(records);
    const auto outcomes = next.download(units(), progress);
    EXPECT_TRUE(outcomes[0].ok()) << outcomes[0].problems.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(unitIdsOn(*first), (QStringList{QStringLiteral("0077"), QStringLiteral("1007")}));
    EXPECT_EQ(first->templateOf(QStringLiteral("0077"), 0), amara);
    EXPECT_EQ(first->templateOf(QStringLiteral("1007"), 0), ben);
    // The earlier IDs go before anyone is added.
    const QByteArrayList sent = first->requests().mid(before);
    QByteArrayList deleted;
    qsizetype firstAdd = -1;
    // Collects every delete and the index of the first add, so the order of the two kinds of
    // request can be compared.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].startsWith("(ID,ygdel,"))
            deleted << sent[i];
        if (firstAdd < 0 && sent[i].startsWith("(ID,ygadd,"))
            firstAdd = i;
    }
    EXPECT_EQ(deleted, (QByteArrayList{"(ID,ygdel,1007,)", "(ID,ygdel,2001,)"}));
    // The last delete coming before the first add shows that the old 1007 is gone before Ben is
    // added under that ID.
    EXPECT_LT(sent.indexOf(deleted.back()), firstAdd);
    // The unit done forgets them; the one not reached keeps them for next time.
    const auto former = records.formerUnitIds().value();
    // Former IDs are kept per unit: dropped for the unit that was reached, kept for the closed
    // one.
    EXPECT_FALSE(former.contains(20001));
    EXPECT_EQ(former.value(20002), (QStringList{QStringLiteral("1007"), QStringLiteral("2001")}));
}

TEST_F(TransferTest, AUnitThatStopsAnsweringIsReportedOnceAndTheOtherCompletes)
{
    for (int i = 1; i <= 6; ++i) {
        const QString staffNo = QString::number(1000 + i);
        addCardHolder(staffNo);
        addFingerprintRow(staffNo, staffNo, FpUnitSimulator::demoTemplate(i));
        grant(20001, staffNo, QStringLiteral("Time & Access"));
        grant(20002, staffNo, QStringLiteral("Time & Access"));
    }
    load();
    // The first unit falls silent after the second person's add.
    QObject::connect(first.get(), &FpUnitSimulator::requestReceived, [this](const QByteArray &request) {
        if (request.startsWith("(ID,ygadd,1002"))
            first->behaviour().silent = true;
    });
    const std::vector<UnitOutcome> outcomes = transfer().download(units(), progress);
    // A single timeout is reported for the silent unit, not one for each remaining person.
    ASSERT_EQ(outcomes[0].problems, QStringList{QStringLiteral("Time out Error 11 - Adding Employee")});
    EXPECT_EQ(requestsOf(*first, "ygadd").size(), 2);
    EXPECT_TRUE(outcomes[1].ok());
    // The silent unit does not hold back the other, which still receives all six people.
    EXPECT_EQ(second->staff().size(), 6);
    // The user is told once in all, for the one unit that timed out.
    EXPECT_EQ(notifier.informed.size(), 1);
}

TEST_F(TransferTest, ACancelledDownloadLeavesWholeRecordsOnEachUnit)
{
    for (int i = 1; i <= 12; ++i) {
        const QString staffNo = QString::number(1000 + i);
        addCardHolder(staffNo);
        addFingerprintRow(staffNo, staffNo, FpUnitSimulator::demoTemplate(2 * i), FpUnitSimulator::demoTemplate(2 * i + 1));
        grant(20001, staffNo, QStringLiteral("Time & Access"));
        grant(20002, staffNo, QStringLiteral("Time & Access"));
    }
    load();
    // Steps from both units count towards the nine, since the same progress object serves both.
    progress.cancelAfterSteps = 9;
    transfer().download(units(), progress);
    for (const FpUnitSimulator *unit : {first.get(), second.get()}) {
        EXPECT_GT(unit->staff().size(), 0);
        EXPECT_LT(unit->staff().size(), 12);
        // Each person who reached a unit must have both templates, so cancelling never leaves
        // someone half-written.
        for (const sim::SimStaff &person : unit->staff()) {
            EXPECT_TRUE(unit->templateOf(person.unitId, 0).has_value()) << person.unitId.toStdString();
            EXPECT_TRUE(unit->templateOf(person.unitId, 1).has_value()) << person.unitId.toStdString();
        }
    }
}

TEST_F(TransferTest, TheUnitsAreWorkedOnAtTheSameTime)
{
    for (int i = 1; i <= 4; ++i) {
        const QString staffNo = QString::number(1000 + i);
        addCardHolder(staffNo);
        grant(20001, staffNo, QStringLiteral("Time & Access"));
        grant(20002, staffNo, QStringLiteral("Time & Access"));
    }
    load();
    // Each unit answers slowly; one after the other would take twice as long.
    first->behaviour().replyDelayMs = 150;
    second->behaviour().replyDelayMs = 150;
    bool overlapped = false;
    QObject::connect(second.get(), &FpUnitSimulator::requestReceived, [&](const QByteArray &request) {
        // The flag is set only if the second unit gets an add while the first has had at least one
        // but not all four, which happens only when both run at once.
        if (request.startsWith("(ID,ygadd") && requestsOf(*first, "ygadd").size() > 0 && requestsOf(*first, "ygadd").size() < 4)
            overlapped = true;
    });
    transfer().download(units(), progress);
    EXPECT_TRUE(overlapped);
    EXPECT_EQ(first->staff().size(), 4);
    EXPECT_EQ(second->staff().size(), 4);
}

TEST_F(TransferTest, EnrollingSelectedPeopleSkipsNoAccessAndClearsTheMarks)
{
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    addCardHolder(QStringLiteral("1003"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time Only"));
    load();
    row(QStringLiteral("1001")).selected = true;
    // 1002 holds no access on 20001, so despite the mark no add is sent for them, and 1003 is not
    // marked at all.
    row(QStringLiteral("1002")).selected = true; // "No Access"
    transfer().enrolSelected({units().front()}, progress);
    EXPECT_EQ(requestsOf(*first, "ygadd"), QByteArrayList{"(ID,ygadd,1001,Ann,8461,0,0)"});
    EXPECT_TRUE(first->templateOf(QStringLiteral("1001"), 0).has_value());
    // Every mark is cleared afterwards, including the mark of the person who was skipped.
    for (const StaffRow &each : grid.rows)
        EXPECT_FALSE(each.selected);
}

TEST_F(TransferTest, CollectingStoresOnlyChangedTemplates)
{
    const QByteArray same = FpUnitSimulator::demoTemplate(5);
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), same);
    addFingerprintRow(QStringLiteral("1002"), QStringLiteral("1002"));
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    grant(20001, QStringLiteral("1002"), QStringLiteral("Time & Access"));
    // 1001's finger 0 on the unit equals the stored template, while 1002 has a finger-1 template
    // on the unit that the database lacks.
    first->addStaff({QStringLiteral("1001"), QStringLiteral("A"), QStringLiteral("1"), true});
    first->setTemplate(QStringLiteral("1001"), 0, same);
    first->addStaff({QStringLiteral("1002"), QStringLiteral("B"), QStringLiteral("1"), true});
    first->setTemplate(QStringLiteral("1002"), 1, FpUnitSimulator::demoTemplate(9));
    load();

    const CollectOutcome outcome = transfer().collect(units().front(), CollectScope::AllRows, staff(), progress);
    // Only 1002's row differs from the database, so only that row is stored.
    EXPECT_EQ(outcome.rowsStored, 1);
    EXPECT_EQ(accessOf(20001, QStringLiteral("1001")), QStringLiteral("Time & Access")); // unchanged: untouched
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec where staffno = '1002'")), 0);
    EXPECT_EQ(storedFinger(QStringLiteral("1002"), 1), FpUnitSimulator::demoTemplate(9));
    // Both templates read are backed up, the unchanged one of 1001 included.
    EXPECT_EQ(outcome.unit.templatesSaved, 2); // every template read is backed up
    EXPECT_TRUE(QFile::exists(backupFilePath(site.settings(), QStringLiteral("1002"), 1).value()));
}

TEST_F(TransferTest, CollectingFromAUnitThatStopsAnsweringStoresNothingForThatRow)
{
    addCardHolder(QStringLiteral("1001"));
    addCardHolder(QStringLiteral("1002"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"));
    addFingerprintRow(QStringLiteral("1002"), QStringLiteral("1002"));
    first->setTemplate(QStringLiteral("1001"), 0, FpUnitSimulator::demoTemplate(1));
    first->setTemplate(QStringLiteral("1002"), 0, FpUnitSimulator::demoTemplate(2));
    load();
    // The unit answers the first person's reads, then the second person's
    // first finger, then nothing more.
    int reads = 0;
    // Reads are counted across both people; the fourth read request turns the unit silent, per the
    // comment above.
    QObject::connect(first.get(), &FpUnitSimulator::requestReceived, [&](const QByteArray &request) {
        if (request.startsWith("(ID,gettemplet") && ++reads == 4)
            first->behaviour().silent = true;
    });
    transfer().collect(units().front(), CollectScope::AllRows, staff(), progress);
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Time out, unable to communicate with unit")});
    // The first person's read completed and is stored, while nothing is stored for the second,
    // whose reads were cut short.
    EXPECT_EQ(storedFinger(QStringLiteral("1001"), 0), FpUnitSimulator::demoTemplate(1));
    EXPECT_EQ(storedFinger(QStringLiteral("1002"), 0), QByteArray());
    // The grid row is left empty too, not only the database.
    EXPECT_TRUE(row(QStringLiteral("1002")).fingers[0].isEmpty());
}

TEST_F(TransferTest, CompareJudgesEachFinger)
{
    const QByteArray a = FpUnitSimulator::demoTemplate(1);
    const QByteArray b = FpUnitSimulator::demoTemplate(2);
    const struct {
        const char *staffNo;
        const char *access;
        QByteArray onUnit;
        QByteArray stored;
        const char *finding;
        const char *problem;
        FingerMark mark;
    } cases[] = {
        {"2001", "Time & Access", a, a, " Matches", nullptr, FingerMark::Matches},
        {"2002", "No Access", a, a, " Matches", " is on unit but should not be.", FingerMark::Problem},
        {"2003", "Time & Access", {}, a, nullptr, " is missing from Unit", FingerMark::Problem},
        {"2004", "No Access", {}, a, nullptr, nullptr, FingerMark::None},
        {"2005", "Time & Access", a, {}, nullptr, " is on Unit but not in database", FingerMark::Problem},
        {"2006", "Time & Access", a, b, nullptr, " has a different fingerprint on the unit", FingerMark::Problem},
    };
    // Every person also holds template a on finger 1, both stored and on the unit, so only finger
    // 0 differs from case to case.
    for (const auto &c : cases) {
        const QString staffNo = QString::fromLatin1(c.staffNo);
        addCardHolder(staffNo);
        addFingerprintRow(staffNo, staffNo, c.stored, a);
        grant(20001, staffNo, QString::fromLatin1(c.access));
        first->setTemplate(staffNo, 1, a);
        if (!c.onUnit.isEmpty())
            first->setTemplate(staffNo, 0, c.onUnit);
    }
    load();
    const ComparisonReport report = transfer().compare(units().front(), progress).value();
    for (const auto &c : cases) {
        const QString line = QString::fromLatin1(c.staffNo) + QStringLiteral(" fingerprint 0");
        // When a case has no finding, the bare "<staffNo> fingerprint 0" must not be among the
        // findings either.
        EXPECT_EQ(report.findings.contains(line + QString::fromLatin1(c.finding ? c.finding : "")), c.finding != nullptr) << c.staffNo;
        if (c.problem)
            EXPECT_TRUE(report.problems.contains(line + QString::fromLatin1(c.problem))) << c.staffNo;
        else
            EXPECT_FALSE(report.problems.join(QLatin1Char('\n')).contains(line)) << c.staffNo;
        // Each row's finger-0 mark is set to match the verdict given for that finger.
        EXPECT_EQ(row(QString::fromLatin1(c.staffNo)).marks[0], c.mark) << c.staffNo;
    }
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Comparing Fingerprints")});
    first->close();
    second->close();
    // With both units closed, compare returns no report at all instead of an empty one.
    EXPECT_FALSE(transfer().compare(units().front(), progress).has_value());
}

TEST_F(TransferTest, BackingUpAUnitSavesEveryTemplateItHolds)
{
    first->loadDemoStaff(); // five people, eight templates
    first->addStaff({QStringLiteral("../x"), QStringLiteral("BAD"), QStringLiteral("1"), true});
    const std::vector<UnitOutcome> outcomes = transfer().backupFromUnits({units().front()}, progress);
    ASSERT_EQ(outcomes.size(), 1u);
    // The person with ID "../x" holds no templates, so the eight saved are all the demo staff's,
    // and the run still finishes.
    EXPECT_EQ(outcomes[0].templatesSaved, 8);
    EXPECT_EQ(outcomes[0].problems, QStringList{QStringLiteral("The unit holds a person with the unusable ID ../x")});
    QFile file(backupFilePath(site.settings(), QStringLiteral("0042"), 0).value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The backup file holds exactly the bytes the unit returned for 0042's finger 0.
    EXPECT_EQ(file.readAll(), first->templateOf(QStringLiteral("0042"), 0).value());
}

} // namespace
} // namespace qorid::fpmanager
