// qoridctl fp-units sync and fp-units backup against simulated units.

#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/templatebackup.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "fpmanagertestsupport.h"
#include "support/cliharness.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qorid {
namespace {

using sim::FpUnitSimulator;
using test::CliRun;

// Mixing in FingerprintSite lets each test fill its own logged-in site's tables with addUnit,
// grant and the other helpers.
class FpUnitsCliTest : public ::testing::Test, protected test::FingerprintSite {
protected:
    // Clock ids 20001 and 20002 point at the two simulators. 20003 is marked offline at an address
    // with no listener, so a sync or backup that tried it would show up as a failure.
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        first = test::startUnit();
        second = test::startUnit();
        ASSERT_TRUE(first && second);
        addUnit(20001, first->address().toString());
        addUnit(20002, second->address().toString());
        addUnit(20003, QStringLiteral("127.0.0.250"), QStringLiteral("True")); // offline: left alone
    }

    // Every call uses the site's config directory, the test admin and its password file, so the
    // CLI reads the same rows the test inserted.
    CliRun run(const QStringList &words)
    {
        QStringList arguments{QStringLiteral("--config-dir"),    site.configDir(),   QStringLiteral("--user"), test::kTestAdmin,
                              QStringLiteral("--password-file"), site.passwordFile()};
        return test::runQoridctl(arguments + words);
    }

    std::unique_ptr<FpUnitSimulator> first;
    std::unique_ptr<FpUnitSimulator> second;
};

TEST_F(FpUnitsCliTest, SyncDownloadsToEveryOnlineUnit)
{
    addCardHolder(QStringLiteral("1001"));
    addFingerprintRow(QStringLiteral("1001"), QStringLiteral("1001"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    grant(20002, QStringLiteral("1001"), QStringLiteral("Time Only"));

    // Output is one "clockid<TAB>result" line per online unit, and 20003 does not appear. The
    // "Time Only" grant reaches the second unit with access not allowed.
    const CliRun synced = run({QStringLiteral("fp-units"), QStringLiteral("sync")});
    EXPECT_EQ(synced.exitCode, 0) << synced.err.toStdString();
    EXPECT_EQ(synced.outLines(), (QStringList{QStringLiteral("20001\tok"), QStringLiteral("20002\tok")}));
    ASSERT_EQ(first->staff().size(), 1);
    EXPECT_TRUE(first->staff().front().accessAllowed);
    EXPECT_FALSE(second->staff().front().accessAllowed);
    EXPECT_EQ(first->templateOf(QStringLiteral("1001"), 0), FpUnitSimulator::demoTemplate(1));
}

TEST_F(FpUnitsCliTest, SyncAfterSetIdNumberLeavesTheNewIdOnly)
{
    addCardHolder(QStringLiteral("1007"));
    addFingerprintRow(QStringLiteral("1007"), QStringLiteral("1007"), FpUnitSimulator::demoTemplate(1));
    grant(20001, QStringLiteral("1007"), QStringLiteral("Time & Access"));
    ASSERT_EQ(run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("--unit"), QStringLiteral("20001")}).exitCode, 0);
    ASSERT_EQ(first->staff().size(), 1);

    // Row 0 of the loaded grid is card holder 1007, the only one in the site. Changing its unit id
    // to 77 makes the next sync remove 1007 from the unit and leave only 0077, with its template.
    fpmanager::StaffFingerprints staff(system(), cardHolders(), controller(), notifier);
    fpmanager::StaffGrid grid;
    ASSERT_TRUE(staff.load(grid, {}, fpmanager::UnitRegistry(system()).units().value()).ok());
    ASSERT_TRUE(staff.setUnitId(grid, 0, QStringLiteral("77")).ok());

    const CliRun synced = run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("--unit"), QStringLiteral("20001")});
    EXPECT_EQ(synced.exitCode, 0) << synced.err.toStdString();
    ASSERT_EQ(first->staff().size(), 1);
    EXPECT_EQ(first->staff().front().unitId, QStringLiteral("0077"));
    EXPECT_EQ(first->templateOf(QStringLiteral("0077"), 0), FpUnitSimulator::demoTemplate(1));
}

TEST_F(FpUnitsCliTest, SyncOfOneUnitReportsItsFailure)
{
    addCardHolder(QStringLiteral("1001"));
    grant(20002, QStringLiteral("1001"), QStringLiteral("Time & Access"));
    // Making ygadd fail turns the card holder's download into "Error 11 - Adding Employee" with
    // exit code 1. Because of --unit 20002, the first simulator is never connected to.
    second->behaviour().failingCommands = {QStringLiteral("ygadd")};
    const CliRun synced = run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("--unit"), QStringLiteral("20002")});
    EXPECT_EQ(synced.exitCode, 1);
    EXPECT_EQ(synced.outLines(), QStringList{QStringLiteral("20002\tError 11 - Adding Employee")});
    EXPECT_EQ(first->connectionCount(), 0);

    // An unknown clock id exits 1, while a non-numeric id or an extra word is a usage error and
    // exits 2.
    EXPECT_EQ(run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("--unit"), QStringLiteral("4")}).exitCode, 1);
    EXPECT_EQ(run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("--unit"), QStringLiteral("x")}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("fp-units"), QStringLiteral("sync"), QStringLiteral("extra")}).exitCode, 2);
}

TEST_F(FpUnitsCliTest, BackupCountsTheTemplatesSaved)
{
    // Closing the second simulator makes its backup fail with a network line while the first still
    // saves its eight demo templates. That one failure is enough for exit code 1. The saved file
    // for id 0042 finger 0 must exist afterwards.
    first->loadDemoStaff();
    const QString gone = second->address().toString();
    second->close();
    const CliRun backedUp = run({QStringLiteral("fp-units"), QStringLiteral("backup")});
    EXPECT_EQ(backedUp.exitCode, 1);
    ASSERT_EQ(backedUp.outLines().size(), 2);
    EXPECT_EQ(backedUp.outLines().at(0), QStringLiteral("20001\t8"));
    EXPECT_EQ(backedUp.outLines().at(1), QStringLiteral("20002\tnetwork problem for unit ") + gone);
    EXPECT_TRUE(QFile::exists(fpmanager::backupFilePath(site.settings(), QStringLiteral("0042"), 0).value()));
}

} // namespace
} // namespace qorid
