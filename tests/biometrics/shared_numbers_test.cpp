// Numbers and identifiers that several workstations take from the same
// tables: unit numbers, terminal numbers, unit IDs and biometric identifiers.
// A second connection stands for the other workstation; it acts at the moment
// this one has read what is taken and not yet written, and the two must never
// end up with the same number. On every back end.

#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/terminals/terminalregister.h"
#include "fpmanagertestsupport.h"
#include "frame/connections.h"

#include <gtest/gtest.h>

#include <optional>

namespace qorid {
namespace {

using test::FingerprintSite;
using test::TestBackend;

class SharedNumbersTest : public ::testing::TestWithParam<TestBackend>, protected FingerprintSite {
protected:
    SharedNumbersTest() : FingerprintSite(GetParam()) {}
    void SetUp() override
    {
        // A SQLite transaction takes the write lock when it begins, so the
        // other workstation cannot write between this one's read and write:
        // it waits for the commit. Real processes racing on SQLite are in the
        // shared-site test.
        if (GetParam() == TestBackend::Sqlite)
            GTEST_SKIP() << "SQLite lets no second writer in between; the shared-site test races real processes";
        ASSERT_TRUE(ok()) << error().toStdString();
        for (auto [db, id] : {std::pair{&otherSystem, ConnectionId::GlobalIDHR}, std::pair{&otherController, ConnectionId::GlobalProd}}) {
            const Status opened = db->open(buildConnectionSpec(id, site.settings()));
            ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        }
    }

    fpmanager::StaffFingerprints staffAt(const Database &system)
    {
        return fpmanager::StaffFingerprints(system, cardHolders(), controller(), notifier);
    }
    static std::optional<std::size_t> rowOf(const fpmanager::StaffGrid &grid, const QString &staffNo)
    {
        for (std::size_t i = 0; i < grid.rows.size(); ++i) {
            if (grid.rows[i].staffNumber == staffNo)
                return i;
        }
        return std::nullopt;
    }
    QString bioIdOf(const QString &staffNo) const
    {
        const auto value = controller().scalar(SqlQuery(QStringLiteral("select BioId from FINGERPRINT where staffno = ?"), {staffNo}));
        return value.ok() ? value->toString().trimmed() : value.error();
    }

    Database otherSystem{QStringLiteral("other workstation's system database")};
    Database otherController{QStringLiteral("other workstation's controller database")};
};

TEST_P(SharedNumbersTest, UnitsAddedAtOnceByTwoWorkstationsGetDistinctNumbers)
{
    const fpmanager::UnitRegistry here(system());
    const fpmanager::UnitRegistry there(otherSystem);
    addUnit(20004, QStringLiteral("10.0.0.4"));
    std::optional<int> theirs;
    const auto ours = here.add({QStringLiteral("10.0.0.1"), QStringLiteral("5010"), QStringLiteral("Gate")}, [&](qint64 chosen) {
        if (theirs)
            return;
        EXPECT_EQ(chosen, 20005);
        const auto added = there.add({QStringLiteral("10.0.0.2"), QStringLiteral("5010"), QStringLiteral("Yard")});
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
        theirs = *added;
    });
    ASSERT_TRUE(ours.ok()) << ours.error().toStdString();
    EXPECT_EQ(theirs, 20005);
    EXPECT_EQ(*ours, 20006); // still the highest + 1
    EXPECT_EQ(here.unit(20006).value().name, QStringLiteral("Gate"));
    EXPECT_EQ(count(system(), QStringLiteral("select count(distinct Clockid) from AnvizUnits")), 3);
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from AnvizUnits")), 3);
}

TEST_P(SharedNumbersTest, TerminalsAddedAtOnceByTwoWorkstationsGetDistinctNumbers)
{
    const terminals::TerminalRegister here(controller());
    const terminals::TerminalRegister there(otherController);
    std::optional<int> theirs;
    const auto ours = here.add({QStringLiteral("10.0.0.1"), QStringLiteral("4370"), QStringLiteral("Gate"), {}, {}}, [&](qint64 chosen) {
        if (theirs)
            return;
        EXPECT_EQ(chosen, 30001);
        const auto added = there.add({QStringLiteral("10.0.0.2"), QStringLiteral("4370"), QStringLiteral("Yard"), {}, {}});
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
        theirs = *added;
    });
    ASSERT_TRUE(ours.ok()) << ours.error().toStdString();
    EXPECT_EQ(theirs, 30001);
    EXPECT_EQ(*ours, 30002);
    EXPECT_EQ(count(controller(), QStringLiteral("select count(distinct CLOCKID) from BIOUNITS")), 2);
    EXPECT_EQ(count(controller(), QStringLiteral("select count(*) from BIOUNITS")), 2);
}

// Two workstations list different classifications whose people want the same
// unit ID (the last four digits of their staff numbers).
TEST_P(SharedNumbersTest, UnitIdsGivenAtOnceWhileLoadingAreNeverShared)
{
    addCardHolder(QStringLiteral("11001"), QStringLiteral("Ann"), QStringLiteral("North"));
    addCardHolder(QStringLiteral("21001"), QStringLiteral("Bob"), QStringLiteral("South"));
    fpmanager::StaffGrid ours;
    fpmanager::StaffGrid theirs;
    bool theyLoaded = false;
    const Status loaded = staffAt(system()).load(ours, {QStringLiteral("North"), std::nullopt, false}, {}, QDateTime::currentDateTime(), [&] {
        if (theyLoaded)
            return;
        theyLoaded = true;
        const Status other = staffAt(otherSystem).load(theirs, {QStringLiteral("South"), std::nullopt, false}, {});
        ASSERT_TRUE(other.ok()) << other.error().toStdString();
    });
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    ASSERT_EQ(ours.rows.size(), 1u);
    ASSERT_EQ(theirs.rows.size(), 1u);
    EXPECT_EQ(theirs.rows[0].unitId, QStringLiteral("1001"));
    EXPECT_EQ(ours.rows[0].unitId, QStringLiteral("0000")); // the first free one
    EXPECT_EQ(unitIdOf(QStringLiteral("11001")), QStringLiteral("0000"));
    EXPECT_EQ(unitIdOf(QStringLiteral("21001")), QStringLiteral("1001"));
    EXPECT_EQ(count(system(), QStringLiteral("select count(*) from fpAnviz")), 2);
    EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
}

TEST_P(SharedNumbersTest, AUnitIdSetAtOnceByTwoWorkstationsGoesToOneCardHolder)
{
    addCardHolder(QStringLiteral("1"));
    addCardHolder(QStringLiteral("2"));
    fpmanager::StaffGrid ours;
    fpmanager::StaffGrid theirs;
    ASSERT_TRUE(staffAt(system()).load(ours, {}, {}).ok());
    ASSERT_TRUE(staffAt(otherSystem).load(theirs, {}, {}).ok());
    bool theySet = false;
    const Status set = staffAt(system()).setUnitId(ours, rowOf(ours, QStringLiteral("1")).value(), QStringLiteral("50"), [&] {
        if (theySet)
            return;
        theySet = true;
        const Status other = staffAt(otherSystem).setUnitId(theirs, rowOf(theirs, QStringLiteral("2")).value(), QStringLiteral("50"));
        ASSERT_TRUE(other.ok()) << other.error().toStdString();
    });
    EXPECT_EQ(set.error(), fpmanager::kIdInUseMessage);
    EXPECT_EQ(ours.rows[rowOf(ours, QStringLiteral("1")).value()].unitId, QStringLiteral("0001"));
    EXPECT_EQ(unitIdOf(QStringLiteral("1")), QStringLiteral("0001"));
    EXPECT_EQ(unitIdOf(QStringLiteral("2")), QStringLiteral("0050"));
}

// The other workstation gives the identifier to a card-holder with a
// FINGERPRINT row, or to one it creates a row for; this one wants it for a
// card-holder with a row, or without one.
TEST_P(SharedNumbersTest, ABioIdSetAtOnceByTwoWorkstationsGoesToOneCardHolder)
{
    const struct {
        bool oursHasRow;
        bool theirsHasRow;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    int round = 0;
    for (const auto &c : cases) {
        const QString ourStaff = QStringLiteral("A%1").arg(round);
        const QString theirStaff = QStringLiteral("B%1").arg(round);
        const QString bioId = QStringLiteral("%1").arg(500 + round, 5, 10, QLatin1Char('0'));
        ++round;
        for (const auto &[staffNo, hasRow] : {std::pair{ourStaff, c.oursHasRow}, std::pair{theirStaff, c.theirsHasRow}}) {
            if (hasRow)
                run(controller(), SqlQuery(QStringLiteral("insert into FINGERPRINT (staffno, BioId) values (?, ?)"), {staffNo, QStringLiteral("")}));
        }
        bool theySet = false;
        const Status set = terminals::storeBioId(controller(), {}, ourStaff, bioId, [&] {
            if (theySet)
                return;
            theySet = true;
            const Status other = terminals::storeBioId(otherController, {}, theirStaff, bioId);
            ASSERT_TRUE(other.ok()) << other.error().toStdString();
        });
        EXPECT_EQ(set.error(), terminals::kIdInUseMessage) << ourStaff.toStdString();
        EXPECT_EQ(bioIdOf(theirStaff), bioId);
        EXPECT_NE(bioIdOf(ourStaff), bioId) << ourStaff.toStdString();
        EXPECT_EQ(count(controller(), QStringLiteral("select count(*) from FINGERPRINT where BioId = ?"), {bioId}), 1);
    }
    // Any number of rows may lack an identifier.
    EXPECT_EQ(count(controller(), QStringLiteral("select count(*) from FINGERPRINT where BioId = ?"), {QStringLiteral("")}), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedNumbersTest, ::testing::ValuesIn(test::availableBackends()),
                         [](const auto &info) { return test::backendName(info.param); });

} // namespace
} // namespace qorid
