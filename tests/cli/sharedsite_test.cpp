// Three workstations at once on one site: every operation that hands out a
// number or saves shared settings, run by three processes together, leaves
// nothing handed out twice and nothing lost.

#include "support/testsite.h"
#include "workstation-sim/sharedsiterun.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace {

using namespace qorid;
using namespace qorid::test;
using namespace qorid::workstationsim;

class SharedSiteTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // Builds the two program paths from the QORID_TOOLS_DIR and QORID_BIN_DIR environment
    // variables. If either variable is unset, the path starts at the root instead.
    Programs programs() const
    {
        return {qEnvironmentVariable("QORID_TOOLS_DIR") + QStringLiteral("/workstation-sim/qorid-workstation-sim"),
                qEnvironmentVariable("QORID_BIN_DIR") + QStringLiteral("/cli/qoridctl")};
    }
};

TEST_P(SharedSiteTest, ThreeWorkstationsAtOnceHandOutNothingTwiceAndLoseNothing)
{
    // Skipped on the embedded Firebird back end because the three workstation processes must open
    // the same database together.
    if (GetParam() == TestBackend::FirebirdEmbedded)
        GTEST_SKIP() << "the embedded engine admits one process per database; workstations share a Firebird server";
    const TestSite site(GetParam(), true);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const SiteLogin login{site.configDir(), kTestAdmin, site.passwordFile()};

    // Each row names the operation, how many times each of the three processes runs it, and the
    // total the figures must report. Most totals are three times the count: for example, counter
    // 200 × 3 = 600. print expects 66 from a count of 1.
    const struct {
        const char *operation;
        int count;
        int operations;
    } cases[] = {
        {"counter", 200, 600}, {"issue", 40, 120}, {"unit", 8, 24},      {"terminal", 8, 24},
        {"unitid", 1, 3},      {"bioid", 12, 36},  {"settings", 30, 90}, {"print", 1, 66},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.operation);
        // Runs the operation in 3 processes at once, each repeating it entry.count times. The
        // figures report every failure message, the operations done, and any numbers handed out
        // twice or lost.
        const auto figures = runTogether(programs(), login, QString::fromLatin1(entry.operation), 3, entry.count);
        // An ASSERT inside the loop ends the whole test on the first operation whose run could not
        // be carried out, so later operations are not tried.
        ASSERT_TRUE(figures.ok()) << figures.error().toStdString();
        EXPECT_TRUE(figures->failures.isEmpty()) << figures->failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(figures->operations, entry.operations);
        EXPECT_EQ(figures->duplicates, 0);
        EXPECT_EQ(figures->lost, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedSiteTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
