// The main window's print command and print-with-issue-record on a site:
// the questions, the card data, the stripe line, the proximity hand-over,
// and one issue record per printed card.

#include "printing/cardprintcommand.h"
#include "recordingprintdevice.h"

#include "biometrics/cardwriter/writercommands.h"
#include "design/composersupport.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

const QString kStripe1234 = QStringLiteral("~2,BPI75,MPC5,COEH,1234?");

// Each test gets a fresh site with card holder 1234 (Jane Doe) and two card elements, 9001 showing
// "Name" and 9002 showing the "[ID Issue No]" field.
class CardPrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1234"), QStringLiteral("Jane"), QStringLiteral("Doe")).ok());
        ASSERT_TRUE(site.addElement(9001, QStringLiteral("Label91"), QStringLiteral("Name"), 100, 29, QStringLiteral("Arial")).ok());
        ASSERT_TRUE(site.addElement(9002, QStringLiteral("LblData91"), QStringLiteral("[ID Issue No]"), 100, 60).ok());
        // SetUp clears the informed list so that tests comparing it see only the messages raised
        // by their own print.
        site.notifier().informed.clear();
    }

    // A new composer is built on each call, and the print uses the site's main template and the
    // record for holder 1234. Tests that print twice go through this helper twice.
    MainPrintOutcome printMain(RecordingPrintDevice &device)
    {
        CardComposer composer(site.context(), site.issues);
        return printCurrentCard(site.context(), composer, device, site.mainTemplate(), site.recordOf(QStringLiteral("1234")));
    }
    // Builds the canvas that printCardWithIssueRecord takes without printing it. fillPrintCanvas
    // works on the canvas that loadPrintCanvas returned, so loading comes first.
    PrintCanvas composed()
    {
        CardComposer composer(site.context(), site.issues);
        const CardTemplate tmpl = site.mainTemplate();
        const CardRecord record = site.recordOf(QStringLiteral("1234"));
        PrintCanvas canvas = loadPrintCanvas(composer, tmpl, record);
        fillPrintCanvas(composer, canvas, tmpl, record);
        return canvas;
    }
    // ASSERT_TRUE inside a void helper returns only from the helper. The test goes on, but gtest
    // still marks it as failed.
    void setGlobal(const QString &file, const QString &section, const QString &key, bool value)
    {
        ASSERT_TRUE(site.context().settings().globalFile(file).writeBool(section, key, value).ok());
    }
    // Adds a controller row that ties the staff number to a card number. With that row present,
    // the stripe and the proximity hand-over carry the card number instead of the staff number.
    void addCard(const QString &staffNo, const QString &cardNumber)
    {
        ASSERT_TRUE(
            site.controller()
                .execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                                  {cardNumber, QStringLiteral("Jane Doe"), QStringLiteral("5827"), 0, staffNo}))
                .ok());
    }
    int issueRecords()
    {
        return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidExpire where STAFFNO = ?"), {QStringLiteral("1234")}))->toInt();
    }
    // Reads IssueNo with a default of 0, so 0 means no issue number has been recorded yet.
    int lastIssueNumber()
    {
        return site.context().settings().globalFile(kIssueSettingsFile).readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0);
    }

    ComposerSite site;
};

TEST_F(CardPrintCommandTest, AsksToEncodeAndPrintsTheStripeOnYes)
{
    RecordingPrintDevice page;
    // A yes answer accepts the single "encode the stripe" question.
    site.notifier().answer = true;
    const MainPrintOutcome outcome = printMain(page);
    EXPECT_TRUE(outcome.printed.ok()) << outcome.printed.error().toStdString();
    EXPECT_EQ(site.notifier().asked, QStringList{kEncodeStripeQuestion});
    ASSERT_NE(page.findText(kStripe1234), nullptr);
    // The text positions are pinned so that a layout change in the stripe or the label shows up
    // here.
    EXPECT_EQ(page.findText(kStripe1234)->corner.toPoint(), QPoint(176, 426));
    EXPECT_EQ(page.findText(QStringLiteral("Name"))->corner.toPoint(), QPoint(313, 91));
    EXPECT_FALSE(outcome.proximityCard);
    // No issue record: the card shows the next number, which stays next.
    EXPECT_NE(page.findText(QStringLiteral("1")), nullptr);
    EXPECT_EQ(issueRecords(), 0);
    EXPECT_EQ(lastIssueNumber(), 0);
}

// The stripe line is absent in two cases: the question is answered No, or MagStripe is off. In the
// second case the question is not even asked.
TEST_F(CardPrintCommandTest, NoToTheQuestionOrNoStripeSettingLeavesTheLineOut)
{
    site.notifier().answer = false;
    RecordingPrintDevice declined;
    EXPECT_TRUE(printMain(declined).printed.ok());
    EXPECT_EQ(site.notifier().asked.size(), 1);
    EXPECT_EQ(declined.findText(kStripe1234), nullptr);
    EXPECT_EQ(declined.pagesPrinted, 1);

    setGlobal(QStringLiteral("global.ini"), QStringLiteral("Settings"), QStringLiteral("MagStripe"), false);
    site.notifier().asked.clear();
    RecordingPrintDevice notOffered;
    EXPECT_TRUE(printMain(notOffered).printed.ok());
    EXPECT_TRUE(site.notifier().asked.isEmpty());
    // The same number of texts in both prints shows that MagStripe=false only removes the
    // question. Nothing else on the card changes.
    EXPECT_EQ(notOffered.texts().size(), declined.texts().size());
    EXPECT_EQ(notOffered.findText(kStripe1234), nullptr);
}

TEST_F(CardPrintCommandTest, TheStripeCarriesTheControllerCardNumber)
{
    addCard(QStringLiteral("1234"), QStringLiteral("00077777"));
    RecordingPrintDevice page;
    EXPECT_TRUE(printMain(page).printed.ok());
    // The controller card number 00077777 replaces 1234 in the stripe text.
    EXPECT_NE(page.findText(QStringLiteral("~2,BPI75,MPC5,COEH,00077777?")), nullptr);
}

// With the prox setting on, two questions are asked in turn: whether the card printed correctly,
// and whether to write the proximity card. After the user is told to place the card on the writer,
// the outcome carries the controller card number. The stripe line is not printed.
TEST_F(CardPrintCommandTest, WithProximityWritingTheCardGoesToTheWriterNotTheStripe)
{
    setGlobal(QStringLiteral("qoridglb.ini"), QStringLiteral("prox"), QStringLiteral("prox"), true);
    addCard(QStringLiteral("1234"), QStringLiteral("00077777"));
    RecordingPrintDevice page;
    const MainPrintOutcome outcome = printMain(page);
    EXPECT_TRUE(outcome.printed.ok());
    EXPECT_EQ(site.notifier().asked, (QStringList{kCardPrintedQuestion, kWriteProximityQuestion}));
    EXPECT_EQ(site.notifier().informed, QStringList{cardwriter::kPlaceCardOnWriter});
    EXPECT_EQ(outcome.proximityCard, std::optional<QString>(QStringLiteral("00077777")));
    EXPECT_EQ(page.findText(QStringLiteral("~2,BPI75,MPC5,COEH,00077777?")), nullptr);

    // "Has the Card Printed correctly?" answered No ends the command.
    site.notifier().asked.clear();
    // Answering false makes the first question No, so the proximity question is never reached.
    site.notifier().answer = false;
    RecordingPrintDevice again;
    EXPECT_FALSE(printMain(again).proximityCard);
    EXPECT_EQ(site.notifier().asked, QStringList{kCardPrintedQuestion});
}

TEST_F(CardPrintCommandTest, APrinterThatFailsIsReportedAndNothingFollows)
{
    setGlobal(QStringLiteral("qoridglb.ini"), QStringLiteral("prox"), QStringLiteral("prox"), true);
    RecordingPrintDevice failing;
    // failOnEnd makes the device fail when the job ends. The command then abandons the job and
    // passes the device's message on.
    failing.failOnEnd = true;
    const MainPrintOutcome outcome = printMain(failing);
    EXPECT_FALSE(outcome.printed.ok());
    EXPECT_TRUE(failing.abandoned);
    EXPECT_EQ(site.notifier().informed, QStringList{QStringLiteral("The printer ran out of cards.")});
    // The prox setting is on, yet no question is asked after a failed print.
    EXPECT_TRUE(site.notifier().asked.isEmpty());
    EXPECT_FALSE(outcome.proximityCard);
}

// The unattended print takes the encoding as an argument. It ignores MagStripe=false and asks
// nothing.
TEST_F(CardPrintCommandTest, UnattendedPrintEncodesOnlyWhenAsked)
{
    setGlobal(QStringLiteral("global.ini"), QStringLiteral("Settings"), QStringLiteral("MagStripe"), false);
    CardComposer composer(site.context(), site.issues);
    RecordingPrintDevice encoded;
    EXPECT_TRUE(
        printCardUnattended(site.context(), composer, encoded, site.mainTemplate(), site.recordOf(QStringLiteral("1234")), StripeEncoding::On).ok());
    EXPECT_NE(encoded.findText(kStripe1234), nullptr);
    RecordingPrintDevice plain;
    EXPECT_TRUE(
        printCardUnattended(site.context(), composer, plain, site.mainTemplate(), site.recordOf(QStringLiteral("1234")), StripeEncoding::Off).ok());
    EXPECT_EQ(plain.findText(kStripe1234), nullptr);
    EXPECT_TRUE(site.notifier().asked.isEmpty());
}

TEST_F(CardPrintCommandTest, PrintWithIssueRecordWritesOneRecordPerPrintedCard)
{
    // Starting from 41, the printed card shows 42, tidExpire stores 42 in IISSUENO, and the
    // setting is left at 42.
    ASSERT_TRUE(site.context().settings().globalFile(kIssueSettingsFile).writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 41).ok());
    PrintCanvas canvas = composed();
    canvas.encode = StripeEncoding::On;
    RecordingPrintDevice page;
    ASSERT_TRUE(printCardWithIssueRecord(site.context(), page, canvas, fixedNow).ok());
    EXPECT_NE(page.findText(QStringLiteral("42")), nullptr);
    EXPECT_NE(page.findText(kStripe1234), nullptr);
    EXPECT_EQ(issueRecords(), 1);
    EXPECT_EQ(site.system().scalar(SqlQuery(QStringLiteral("select IISSUENO from tidExpire where STAFFNO = ?"), {QStringLiteral("1234")}))->toInt(),
              42);
    EXPECT_EQ(lastIssueNumber(), 42);
    // After printing, the lblMagInfo text on the canvas's card is hidden.
    EXPECT_FALSE(canvas.card.findText(component::lblMagInfo)->visible);

    // The next card shows the next number.
    PrintCanvas next = composed();
    RecordingPrintDevice nextPage;
    ASSERT_TRUE(printCardWithIssueRecord(site.context(), nextPage, next, fixedNow).ok());
    EXPECT_NE(nextPage.findText(QStringLiteral("43")), nullptr);
    EXPECT_EQ(issueRecords(), 2);
}

// When the print fails, neither the issue record nor the IssueNo counter is written.
TEST_F(CardPrintCommandTest, ACardThatDidNotPrintGetsNoIssueRecord)
{
    PrintCanvas canvas = composed();
    RecordingPrintDevice failing;
    failing.failOnEnd = true;
    EXPECT_FALSE(printCardWithIssueRecord(site.context(), failing, canvas, fixedNow).ok());
    EXPECT_EQ(site.notifier().informed, QStringList{QStringLiteral("The printer ran out of cards.")});
    EXPECT_EQ(issueRecords(), 0);
    EXPECT_EQ(lastIssueNumber(), 0);
}

} // namespace
