// The biometric terminal register in BIOUNITS, on every back end.

#include "biometrics/terminals/terminalregister.h"
#include "support/loggedinsite.h"

#include <gtest/gtest.h>

namespace qorid::terminals {
namespace {

// Fixture for the register tests, run once per back end: each test gets its own LoggedInSite built
// from the test parameter before SetUp runs.
class TerminalRegisterTest : public ::testing::TestWithParam<test::TestBackend> {
protected:
    // Stops the test at once if the site could not be opened, so no later step reads from a broken
    // connection.
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }
    const Database &controller() const { return site.connection(ConnectionId::GlobalProd); }
    // Builds a new register on every call over the GlobalProd connection, so each check reads the
    // database again rather than reusing an earlier listing.
    TerminalRegister terminals() const { return TerminalRegister(controller()); }
    // Lists every terminal and returns the one with this clock id. A failed listing or a missing
    // id records a non-fatal failure and returns a default Terminal, so the caller's EXPECT then
    // fails on the default values instead of ending the test.
    Terminal terminal(int clockId) const
    {
        const auto list = terminals().terminals();
        EXPECT_TRUE(list.ok()) << list.error().toStdString();
        for (const Terminal &t : list.valueOr({}))
            if (t.clockId == clockId)
                return t;
        ADD_FAILURE() << "no terminal " << clockId;
        return {};
    }

    test::LoggedInSite site{GetParam()};
};

TEST(TerminalNumbers, StartAbove30000)
{
    // The next number is one above the highest given but never below 30001: 0 gives 30001, 5 gives
    // 30006 and 30005 gives 30006.
    EXPECT_EQ(nextTerminalNumber(0), 30001);
    EXPECT_EQ(nextTerminalNumber(5), 30006);
    EXPECT_EQ(nextTerminalNumber(30005), 30006);
}

TEST(TerminalStates, ReadWithoutRegardToCase)
{
    // State text is matched without regard to case: "yes" is Online, "MAST" and "Master" are both
    // Master, and "No" or a null string is Offline.
    EXPECT_EQ(terminalStateOf(QStringLiteral("yes")), TerminalState::Online);
    EXPECT_EQ(terminalStateOf(QStringLiteral("MAST")), TerminalState::Master);
    EXPECT_EQ(terminalStateOf(QStringLiteral("Master")), TerminalState::Master);
    EXPECT_EQ(terminalStateOf(QStringLiteral("No")), TerminalState::Offline);
    EXPECT_EQ(terminalStateOf(QString()), TerminalState::Offline);
    EXPECT_EQ(onlineCaption(TerminalState::Master), QStringLiteral("Master"));
}

TEST_P(TerminalRegisterTest, AddEditOnlineMasterAndDelete)
{
    // The first terminal added to an empty register gets 30001 and starts Offline; the two
    // trailing empty fields are the ones filled in by the update below.
    const auto first = terminals().add({QStringLiteral("10.0.0.5"), QStringLiteral("4370"), QStringLiteral("Front"), {}, {}});
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(*first, 30001);
    EXPECT_EQ(terminal(30001).state, TerminalState::Offline);
    const auto second = terminals().add({QStringLiteral("10.0.0.6"), QStringLiteral("4370"), QStringLiteral("Back"), {}, {}});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, 30002);

    // The update replaces all five fields at once; afterwards the terminal reads proximity cards
    // and has unit type "Face".
    ASSERT_TRUE(
        terminals()
            .update(30001,
                    {QStringLiteral("10.0.0.9"), QStringLiteral("4371"), QStringLiteral("Front door"), QStringLiteral("A14"), QStringLiteral("Face")})
            .ok());
    EXPECT_TRUE(terminal(30001).readsProximityCards());
    EXPECT_EQ(terminal(30001).unitType, QStringLiteral("Face"));
    EXPECT_EQ(terminal(30001).address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(terminal(30001).port, QStringLiteral("4371"));
    EXPECT_EQ(terminal(30001).name, QStringLiteral("Front door"));

    // Making 30002 master after 30001 leaves 30001 Online rather than Offline, so only one
    // terminal holds Master at a time.
    for (const int clockId : {30001, 30002}) {
        const Status master = terminals().makeMaster(clockId);
        ASSERT_TRUE(master.ok()) << master.error().toStdString();
    }
    EXPECT_EQ(terminal(30001).state, TerminalState::Online);
    EXPECT_EQ(terminal(30002).state, TerminalState::Master);
    ASSERT_TRUE(terminals().setOnline(30002, false).ok());
    EXPECT_EQ(terminal(30002).state, TerminalState::Offline);

    ASSERT_TRUE(terminals().storeAddress(30002, QStringLiteral(" 10.0.0.7 ")).ok());
    EXPECT_EQ(terminal(30002).address, QStringLiteral("10.0.0.7"));
    // Removing 30001 deletes only that row; 30002 is the single terminal left.
    ASSERT_TRUE(terminals().remove(30001).ok());
    const auto left = terminals().terminals();
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().clockId, 30002);
}

// Each available back end becomes its own instance, named by backendName so a failure shows which
// database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, TerminalRegisterTest, ::testing::ValuesIn(test::availableBackends()),
                         [](const auto &info) { return test::backendName(info.param); });

} // namespace
} // namespace qorid::terminals

namespace qorid::terminals {
namespace {

TEST(DemoTerminal, TheDemoSiteListsOneSimulatedProximityTerminal)
{
    // The demo site on SQLite holds exactly one terminal: on loopback at the default port, Online
    // and reading proximity cards.
    test::LoggedInSite site(test::TestBackend::Sqlite, test::SiteContent::Demo);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const auto list = TerminalRegister(site.connection(ConnectionId::GlobalProd)).terminals();
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    ASSERT_EQ(list->size(), 1u);
    const Terminal &terminal = list->front();
    EXPECT_EQ(terminal.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(terminal.port, kDefaultTerminalPort);
    EXPECT_EQ(terminal.state, TerminalState::Online);
    EXPECT_TRUE(terminal.readsProximityCards());
}

} // namespace
} // namespace qorid::terminals
