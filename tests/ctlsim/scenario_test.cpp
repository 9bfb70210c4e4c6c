// Reading scenario files: the forms a line may take, and a clear message
// naming the line for each kind of bad input.

#include "ctlservice-sim/scenario.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::sim;

namespace {

TEST(ScenarioTest, ReadsDeclarationsPresentationsAndStatusChanges)
{
    const auto scenario = parseScenario(QStringLiteral("# a comment line\n"
                                                       "controller 9 \"Side Door\" type=Multi-Access address=10.0.0.9 port=5000\n"
                                                       "\n"
                                                       "00:05 in 00001001 9 a      # lower-case side\n"
                                                       "1:02:03 pass 00001002 9 16 pin=1234\n"
                                                       "1:02:03 ERROR 9 Reader \"tamper  alarm\"\n"
                                                       "1:05:00 recover 9\n"),
                                        QStringLiteral("s.txt"));
    ASSERT_TRUE(scenario.ok()) << scenario.error().toStdString();
    ASSERT_EQ(scenario->controllers.size(), 1u);
    const ControllerDeclaration &door = scenario->controllers.front();
    EXPECT_EQ(door.number, 9);
    EXPECT_EQ(door.name, "Side Door");
    EXPECT_EQ(door.type, "Multi-Access");
    EXPECT_EQ(door.address, "10.0.0.9");
    EXPECT_EQ(door.port, 5000);

    ASSERT_EQ(scenario->events.size(), 4u);
    const ScenarioEvent &first = scenario->events[0];
    EXPECT_EQ(first.line, 4);
    // A two-part time is minutes:seconds from the start: "00:05" is 5 s, so 5000 ms.
    EXPECT_EQ(first.atMs, 5000);
    EXPECT_EQ(first.action, ScenarioAction::In);
    EXPECT_EQ(first.card, "00001001");
    EXPECT_EQ(first.controller, 9);
    // The side is read without regard to case, so "a" gives 1, the same value as side A.
    EXPECT_EQ(first.side, 1);
    const ScenarioEvent &second = scenario->events[1];
    // A three-part time is hours:minutes:seconds: 1:02:03 is 3600 + 120 + 3 = 3723 s, so 3723000
    // ms.
    EXPECT_EQ(second.atMs, (3600 + 2 * 60 + 3) * 1000);
    // A side may also be written as its number, here 16.
    EXPECT_EQ(second.side, 16);
    EXPECT_EQ(second.pin, "1234");
    // The action word is read without regard to case, so "ERROR" gives the error action.
    EXPECT_EQ(scenario->events[2].action, ScenarioAction::Error);
    // The words after the controller number form the note, joined by one space, and a quoted part
    // keeps its own spacing: Reader plus "tamper  alarm" gives "Reader tamper  alarm" with the
    // double space.
    EXPECT_EQ(scenario->events[2].note, "Reader tamper  alarm");
    EXPECT_EQ(scenario->events[3].action, ScenarioAction::Recover);
    // The length here equals the time of the last event, 1:05:00, which is 65 minutes.
    EXPECT_EQ(scenario->lengthMs(), 65 * 60 * 1000);
}

// One bad input line and the exact message the parser must give for it.
struct BadLine {
    const char *text;
    const char *message; // what the message says after "s.txt line N: "
};

class BadScenarioTest : public ::testing::TestWithParam<BadLine> {};

// The bad line is always the third, after two good ones.
TEST_P(BadScenarioTest, NamesTheLineAndWhatIsWrong)
{
    const QString text =
        QStringLiteral("controller 1 \"Front\"\n00:10 in 00001001 1 A\n") + QString::fromUtf8(GetParam().text) + QStringLiteral("\n");
    const auto scenario = parseScenario(text, QStringLiteral("s.txt"));
    ASSERT_FALSE(scenario.ok());
    // The whole error is compared, so the file name, the line number and the message must all
    // match exactly.
    EXPECT_EQ(scenario.error(), QStringLiteral("s.txt line 3: ") + QString::fromUtf8(GetParam().message));
}

// 00:75 and 1:60:00 show that the seconds, and in the three-part form the minutes, are refused
// above 59. The usage messages repeat the action that was written (in or out). In "controller 2
// Back colour=red" the unquoted name passes, and the error falls on the unknown option.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScenarioTest,
    ::testing::Values(
        BadLine{"5s in 00001001 1 A", "\"5s\" is not a time; write minutes:seconds from the start, e.g. 01:30, or a controller line"},
        BadLine{"00:75 in 00001001 1 A", "\"00:75\" is not a time; write minutes:seconds from the start, e.g. 01:30, or a controller line"},
        BadLine{"1:60:00 in 00001001 1 A", "\"1:60:00\" is not a time; write minutes:seconds from the start, e.g. 01:30, or a controller line"},
        BadLine{"00:05 in 00001001 1 A", "00:05 is earlier than the line before; times never go back"},
        BadLine{"00:20 enter 00001001 1 A", "unknown action \"enter\"; use in, out, pass, error, recover, offline or online"},
        BadLine{"00:20 in 00001001 1", "write TIME in CARD CONTROLLER SIDE [pin=NNNN]"},
        BadLine{"00:20 out 00001001 1 A 1234", "write TIME out CARD CONTROLLER SIDE [pin=NNNN]"},
        BadLine{"00:20 in 0000-1001 1 A", "\"0000-1001\" is not a card number (digits only)"},
        BadLine{"00:20 in 00001001 one A", "\"one\" is not a controller number"},
        BadLine{"00:20 in 00001001 1 G", "\"G\" is not a reader side (A to F, or 1, 2, 4, 8, 16, 32)"},
        BadLine{"00:20 in 00001001 1 3", "\"3\" is not a reader side (A to F, or 1, 2, 4, 8, 16, 32)"},
        BadLine{"00:20 error", "write TIME error CONTROLLER [TEXT]"}, BadLine{"00:20 recover 1 now", "recover takes only the controller number"},
        BadLine{"00:20 in 00001001 1 A \"pin=1", "a double quote is not closed"},
        BadLine{"controller 0 \"Back\"", "write controller NUMBER \"NAME\" [type=TYPE] [address=ADDRESS] [port=PORT] with a number from 1"},
        BadLine{"controller 2", "controller 2 has no name"},
        BadLine{"controller 2 Back colour=red", "\"colour=red\" is not type=, address= or port= with a value"},
        BadLine{"controller 1 \"Again\"", "controller 1 is already declared on line 1"}));

// A file that cannot be read gives an error that names the path, not a parse error.
TEST(ScenarioTest, AMissingFileSaysWhichFile)
{
    const auto scenario = loadScenario(QStringLiteral("/nonexistent/scenario.txt"));
    ASSERT_FALSE(scenario.ok());
    EXPECT_TRUE(scenario.error().startsWith("Cannot read the scenario /nonexistent/scenario.txt")) << scenario.error().toStdString();
}

// The demo site's scenario ships inside the simulator.
TEST(ScenarioTest, TheShippedDemoScenarioReads)
{
    // A path starting with ":/" names a Qt resource that is built into the program, not a file on
    // disk.
    const auto scenario = loadScenario(QStringLiteral(":/ctlservice-sim/demo-site.txt"));
    ASSERT_TRUE(scenario.ok()) << scenario.error().toStdString();
    // The demo scenario declares no controllers and gives at least ten timed events.
    EXPECT_TRUE(scenario->controllers.empty());
    EXPECT_GE(scenario->events.size(), 10u);
}

} // namespace
