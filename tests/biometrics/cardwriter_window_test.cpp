// The "Card Writer" window on the offscreen platform, driving a simulated
// writer on a pseudo-terminal and reading cards from a site's controller
// database.

#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/ui/cardchoicedialog.h"
#include "biometrics/ui/cardwriterwindow.h"
#include "biometrics/ui/statuslamp.h"
#include "cardwriter-sim/cardwritersimulator.h"
#include "cardwritertestsupport.h"
#include "frame/connections.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qorid {
namespace {

using namespace cardwriter;
using sim::CardWriterSimulator;
using test::RecordingNotifier;
using test::TestSite;

// One site and one controller card are shared by the whole suite: card 00001234, held by staff
// number 12345.
class CardWriterWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The site is created before the controller connection opens, because the connection spec
        // is built from the site's settings.
        site = new TestSite(test::TestBackend::Sqlite);
        controller = new Database(connectionName(ConnectionId::GlobalProd));
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        ASSERT_TRUE(controller->open(buildConnectionSpec(ConnectionId::GlobalProd, site->settings())).ok());
        ASSERT_TRUE(
            controller
                ->execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                                   {QStringLiteral("00001234"), QStringLiteral("Ann Lee"), QStringLiteral("1111"), 0, QStringLiteral("12345")}))
                .ok());
    }
    static void TearDownTestSuite()
    {
        // The connection is deleted before the site it was opened on.
        delete controller;
        delete site;
    }

    // Each test gets a new simulator; the quick period, the last used port and site code "1" are
    // written before the window reads them in openWindow.
    void SetUp() override
    {
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        test::writeAnswerPeriod(settings(), test::kQuickPeriodMs);
        ASSERT_TRUE(setLastUsedPort(settings(), writer.portName()).ok());
        ASSERT_TRUE(setSiteCode(settings(), QStringLiteral("1")).ok());
    }

    Settings settings() const { return site->settings(); }
    // Called by each test after its own settings changes, so the window starts from them.
    void openWindow()
    {
        window = std::make_unique<CardWriterWindow>(settings(), notifier, *controller);
        window->show();
    }
    void click(const char *objectName) { window->button(QString::fromUtf8(objectName))->click(); }
    bool told(const QString &text) const { return notifier.informed.contains(text); }
    QColor lampColour(const char *objectName) const { return window->lamp(QString::fromUtf8(objectName))->colour(); }
    // The answer log as lines without their CR LF; empty lines are dropped.
    QStringList logLines() const { return window->answerLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    static TestSite *site;
    static Database *controller;
    CardWriterSimulator writer;
    RecordingNotifier notifier;
    std::unique_ptr<CardWriterWindow> window;
};

TestSite *CardWriterWindowTest::site = nullptr;
Database *CardWriterWindowTest::controller = nullptr;

// Without the port panel the window is 69 pixels high, is opened on the last used port and shows
// the stored site code.
TEST_F(CardWriterWindowTest, OpensCompactOnTheLastUsedPortWithTheSiteCode)
{
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Card Writer"));
    EXPECT_EQ(window->height(), 69);
    EXPECT_GE(window->width(), 528);
    EXPECT_FALSE(window->portPanelShown());
    EXPECT_EQ(window->portList()->currentText(), writer.portName());
    EXPECT_TRUE(window->link().isOpen());
    EXPECT_EQ(window->edtsitecode()->text(), QStringLiteral("1"));
    // Each compact-row caption must be visible and at least as wide as its size hint, so none is
    // cut off.
    for (const char *caption : {"Write Card", "Write Wiegand Card", "Read Card", "Show Port Infomation", "Exit"}) {
        const auto buttons = window->findChildren<QPushButton *>();
        // Shown whole: the compact row is as wide as its captions need.
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](QPushButton *b) {
            return b->text() == QString::fromUtf8(caption) && b->isVisible() && b->width() >= b->sizeHint().width();
        })) << caption;
    }
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST_F(CardWriterWindowTest, WriteCardSendsTheCardOfTheStaffNumberAndClosesWithOk)
{
    openWindow();
    // The stored port is changed after opening, so the final check shows the window saving the
    // port it actually used.
    ASSERT_TRUE(setLastUsedPort(settings(), QStringLiteral("/dev/ttyS0")).ok());
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    // Value 12345 is looked up as a staff number and sends the command for its card 00001234, the
    // link test's kCommand.
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD0005F5E5D2BSY"});
    EXPECT_EQ(notifier.informed, QStringList{kSuccessfullyWroteCard});
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->link().isOpen());
    EXPECT_EQ(lastUsedPort(settings()), writer.portName());
}

// As a Wiegand card, 1234 is the identifier with site code "1", and the card part of the command
// is 00000104D2.
TEST_F(CardWriterWindowTest, WriteWiegandCardUsesTheValueAsIdentifier)
{
    openWindow();
    window->setCardValue(QStringLiteral("1234"));
    click("cmdWriteWiegandCard");
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD00000104D2BSY"});
}

// Site code 256, identifier 65536 and a non-numeric site code are each refused with a message, and
// nothing reaches the writer.
TEST_F(CardWriterWindowTest, OutOfRangeValuesAreRefusedAndNothingIsSent)
{
    openWindow();
    window->setCardValue(QStringLiteral("1234"));
    window->edtsitecode()->setText(QStringLiteral("256"));
    click("cmdWriteWiegandCard");
    window->edtsitecode()->setText(QStringLiteral("1"));
    window->setCardValue(QStringLiteral("65536"));
    click("cmdWriteWiegandCard");
    window->edtsitecode()->setText(QStringLiteral("x1"));
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    // Leaves time for any stray bytes to reach the simulator before the check that it received
    // none.
    QTest::qWait(50);
    ASSERT_EQ(notifier.informed.size(), 3);
    EXPECT_EQ(notifier.informed.at(0), kSiteCodeOutOfRange);
    EXPECT_EQ(notifier.informed.at(1), kIdNumberOutOfRange);
    EXPECT_TRUE(notifier.informed.at(2).contains(QStringLiteral("is not a valid integer value")));
    EXPECT_TRUE(writer.receivedBytes().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// The card is looked up in the controller table, so the operator sees its holder, 12345; the log
// shows the raw line, the card number 100001234 and its two Wiegand fields.
TEST_F(CardWriterWindowTest, ReadCardShowsWhoseCardItIs)
{
    writer.setCard("0005F5E5D2");
    openWindow();
    click("cmdReadCard");
    ASSERT_TRUE(test::waitUntil([&] { return !notifier.informed.isEmpty(); }));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Employee Number : 12345")});
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("0005F5E5D2"), QStringLiteral("100001234"), QStringLiteral("Wiegand Employee Number : 58834"),
                           QStringLiteral("Wiegand Site code : 245")}));
    EXPECT_TRUE(window->isVisible());

    // A card nobody holds shows its own number.
    notifier.informed.clear();
    writer.setCard("00000104D2");
    click("cmdReadCard");
    ASSERT_TRUE(test::waitUntil([&] { return !notifier.informed.isEmpty(); }));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Employee Number : 00066770")});
}

// "NO CARD" is quoted in the message; the window stays open and idle.
TEST_F(CardWriterWindowTest, AReadAnswerThatIsNotACardNumberIsExplained)
{
    writer.behaviour().readAnswer = CardWriterSimulator::kNoCardAnswer;
    openWindow();
    click("cmdReadCard");
    ASSERT_TRUE(test::waitUntil([&] { return !notifier.informed.isEmpty(); }));
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(QStringLiteral("\"NO CARD\" is not a card number"))) << notifier.informed.front().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isBusy());
}

TEST_F(CardWriterWindowTest, ASilentWriterEndsWithUnableToWriteCardWhileTheWindowStaysResponsive)
{
    // A two-second period keeps the write pending long enough to probe the window while it waits.
    test::writeAnswerPeriod(settings(), 2000);
    writer.behaviour().silent = true;
    openWindow();
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    ASSERT_TRUE(window->isBusy());
    EXPECT_TRUE(window->closesAfterWrite());

    // While the writer is awaited, events are handled: a timer fires, and a
    // second write, a read and Exit are refused.
    bool timerFired = false;
    // The timer firing shows that the event loop keeps running while the write is pending.
    QTimer::singleShot(50, [&] { timerFired = true; });
    ASSERT_TRUE(test::waitUntil([&] { return timerFired; }, 1000));
    EXPECT_TRUE(window->isBusy());
    EXPECT_FALSE(window->button(QStringLiteral("cmdWriteCard"))->isEnabled());
    // Write, read, Exit and close are all ignored while busy: the window stays open and only one
    // command was sent.
    window->writeCard();
    window->readCard();
    window->exitWindow();
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD0005F5E5D2BSY"});

    ASSERT_TRUE(test::waitUntil([&] { return told(kUnableToWriteCard); }));
    EXPECT_EQ(notifier.informed, QStringList{kUnableToWriteCard});
    // After the time-out the window no longer closes after the write.
    EXPECT_FALSE(window->closesAfterWrite());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->button(QStringLiteral("cmdWriteCard"))->isEnabled());
}

TEST_F(CardWriterWindowTest, AWriterAnsweringAfterThePeriodIsReportedAsHavingWrittenTheCard)
{
    // The answer arrives after the period, so the operator first sees the failure and then the
    // success, and the window stays open.
    writer.behaviour().answerDelayMs = test::kQuickPeriodMs + 600;
    openWindow();
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    ASSERT_TRUE(test::waitUntil([&] { return told(kUnableToWriteCard); }));
    ASSERT_TRUE(test::waitUntil([&] { return told(kSuccessfullyWroteCard); }));
    EXPECT_EQ(notifier.informed, (QStringList{kUnableToWriteCard, kSuccessfullyWroteCard}));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("OK")});
    // The time-out has already kept the window open for the operator.
    EXPECT_TRUE(window->isVisible());

    // A line after that answers no write.
    writer.announce("READY");
    ASSERT_TRUE(test::waitUntil([&] { return logLines().size() == 2; }));
    EXPECT_EQ(notifier.informed.size(), 2);
}

// A garbage answer is still an answer, so the window reports success and closes.
TEST_F(CardWriterWindowTest, AGarbageAnswerCountsAsWritten)
{
    writer.behaviour().garbage = true;
    openWindow();
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(notifier.informed, QStringList{kSuccessfullyWroteCard});
}

// Closing the simulator mid-write shows the port's error and then the write failure, turns the
// error lamp red and frees the port list.
TEST_F(CardWriterWindowTest, APortThatDisappearsMidWriteIsReportedAndTheWindowStaysUsable)
{
    writer.behaviour().silent = true;
    openWindow();
    click("cmdShowPort");
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    ASSERT_TRUE(test::waitUntil([&] { return !writer.receivedBytes().isEmpty(); }));
    writer.close();
    ASSERT_TRUE(test::waitUntil([&] { return told(kUnableToWriteCard); }));
    ASSERT_EQ(notifier.informed.size(), 2);
    EXPECT_FALSE(notifier.informed.front().isEmpty()); // the port's own error text
    EXPECT_EQ(notifier.informed.back(), kUnableToWriteCard);
    ASSERT_TRUE(test::waitUntil([&] { return !window->link().isOpen(); }));
    EXPECT_EQ(lampColour("lmpError"), StatusLamp::red());
    EXPECT_EQ(lampColour("lmpPortOpen"), StatusLamp::off());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->portList()->isEnabled());

    // Another writer on another port: opened from the panel, written from it.
    CardWriterSimulator replacement;
    ASSERT_TRUE(replacement.open());
    window->portList()->setCurrentText(replacement.portName());
    click("cmdOpenPort");
    EXPECT_EQ(lampColour("lmpError"), StatusLamp::off());
    notifier.informed.clear();
    window->numberEdit()->setText(QStringLiteral("1234"));
    click("cmdPanelWriteCard");
    ASSERT_TRUE(test::waitUntil([&] { return told(kSuccessfullyWroteCard); }));
    EXPECT_EQ(replacement.commands(), QList<QByteArray>{"BD0005F5E5D2BSY"});
    EXPECT_TRUE(window->isVisible()); // the panel's writes leave the window open
}

// With the port closed and a path that cannot be opened, the error quotes the path and Write Card
// fails at once without sending.
TEST_F(CardWriterWindowTest, APortThatCannotBeOpenedIsReportedThenWritesAreUnable)
{
    openWindow();
    click("cmdShowPort");
    click("cmdClosePort");
    const QString missing = site->root() + QStringLiteral("/ttyUSB7");
    window->portList()->setCurrentText(missing);
    click("cmdOpenPort");
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(missing));
    EXPECT_EQ(lampColour("lmpError"), StatusLamp::red());
    window->setCardValue(QStringLiteral("12345"));
    click("cmdWriteCard");
    EXPECT_EQ(notifier.informed.back(), kUnableToWriteCard);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isBusy());
    EXPECT_TRUE(writer.receivedBytes().isEmpty());
}

TEST_F(CardWriterWindowTest, ThePortPanelShowsLampsSendsTextAndWritesTypedNumbers)
{
    openWindow();
    click("cmdShowPort");
    EXPECT_TRUE(window->portPanelShown());
    // The port panel makes the window 458 pixels high; the port list is locked while a port is
    // open.
    EXPECT_EQ(window->height(), 458);
    EXPECT_EQ(lampColour("lmpPortOpen"), StatusLamp::yellow());
    EXPECT_EQ(lampColour("lmpError"), StatusLamp::off());
    EXPECT_FALSE(window->portList()->isEnabled());

    click("cmdClosePort");
    EXPECT_EQ(lampColour("lmpPortOpen"), StatusLamp::off());
    EXPECT_TRUE(window->portList()->isEnabled());
    click("cmdOpenPort");
    EXPECT_EQ(lampColour("lmpPortOpen"), StatusLamp::yellow());

    // Free text is sent as it is and expects no answer; the Wiegand write's "OK" is the only
    // logged line.
    window->sendTextEdit()->setText(QStringLiteral("hello"));
    click("cmdSend");
    window->numberEdit()->setText(QStringLiteral("1234"));
    click("cmdPanelWriteWiegand");
    ASSERT_TRUE(test::waitUntil([&] { return told(kSuccessfullyWroteCard); }));
    EXPECT_EQ(writer.commands(), (QList<QByteArray>{"hello", "BD00000104D2BSY"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("OK")});
}

// An unsolicited line is logged and toggles the writer picture, but no message is shown.
TEST_F(CardWriterWindowTest, ALineNobodyAwaitedIsLoggedWithoutASuccessMessage)
{
    openWindow();
    const bool pictureBefore = window->writerPictureShown();
    writer.announce("READY");
    ASSERT_TRUE(test::waitUntil([&] { return !logLines().isEmpty(); }));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("READY")});
    EXPECT_NE(window->writerPictureShown(), pictureBefore);
    EXPECT_TRUE(notifier.informed.isEmpty());
}

// Exit closes the port and accepts the window.
TEST_F(CardWriterWindowTest, ExitClosesThePortAndTheWindowWithOk)
{
    openWindow();
    click("cmdExit");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->link().isOpen());
}

// The first card listed is preselected; the dialog keeps the given order.
TEST(SelectCardDialog, ListsTheCardsInTheirOrderAndAnswersTheChosenOne)
{
    const QStringList cards{QStringLiteral("00100888"), QStringLiteral("00000888")};
    CardChoiceDialog dialog(cards);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Multiple ID number found"));
    EXPECT_EQ(dialog.listedCardNumbers(), cards);
    EXPECT_EQ(dialog.selectedCardNumber(), QStringLiteral("00100888"));
    dialog.selectCardNumber(QStringLiteral("00000888"));
    EXPECT_EQ(dialog.selectedCardNumber(), QStringLiteral("00000888"));

    // Shown modally: OK answers the selection, Cancel nothing.
    for (const bool accept : {true, false}) {
        // The zero-delay timer runs once choose's modal loop has started, and then closes the
        // dialog with OK or Cancel.
        QTimer::singleShot(0, [accept] {
            auto *shown = qobject_cast<CardChoiceDialog *>(QApplication::activeModalWidget());
            if (shown)
                accept ? shown->accept() : shown->reject();
        });
        const auto chosen = CardChoiceDialog::choose(nullptr, cards);
        EXPECT_EQ(chosen, accept ? std::optional<QString>(cards.front()) : std::nullopt);
    }
}

} // namespace
} // namespace qorid
