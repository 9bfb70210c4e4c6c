// The card writer link against a simulated writer on a pseudo-terminal.

#include "biometrics/cardwriter/cardwriterlink.h"
#include "cardwriter-sim/cardwritersimulator.h"
#include "cardwritertestsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::cardwriter {
namespace {

using sim::CardWriterSimulator;

// The exact bytes a write sends: the card "0005F5E5D2" sits between the "BD" prefix and the "BSY"
// suffix, which is why the simulator holds that card afterwards and a later read answers it.
const QByteArray kCommand = QByteArrayLiteral("BD0005F5E5D2BSY");

// Each test gets a fresh settings directory, a simulator on its own pseudo-terminal, and a link
// already opened on that terminal by SetUp.
class CardWriterLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        // The short answer period is written before any exchange, so the time-out tests end after
        // test::kQuickPeriodMs.
        test::writeAnswerPeriod(settings(), test::kQuickPeriodMs);
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        const Status opened = link.openPort(writer.portName());
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    }
    // A new Settings is built from the directory on each call, so the link and writeAnswerPeriod
    // read and write the same files.
    Settings settings() const { return Settings(configDir.path()); }

    QTemporaryDir configDir;
    CardWriterSimulator writer;
    // Members are initialised in declaration order, so configDir must stay declared above link,
    // because link's initialiser already calls settings().
    CardWriterLink link{settings()};
};

// write is the blocking form: busyChanged fires exactly twice, true then false, and the answer
// line keeps its CR LF.
TEST_F(CardWriterLinkTest, SendsTheCommandExactlyAndReturnsTheAnswerLine)
{
    QSignalSpy busy(&link, &CardWriterLink::busyChanged);
    const ExchangeResult result = link.write(kCommand);
    EXPECT_EQ(result.kind, ExchangeResult::Kind::Answered);
    EXPECT_EQ(result.exchange, Exchange::Write);
    EXPECT_EQ(result.line, QStringLiteral("OK\r\n"));
    EXPECT_EQ(writer.receivedBytes(), kCommand);
    EXPECT_EQ(writer.card(), QByteArray("0005F5E5D2"));
    EXPECT_FALSE(link.isBusy());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    // A read is sent as "BR", as the simulator's command list shows, and answers the card the
    // previous write stored.
    const ExchangeResult read = link.read();
    EXPECT_EQ(read.exchange, Exchange::Read);
    EXPECT_EQ(read.line, QStringLiteral("0005F5E5D2\r\n"));
    EXPECT_EQ(writer.commands(), (QList<QByteArray>{kCommand, "BR"}));
}

TEST_F(CardWriterLinkTest, AnAnswerArrivingInPiecesIsOneLine)
{
    // One byte every 20 ms splits "OK\r\n" into four arrivals; the link must buffer them until the
    // line end and report a single line.
    writer.behaviour().chunkSize = 1;
    writer.behaviour().chunkDelayMs = 20;
    QSignalSpy lines(&link, &CardWriterLink::lineReceived);
    const ExchangeResult result = link.write(kCommand);
    EXPECT_EQ(result.kind, ExchangeResult::Kind::Answered);
    EXPECT_EQ(result.line, QStringLiteral("OK\r\n"));
    EXPECT_EQ(lines.size(), 1);
}

// The link does not judge what an answer says: any line with a line end finishes the exchange as
// Answered.
TEST_F(CardWriterLinkTest, AnyLineCountsAsTheAnswerEvenGarbage)
{
    writer.behaviour().garbage = true;
    const ExchangeResult result = link.write(kCommand);
    EXPECT_EQ(result.kind, ExchangeResult::Kind::Answered);
    EXPECT_EQ(result.line, QString::fromLatin1(CardWriterSimulator::kGarbageAnswer + "\r\n"));
}

// startWrite returns at once; while it is pending, every other exchange and sendText return a
// failing Status, and with a silent simulator only the time-out can end it.
TEST_F(CardWriterLinkTest, ASilentWriterTimesOutAndASecondWriteIsRefusedMeanwhile)
{
    writer.behaviour().silent = true;
    QSignalSpy finished(&link, &CardWriterLink::exchangeFinished);
    ASSERT_TRUE(link.startWrite(kCommand).ok());
    EXPECT_TRUE(link.isBusy());
    EXPECT_FALSE(link.startWrite(kCommand).ok());
    EXPECT_FALSE(link.startRead().ok());
    EXPECT_FALSE(link.sendText("hello").ok());
    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished.front().at(0).value<ExchangeResult>().kind, ExchangeResult::Kind::TimedOut);
    // The refused calls sent nothing: the simulator saw only the first command.
    EXPECT_EQ(writer.receivedBytes(), kCommand);
    EXPECT_FALSE(link.isBusy());
}

// The first answer never gets its line end and times out; its leftover bytes must be dropped, or
// the second answer would be read as those bytes followed by "OK\r\n".
TEST_F(CardWriterLinkTest, BytesOfAnAnswerThatNeverEndedAreNotPartOfTheNextOne)
{
    writer.behaviour().withoutLineEnd = true;
    EXPECT_EQ(link.write(kCommand).kind, ExchangeResult::Kind::TimedOut);
    writer.behaviour().withoutLineEnd = false;
    const ExchangeResult second = link.write(kCommand);
    EXPECT_EQ(second.kind, ExchangeResult::Kind::Answered);
    EXPECT_EQ(second.line, QStringLiteral("OK\r\n"));
}

// With no exchange pending, an unsolicited line is emitted through lineReceived only and finishes
// nothing.
TEST_F(CardWriterLinkTest, ALineNobodyWaitsForIsOnlyReported)
{
    QSignalSpy lines(&link, &CardWriterLink::lineReceived);
    QSignalSpy finished(&link, &CardWriterLink::exchangeFinished);
    writer.announce("READY");
    ASSERT_TRUE(test::waitUntil([&] { return !lines.isEmpty(); }));
    EXPECT_EQ(lines.front().at(0).toString(), QStringLiteral("READY\r\n"));
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(CardWriterLinkTest, AnAnswerAfterTheTimeOutIsTheLateAnswerOfATimedOutWriteOnly)
{
    // The answer comes 400 ms after the period ends, so every exchange here times out first and
    // its answer arrives late.
    writer.behaviour().answerDelayMs = test::kQuickPeriodMs + 400;
    QSignalSpy lines(&link, &CardWriterLink::lineReceived);
    QSignalSpy late(&link, &CardWriterLink::lateWriteAnswered);

    // A write: its answer comes after the time-out and still answers it.
    EXPECT_EQ(link.write(kCommand).kind, ExchangeResult::Kind::TimedOut);
    ASSERT_TRUE(test::waitUntil([&] { return !lines.isEmpty(); }));
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late.front().at(0).toString(), QStringLiteral("OK\r\n"));
    // Only the first line does; the next answers nothing.
    writer.announce("READY");
    ASSERT_TRUE(test::waitUntil([&] { return lines.size() == 2; }));
    EXPECT_EQ(late.size(), 1);

    // A read that timed out has no late answer.
    EXPECT_EQ(link.read().kind, ExchangeResult::Kind::TimedOut);
    ASSERT_TRUE(test::waitUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(late.size(), 1);

    // Nor has a write whose port was closed and opened again meanwhile.
    EXPECT_EQ(link.write(kCommand).kind, ExchangeResult::Kind::TimedOut);
    // Reopening the port between the time-out and the answer means the answer that then arrives is
    // only a line.
    link.closePort();
    ASSERT_TRUE(link.openPort(writer.portName()).ok());
    ASSERT_TRUE(test::waitUntil([&] { return lines.size() == 4; }));
    EXPECT_EQ(late.size(), 1);
}

// The port is closed while the write is pending, so the write finishes as PortFailed with an error
// text and portError fires exactly once.
TEST_F(CardWriterLinkTest, APortThatDisappearsMidWriteEndsTheWriteWithItsError)
{
    writer.behaviour().silent = true;
    QSignalSpy errors(&link, &CardWriterLink::portError);
    QSignalSpy finished(&link, &CardWriterLink::exchangeFinished);
    ASSERT_TRUE(link.startWrite(kCommand).ok());
    // Closing only after the simulator has the whole command ensures the failure happens mid-write
    // rather than at send time.
    ASSERT_TRUE(test::waitUntil([&] { return writer.receivedBytes() == kCommand; }));
    writer.close();
    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
    const auto result = finished.front().at(0).value<ExchangeResult>();
    EXPECT_EQ(result.kind, ExchangeResult::Kind::PortFailed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(errors.size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !link.isOpen(); }));
    // The link stays usable: a new writer on a new port works.
    CardWriterSimulator replacement;
    ASSERT_TRUE(replacement.open());
    ASSERT_TRUE(link.openPort(replacement.portName()).ok());
    EXPECT_EQ(link.write(kCommand).kind, ExchangeResult::Kind::Answered);
}

// No fixture: the path names a file inside an empty temporary directory, so opening it must fail
// and quote the path.
TEST(CardWriterLinkWithoutWriter, APortThatCannotBeOpenedSaysWhyAndSendsNothing)
{
    QTemporaryDir configDir;
    CardWriterLink link{Settings(configDir.path())};
    const QString missing = configDir.filePath(QStringLiteral("ttyUSB9"));
    const Status opened = link.openPort(missing);
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().contains(missing)) << opened.error().toStdString();
    EXPECT_FALSE(link.isOpen());
    // A write with no open port fails at once as PortFailed and never turns busy.
    const ExchangeResult result = link.write(kCommand);
    EXPECT_EQ(result.kind, ExchangeResult::Kind::PortFailed);
    EXPECT_FALSE(link.isBusy());
}

} // namespace
} // namespace qorid::cardwriter
