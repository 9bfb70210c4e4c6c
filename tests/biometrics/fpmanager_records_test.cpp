// The fingerprint manager's tables on every back end: the schema step, the
// unit register, loading the staff grid and the changes the staff page
// stores.

#include "biometrics/fpmanager/fingerprinttables.h"
#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/templatebackup.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "fpmanagertestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qorid::fpmanager {
namespace {

using test::FingerprintSite;
using test::TestBackend;

// The site is built from the back end in GetParam() before SetUp checks that it opened.
class FingerprintRecordsTest : public ::testing::TestWithParam<TestBackend>, protected FingerprintSite {
protected:
    FingerprintRecordsTest() : FingerprintSite(GetParam()) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // A new StaffFingerprints is built on every call, so tests share state only through the
    // databases and the notifier.
    StaffFingerprints staff() { return StaffFingerprints(system(), cardHolders(), controller(), notifier); }
    std::vector<FingerprintUnit> units() { return UnitRegistry(system()).units().value(); }
    // A failed load is recorded without stopping the test, and the partly filled grid is returned.
    StaffGrid load(const StaffFilter &filter = {})
    {
        StaffGrid grid;
        const Status loaded = staff().load(grid, filter, units());
        EXPECT_TRUE(loaded.ok()) << loaded.error().toStdString();
        return grid;
    }
    // This is a linear search by staff number that returns nullptr when the number is not listed.
    static const StaffRow *rowOf(const StaffGrid &grid, const QString &staffNo)
    {
        for (const StaffRow &row : grid.rows) {
            if (row.staffNumber == staffNo)
                return &row;
        }
        return nullptr;
    }
    // The index is the row's offset in `rows`. The staff number must be present in the grid.
    static std::size_t indexOf(const StaffGrid &grid, const QString &staffNo) { return std::size_t(rowOf(grid, staffNo) - grid.rows.data()); }
};

// After seven tables are dropped, ensureFingerprintTables rebuilds them, including the aID and iY
// columns. A second run after a unit is added keeps that unit's row and adds no second Visitors
// entry to the catalogue, so existing tables are left alone.
TEST_P(FingerprintRecordsTest, TheSchemaStepCreatesWhatIsMissingOnce)
{
    for (const char *table : {"fpAnzSecTemp", "fpAnzSec", "fpAnzFormerId", "AnvizUnits", "fpAnviz", "AnvisDoorLock"})
        ASSERT_TRUE(system().executeSchemaChanges({QStringLiteral("drop table ") + QString::fromLatin1(table)}).ok()) << table;
    ASSERT_TRUE(cardHolders().executeSchemaChanges({QStringLiteral("drop table Visitors")}).ok());

    ASSERT_TRUE(ensureFingerprintTables(cardHolders(), system()).ok());
    for (const char *table : {"fpAnzSecTemp", "fpAnzSec", "fpAnzFormerId", "AnvizUnits", "fpAnviz", "AnvisDoorLock"})
        EXPECT_TRUE(system().tableExists(QString::fromLatin1(table)).value()) << table;
    EXPECT_TRUE(cardHolders().tableExists(QStringLiteral("Visitors")).value());
    EXPECT_TRUE(system().columnExists(QStringLiteral("fpAnviz"), QStringLiteral("aID")).value());
    EXPECT_TRUE(system().columnExists(QStringLiteral("AnvizUnits"), QStringLiteral("iY")).value());

    addUnit(20001, QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(ensureFingerprintTables(cardHolders(), system()).ok());
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from AnvizUnits")), 1);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from tables where upper(TABLENAME) = 'VISITORS'")), 1);
}

TEST_P(FingerprintRecordsTest, ADeletedUnitTakesItsAccessRowsAlongAndTheNextUnitStartsClean)
{
    const UnitRegistry registry(system());
    // The first two units get 20001 and 20002.
    const int gate = registry.add({QStringLiteral("10.0.0.1"), QStringLiteral("5010"), QStringLiteral("Main Gate")}).value();
    const int laboratory = registry.add({QStringLiteral("10.0.0.2"), QStringLiteral("5010"), QStringLiteral("Laboratory")}).value();
    grant(gate, QStringLiteral("1007"), QStringLiteral("Time & Access"));
    grant(laboratory, QStringLiteral("1007"), QStringLiteral("Access Only"));
    run(system(),
        SqlQuery(QStringLiteral("insert into fpAnzSecTemp (Clockid, staffno, aSecurity) values (?, ?, ?)"),
                 {laboratory, QStringLiteral("1017"), QStringLiteral("Access Only")}));

    // Removing 20002 leaves 20001 as the highest, so the car park gets 20002 again. None of the
    // laboratory's granted or pending access rows survive to be inherited.
    ASSERT_TRUE(registry.remove(laboratory).ok());
    const int carPark = registry.add({QStringLiteral("10.0.0.3"), QStringLiteral("5010"), QStringLiteral("Car Park")}).value();
    EXPECT_EQ(carPark, laboratory); // the numbering stays highest + 1
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec where Clockid = ?"), {carPark}), 0);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSecTemp where Clockid = ?"), {carPark}), 0);
    EXPECT_EQ(accessOf(gate, QStringLiteral("1007")), QStringLiteral("Time & Access"));
}

// New units are numbered from 20001 and start Offline. Making one the master turns the old master
// back to Online. Taking the master offline makes it Offline, and a removed unit can no longer be
// read.
TEST_P(FingerprintRecordsTest, UnitsAreNumberedFrom20001AndChangeState)
{
    const UnitRegistry registry(system());
    const int first = registry.add({QStringLiteral("10.0.0.1"), QStringLiteral("5010"), QStringLiteral("Gate")}).value();
    EXPECT_EQ(first, 20001);
    // With 20005 present the next number is 20006, not the first gap.
    addUnit(20005, QStringLiteral("10.0.0.5"), QStringLiteral("Mast"));
    const int next = registry.add({QStringLiteral("10.0.0.6"), QStringLiteral("5010"), QStringLiteral("Yard")}).value();
    EXPECT_EQ(next, 20006);
    EXPECT_EQ(registry.unit(next).value().state, UnitState::Offline);

    ASSERT_TRUE(registry.makeMaster(first).ok());
    EXPECT_EQ(registry.unit(first).value().state, UnitState::Master);
    EXPECT_EQ(registry.unit(20005).value().state, UnitState::Online); // the former master
    ASSERT_TRUE(registry.setOnline(first, false).ok());
    EXPECT_EQ(registry.unit(first).value().state, UnitState::Offline);
    ASSERT_TRUE(registry.remove(next).ok());
    EXPECT_FALSE(registry.unit(next).ok());
}

// The next number is the larger of the highest and 20000, plus one. For a highest of 5 that is
// max(5, 20000) + 1 = 20006.
TEST_P(FingerprintRecordsTest, ATableWhoseHighestNumberIs5GivesTheNext20006)
{
    addUnit(5, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(UnitRegistry(system()).add({QStringLiteral("10.0.0.6"), QStringLiteral("5010"), QStringLiteral("Yard")}).value(), 20006);
}

// Loading gives each listed card-holder a four-digit unit ID from the end of the staff number. It
// stores that ID and creates a No Access row on each online unit. A leaver of yesterday is not
// listed, while one leaving next week is.
TEST_P(FingerprintRecordsTest, LoadingGivesEveryoneAUnitIdAndAnAccessRow)
{
    addCardHolder(QStringLiteral("12"));
    addCardHolder(QStringLiteral("A12345"));
    addCardHolder(QStringLiteral("B2345")); // wants 2345 as well
    addCardHolder(QStringLiteral("77"), QStringLiteral("Leo"), QStringLiteral("Current"), QDateTime::currentDateTime().addDays(-1));
    addCardHolder(QStringLiteral("78"), QStringLiteral("Lia"), QStringLiteral("Current"), QDateTime::currentDateTime().addDays(7));
    // Staff 99 is not listed and keeps "0000", so that ID is taken when IDs are handed out.
    addFingerprintRow(QStringLiteral("99"), QStringLiteral("0000")); // someone not listed keeps 0000
    addUnit(20001, QStringLiteral("127.0.0.9"));
    addUnit(20002, QStringLiteral("127.0.0.10"), QStringLiteral("True"));

    const StaffGrid grid = load();
    ASSERT_EQ(grid.rows.size(), 4u); // the leaver of yesterday is not listed
    EXPECT_EQ(rowOf(grid, QStringLiteral("12"))->unitId, QStringLiteral("0012"));
    EXPECT_EQ(rowOf(grid, QStringLiteral("A12345"))->unitId, QStringLiteral("2345"));
    // "B2345" also ends in 2345, which "A12345" holds, so it gets "0001" instead.
    EXPECT_EQ(rowOf(grid, QStringLiteral("B2345"))->unitId, QStringLiteral("0001"));
    EXPECT_NE(rowOf(grid, QStringLiteral("78")), nullptr);
    EXPECT_EQ(unitIdOf(QStringLiteral("B2345")), QStringLiteral("0001"));
    // The unit added with "True" gets no column and no access rows.
    ASSERT_EQ(grid.units.size(), 1u); // the offline unit gets no column
    EXPECT_EQ(rowOf(grid, QStringLiteral("12"))->access, std::vector<QString>{kNoAccess});
    EXPECT_EQ(accessOf(20001, QStringLiteral("12")), kNoAccess);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec where Clockid = 20002")), 0);

    // A second load finds everything in place.
    const StaffGrid again = load();
    EXPECT_EQ(rowOf(again, QStringLiteral("B2345"))->unitId, QStringLiteral("0001"));
    // Five fpAnviz rows are four listed card-holders plus 99. Four access rows are one each on the
    // single online unit. Reloading adds neither.
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnviz")), 5);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec")), 4);
}

// On the master unit every listed card-holder is shown and stored with Access Only. This overrides
// No Access and Time Only rows and covers staff 3, who had no row.
TEST_P(FingerprintRecordsTest, EveryoneOnTheMasterUnitHasAccessOnly)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    addCardHolder(QStringLiteral("3"));
    addUnit(20001, QStringLiteral("127.0.0.9"), QStringLiteral("mast"));
    grant(20001, QStringLiteral("1"), kNoAccess);
    grant(20001, QStringLiteral("2"), kTimeOnly);

    const StaffGrid grid = load();
    ASSERT_EQ(grid.units.size(), 1u);
    EXPECT_TRUE(grid.units.front().master);
    for (const StaffRow &row : grid.rows) {
        EXPECT_EQ(row.access.front(), kAccessOnly) << row.staffNumber.toStdString();
        EXPECT_EQ(accessOf(20001, row.staffNumber), kAccessOnly) << row.staffNumber.toStdString();
    }
}

// A row waiting in fpAnzSecTemp shows as kUpdating rather than its requested access.
TEST_P(FingerprintRecordsTest, PendingAccessShowsUpdating)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    addUnit(20001, QStringLiteral("127.0.0.9"));
    run(system(), SqlQuery(QStringLiteral("insert into fpAnzSecTemp (Clockid, staffno, aSecurity) values (20001, '1', 'Time & Access')")));
    grant(20001, QStringLiteral("2"), kTimeAndAccess);

    const StaffGrid grid = load();
    EXPECT_EQ(rowOf(grid, QStringLiteral("1"))->access.front(), kUpdating);
    EXPECT_EQ(rowOf(grid, QStringLiteral("2"))->access.front(), kTimeAndAccess);
    // Both rows count as allowed on unit column 0, since only kNoAccess is excluded.
    EXPECT_EQ(grid.accessAllowedCount(0), 2); // "Updating" is not "No Access"
}

// StaffFilter holds a class text, an optional query and a "Show All" flag. Without Show All,
// visitors are left out even when a query selects them, so the query for 1 and 3 lists only 1. The
// class text "contractor" matches "Contractor".
TEST_P(FingerprintRecordsTest, TheFiltersChooseTheCardHolders)
{
    addCardHolder(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Current"));
    addCardHolder(QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("Contractor"));
    addCardHolder(QStringLiteral("3"), QStringLiteral("Vic"), QStringLiteral("Visitor"));

    EXPECT_EQ(load().rows.size(), 2u); // visitors only with "Show All"
    EXPECT_EQ(load(StaffFilter{QStringLiteral("contractor"), std::nullopt, false}).rows.size(), 1u);
    EXPECT_EQ(load(StaffFilter{{}, std::nullopt, true}).rows.size(), 3u);
    const StaffGrid queried = load(
        StaffFilter{{}, SqlQuery(QStringLiteral("select * from master where StaffNo in (?, ?)"), {QStringLiteral("1"), QStringLiteral("3")}), false});
    ASSERT_EQ(queried.rows.size(), 1u);
    EXPECT_EQ(queried.rows.front().staffNumber, QStringLiteral("1"));
}

// A template that cannot be read is reported once, naming the employee. That card-holder's row is
// dropped while the others load.
TEST_P(FingerprintRecordsTest, ADamagedTemplateIsReportedAndItsRowLeftOut)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    run(system(), SqlQuery(QStringLiteral("insert into fpAnviz (staffno, aID, Finger0) values ('1', '0001', '19x')")));
    const StaffGrid grid = load();
    ASSERT_EQ(grid.rows.size(), 1u);
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().endsWith(QStringLiteral(" on employee 1"))) << notifier.informed.front().toStdString();
}

// setUnitId refuses five digits as invalid, and negatives or text as out of range. It refuses an
// ID held by a listed card-holder or by an unlisted visitor. It leaves the stored ID as it was,
// stores "12" as "0012" in grid and table, and accepts a row's own ID again.
TEST_P(FingerprintRecordsTest, SetIdNumberChecksAndStores)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    addCardHolder(QStringLiteral("3"), QStringLiteral("Vic"), QStringLiteral("Visitor"));
    // The Show All load stores visitor 3's "0003" before visitors are filtered out.
    StaffGrid grid = load(StaffFilter{{}, std::nullopt, true});
    load(); // the visitor keeps 0003 without being listed
    grid = load();
    const std::size_t first = indexOf(grid, QStringLiteral("1"));

    const struct {
        const char *typed;
        QString message;
    } refused[] = {{"12345", kInvalidIdMessage}, {"-5", kIdRangeMessage}, {"abc", kIdRangeMessage}, {"2", kIdInUseMessage}, {"3", kIdInUseMessage}};
    for (const auto &c : refused) {
        const Status set = staff().setUnitId(grid, first, QString::fromLatin1(c.typed));
        EXPECT_EQ(set.error(), c.message) << c.typed;
    }
    EXPECT_EQ(unitIdOf(QStringLiteral("1")), QStringLiteral("0001"));

    ASSERT_TRUE(staff().setUnitId(grid, first, QStringLiteral("12")).ok());
    EXPECT_EQ(grid.rows[first].unitId, QStringLiteral("0012"));
    EXPECT_EQ(unitIdOf(QStringLiteral("1")), QStringLiteral("0012"));
    EXPECT_TRUE(staff().setUnitId(grid, first, QStringLiteral("12")).ok()); // its own ID again
}

// Removing fingerprints empties the templates in the grid and table and deletes the card-holder's
// access rows. It resets the row's access to kNoAccess, the same value a reload produces.
TEST_P(FingerprintRecordsTest, RemovingFingerprintsEmptiesThemAndTheAccessRows)
{
    addCardHolder(QStringLiteral("1"));
    addFingerprintRow(QStringLiteral("1"), QStringLiteral("0001"), "\xC0\x01", "\xC0\x02");
    addUnit(20001, QStringLiteral("127.0.0.9"));
    grant(20001, QStringLiteral("1"), kTimeAndAccess);
    StaffGrid grid = load();
    ASSERT_EQ(grid.rows.front().fingers[1], QByteArray("\xC0\x02"));

    // The question names the staff number, forename and surname.
    EXPECT_EQ(removeFingerprintsQuestion(grid.rows.front()), QStringLiteral("Remove the fingerprints and unit access of 1 Ann Surname1?"));

    ASSERT_TRUE(staff().removeFingerprints(grid, 0).ok());
    EXPECT_TRUE(grid.rows.front().fingers[0].isEmpty());
    EXPECT_EQ(storedFinger(QStringLiteral("1"), 0), QByteArray());
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec")), 0);
    // The row shows at once what the next load shows.
    EXPECT_EQ(grid.rows.front().access, std::vector<QString>{kNoAccess});
    EXPECT_EQ(load().rows.front().access, std::vector<QString>{kNoAccess});
}

// The count leaves out the visitor and yesterday's leaver, giving 2. The question embeds the count
// and the unit name.
TEST_P(FingerprintRecordsTest, TheMasterQuestionCountsTheCardHoldersListed)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    addCardHolder(QStringLiteral("3"), QStringLiteral("Vic"), QStringLiteral("Visitor"));
    addCardHolder(QStringLiteral("4"), QStringLiteral("Lee"), QStringLiteral("Current"), QDateTime::currentDateTime().addDays(-1));
    EXPECT_EQ(staff().countListedCardHolders().value(), 2);
    EXPECT_EQ(masterUnitQuestion(QStringLiteral("Main Gate"), 20),
              QStringLiteral("Every card-holder (20) will have access at Main Gate. Make it the master unit?"));
}

// Collected templates are stored byte for byte, whatever their length, and the card-holder's
// access rows are deleted. The next load recreates them as No Access.
TEST_P(FingerprintRecordsTest, CollectedTemplatesOfAnyLengthAreStoredAndTheAccessRowsGo)
{
    addCardHolder(QStringLiteral("1"));
    addUnit(20001, QStringLiteral("127.0.0.9"));
    grant(20001, QStringLiteral("1"), kTimeAndAccess);
    StaffGrid grid = load();
    StaffRow row = grid.rows.front();
    // The two fingers get templates of very different lengths: a long simulator template and a
    // single byte.
    row.fingers[0] = sim::FpUnitSimulator::demoTemplate(1, 200000);
    row.fingers[1] = QByteArray(1, char(0xC0));

    ASSERT_TRUE(staff().storeCollectedTemplates(row).ok());
    EXPECT_EQ(storedFinger(QStringLiteral("1"), 0), row.fingers[0]);
    EXPECT_EQ(storedFinger(QStringLiteral("1"), 1), row.fingers[1]);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzSec")), 0);
    EXPECT_EQ(load().rows.front().access.front(), kNoAccess); // recreated by the next load
}

// The file for unit ID "0000", finger 0, is named "_0.anv". Restoring it still finds staff 5's row
// and puts back only finger 0, leaving finger 1 empty after the removal.
TEST_P(FingerprintRecordsTest, ABackupOfUnitIdZeroRestoresToItsRow)
{
    addCardHolder(QStringLiteral("5"));
    addFingerprintRow(QStringLiteral("5"), QStringLiteral("0000"), "\xC0zero", "\xC0one");
    StaffGrid grid = load();
    QuietProgress progress;
    ASSERT_TRUE(backupStaffTemplates(site.settings(), grid, progress).ok());
    const QString file = backupFilePath(site.settings(), QStringLiteral("0000"), 0).value();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/_0.anv"))) << file.toStdString();
    ASSERT_TRUE(QFile::exists(file));

    ASSERT_TRUE(staff().removeFingerprints(grid, 0).ok());
    ASSERT_TRUE(staff().restoreFromFile(grid, file).ok());
    EXPECT_EQ(grid.rows.front().fingers[0], QByteArray("\xC0zero"));
    EXPECT_EQ(storedFinger(QStringLiteral("5"), 0), QByteArray("\xC0zero"));
    EXPECT_EQ(storedFinger(QStringLiteral("5"), 1), QByteArray());
}

// Restore reads the unit ID and finger from "<id>_<finger>.anv". Finger 2 is refused, unit ID 43
// matches no row, a name without a finger is the wrong format, and a file over
// kMaxTemplateFileSize is too large. No refused file stores anything.
TEST_P(FingerprintRecordsTest, RestoreRefusesFilesItCannotPlace)
{
    addCardHolder(QStringLiteral("42"));
    StaffGrid grid = load();
    const QString folder = fingerprintFolder();
    // Each file is written into the fingerprint folder and its full path returned.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return folder + name;
    };
    EXPECT_EQ(staff().restoreFromFile(grid, write(QStringLiteral("42_2.anv"), "\xC0")).error(), kNoFingerNumberMessage);
    EXPECT_EQ(staff().restoreFromFile(grid, write(QStringLiteral("43_0.anv"), "\xC0")).error(), kNoMatchingIdMessage);
    EXPECT_EQ(staff().restoreFromFile(grid, write(QStringLiteral("42.anv"), "\xC0")).error(), kIncorrectFormatMessage);
    EXPECT_EQ(staff().restoreFromFile(grid, write(QStringLiteral("42_0.anv"), QByteArray(kMaxTemplateFileSize + 1, 'x'))).error(),
              kFileTooLargeMessage);
    EXPECT_EQ(storedFinger(QStringLiteral("42"), 0), QByteArray());
}

// Finger 1 is cleared in the grid before the backup, so its backup file is empty. After a reload
// the stored template is back. Restoring the empty file is refused and changes neither grid nor
// table.
TEST_P(FingerprintRecordsTest, RestoreRefusesAnEmptyFileAndKeepsTheStoredTemplate)
{
    addCardHolder(QStringLiteral("42"));
    addFingerprintRow(QStringLiteral("42"), QStringLiteral("0042"), "\xC0zero", "\xC0one");
    StaffGrid grid = load();
    QuietProgress progress;
    grid.rows.front().fingers[1].clear(); // as for someone enrolled with one finger
    ASSERT_TRUE(backupStaffTemplates(site.settings(), grid, progress).ok());
    const QString empty = backupFilePath(site.settings(), QStringLiteral("0042"), 1).value();
    ASSERT_EQ(QFileInfo(empty).size(), 0);

    grid = load();
    EXPECT_EQ(staff().restoreFromFile(grid, empty).error(), kEmptyTemplateFileMessage);
    EXPECT_EQ(grid.rows.front().fingers[1], QByteArray("\xC0one"));
    EXPECT_EQ(storedFinger(QStringLiteral("42"), 1), QByteArray("\xC0one"));
}

// Two card-holders with two fingers each give four files, empty ones included. The folder is the
// one holding the day's file paths, ends in "/", and lies under the fingerprint folder. The
// message says "file" for one, and "cancelled" or "stopped" for the other endings.
TEST_P(FingerprintRecordsTest, BackupNamesTheDayFolderAndTheFilesWritten)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    addFingerprintRow(QStringLiteral("1"), QStringLiteral("0001"),
                      "\xC0"
                      "a");
    const StaffGrid grid = load();
    QuietProgress progress;
    // A fixed day makes the dated folder predictable.
    const QDate day(2026, 3, 15);
    const auto written = backupStaffTemplates(site.settings(), grid, progress, day);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(written->filesWritten, 4); // two fingers of two people, empty ones included
    EXPECT_EQ(written->folder, QFileInfo(backupFilePath(site.settings(), QStringLiteral("0001"), 0, day).value()).path() + QLatin1Char('/'));
    EXPECT_EQ(staffBackupMessage(*written), QStringLiteral("Backup finished: 4 files written to ") + written->folder);
    EXPECT_TRUE(written->folder.startsWith(fingerprintFolder())) << written->folder.toStdString();

    const struct {
        StaffBackup backup;
        QString message;
    } ends[] = {
        {{QStringLiteral("/fp/03/15/"), 1, StaffBackup::End::Finished}, QStringLiteral("Backup finished: 1 file written to /fp/03/15/")},
        {{QStringLiteral("/fp/03/15/"), 6, StaffBackup::End::Cancelled}, QStringLiteral("Backup cancelled: 6 files written to /fp/03/15/")},
        {{QStringLiteral("/fp/03/15/"), 0, StaffBackup::End::Failed}, QStringLiteral("Backup stopped: 0 files written to /fp/03/15/")},
    };
    for (const auto &end : ends)
        EXPECT_EQ(staffBackupMessage(end.backup), end.message);
}

// "Set ID Number" remembers the earlier ID for every unit in the same
// transaction; giving the earlier ID back forgets it again.
TEST_P(FingerprintRecordsTest, SetIdNumberRemembersTheEarlierIdForEveryUnit)
{
    // Staff 1007's first unit ID is "1007". Changing it to 77 remembers "1007" for both units,
    // offline included. Changing to 78 adds "0077". Going back to "1007" replaces that entry with
    // "0078". Forgetting clears unit 20001 only, and a refused change records nothing.
    addCardHolder(QStringLiteral("1007"));
    addUnit(20001, QStringLiteral("127.0.0.9"));
    addUnit(20002, QStringLiteral("127.0.0.10"), QStringLiteral("True")); // offline units may hold it too
    StaffGrid grid = load();
    ASSERT_TRUE(staff().setUnitId(grid, 0, QStringLiteral("77")).ok());
    const auto former = staff().formerUnitIds();
    ASSERT_TRUE(former.ok()) << former.error().toStdString();
    EXPECT_EQ(former->value(20001), QStringList{QStringLiteral("1007")});
    EXPECT_EQ(former->value(20002), QStringList{QStringLiteral("1007")});

    ASSERT_TRUE(staff().setUnitId(grid, 0, QStringLiteral("78")).ok());
    EXPECT_EQ(staff().formerUnitIds()->value(20001), (QStringList{QStringLiteral("0077"), QStringLiteral("1007")}));
    ASSERT_TRUE(staff().setUnitId(grid, 0, QStringLiteral("1007")).ok()); // current again
    EXPECT_EQ(staff().formerUnitIds()->value(20001), (QStringList{QStringLiteral("0077"), QStringLiteral("0078")}));

    ASSERT_TRUE(staff().forgetFormerUnitIds(20001, {QStringLiteral("0077"), QStringLiteral("0078")}).ok());
    EXPECT_FALSE(staff().formerUnitIds()->contains(20001));
    EXPECT_EQ(staff().formerUnitIds()->value(20002).size(), 2);

    // A refused ID remembers nothing.
    addCardHolder(QStringLiteral("2"));
    grid = load();
    EXPECT_FALSE(staff().setUnitId(grid, indexOf(grid, QStringLiteral("2")), QStringLiteral("1007")).ok());
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnzFormerId where staffno = ?"), {QStringLiteral("2")}), 0);
}

// The record tests run once per available back end.
INSTANTIATE_TEST_SUITE_P(Backends, FingerprintRecordsTest, ::testing::ValuesIn(test::availableBackends()),
                         [](const auto &info) { return test::backendName(info.param); });

} // namespace
} // namespace qorid::fpmanager
