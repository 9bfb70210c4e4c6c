// The "Biometric Units" window, offscreen, over BIOUNITS and simulated
// terminals: clicks on its buttons and what reaches the log and the operator.

#include "biometrics/terminals/simulatorlink.h"
#include "biometrics/ui/biometricunitswindow.h"
#include "biometrics/ui/unitdialogs.h"
#include "fpmanagertestsupport.h"
#include "frame/settings.h"
#include "support/loggedinsite.h"
#include "terminal-sim/simulatedterminal.h"
#include "terminal-sim/terminalsimserver.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qorid {
namespace {

using namespace terminals;

// Drives the Biometric Units window offscreen against rows the fixture stores in BIOUNITS and a
// simulated terminal, checking the grid, the log box, the notifier's messages and the options that
// reach the device. Each test gets a fresh fixture: SetUp stores two terminals, openWindow creates
// and shows the window with a link factory, and selectRow and click then act through real mouse
// events in the order a user would. By default the links the window asks for work on the fixture's
// device, so a test can prepare it before the click and read its options afterwards. Two tests put
// a TerminalSimServer on a free local port to make the terminal slow.
class BiometricUnitsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A site that did not come up stops SetUp here, before the inserts, and the failure shows
        // the site's own error text.
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        // Row 0 is online ("Yes"), so Set Time and Get Unit Info can run on it.
        addTerminal(30001, QStringLiteral("Front"), QStringLiteral("Yes"), QStringLiteral("A14"));
        // Row 1 stores ONLINE as "Mast", which the grid shows as "Master" and Set Time refuses as
        // not online; its type is empty.
        addTerminal(30002, QStringLiteral("Back"), QStringLiteral("Mast"), QString());
    }
    void addTerminal(int clockId, const QString &name, const QString &online, const QString &type, const QString &port = QStringLiteral("4370"))
    {
        const Status added = site.connection(ConnectionId::GlobalProd)
                                 .execute(SqlQuery(QStringLiteral("insert into BIOUNITS (CLOCKID, ANAME, ONLINE, AIPADDRESS, APORT, ATYPE) "
                                                                  "values (?, ?, ?, ?, ?, ?)"),
                                                   {clockId, name, online, QStringLiteral("127.0.0.1"), port, type}));
        // ASSERT in a void helper returns only from the helper; the calling test goes on with the
        // failure already recorded.
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
    }
    std::unique_ptr<BiometricUnitsWindow> openWindow(TerminalLinkFactory factory = {})
    {
        // An empty factory means the default link over the fixture's device; tests pass their own
        // factory to reach a server or the settings-driven link.
        if (!factory)
            factory = [this] { return std::make_unique<sim::SimulatedTerminalLink>(device); };
        auto window = std::make_unique<BiometricUnitsWindow>(*site.context, std::move(factory));
        // Shown before use, so the visibility and enabled checks and the mouse clicks act on a
        // laid-out widget.
        window->show();
        return window;
    }
    void selectRow(BiometricUnitsWindow &window, int row)
    {
        QTableWidget *grid = window.unitGrid();
        // Clicks the centre of the row's first cell so selection goes through the view's own mouse
        // handling; the ASSERT catches a row that does not exist or was not hit.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(grid->currentRow(), row);
    }
    void click(BiometricUnitsWindow &window, const QString &objectName)
    {
        // A null button means a wrong object name; the ASSERT reports the name instead of passing
        // null to mouseClick.
        QPushButton *button = window.button(objectName);
        ASSERT_NE(button, nullptr) << objectName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // An empty log splits into one empty string, so the tests check emptiness on toPlainText
    // instead.
    QStringList logLines(const BiometricUnitsWindow &window) const { return window.logBox()->toPlainText().split(u'\n'); }
    // The first row as the register holds it.
    Terminal frontTerminal() const
    {
        // Built from the same values SetUp stores for row 0, so the expected failure text names
        // the terminal as the window's copy of that row would.
        Terminal front;
        front.clockId = 30001;
        front.name = QStringLiteral("Front");
        front.address = QStringLiteral("127.0.0.1");
        front.port = QStringLiteral("4370");
        return front;
    }

    // The site's GlobalProd connection holds BIOUNITS, and its notifier records the informed and
    // error messages the tests compare.
    test::LoggedInSite site;
    // The demo device holds the users and options the tests count on, such as four employees and
    // option 5 at 3.
    sim::SimulatedTerminal device = sim::SimulatedTerminal::demo();
};

TEST_F(BiometricUnitsWindowTest, GridListsTheRegisterAndTheOnlineCaptionFollowsTheRow)
{
    auto window = openWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmBioUnits"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Biometric Units"));
    QTableWidget *grid = window->unitGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("30001"));
    // Column 4 holds the online caption: row 1's stored "Mast" appears as "Master".
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("Master"));
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("A14"));
    // The settings page stays hidden until Set Info opens it.
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsSettings")));

    selectRow(*window, 1);
    // A Master row counts as online for the caption, so the button offers to take it offline.
    EXPECT_EQ(window->button(QStringLiteral("cmdOnline"))->text(), QStringLiteral("Set Offline"));
    click(*window, QStringLiteral("cmdOnline"));
    // Setting offline rewrites the row as "No", and the caption flips to Set Online.
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("No"));
    EXPECT_EQ(window->button(QStringLiteral("cmdOnline"))->text(), QStringLiteral("Set Online"));
}

TEST_F(BiometricUnitsWindowTest, SetTimeIsRefusedOnTheMasterAndLoggedOnAnOnlineRow)
{
    auto window = openWindow();
    selectRow(*window, 1);
    // Row 1 is Master, so the operator is told it must be online and no log line is written.
    click(*window, QStringLiteral("cmdSetTime"));
    EXPECT_EQ(site.notifier.informed, QStringList{kMustBeOnlineMessage});
    EXPECT_TRUE(window->logBox()->toPlainText().isEmpty());

    site.notifier.informed.clear();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdSetTime"));
    EXPECT_EQ(site.notifier.informed, QStringList{kTimeSetMessage});
    // On the online row the confirmation arrives and the log's first line names the terminal's
    // clock id.
    EXPECT_EQ(logLines(*window).first(), QStringLiteral("setting time for 30001"));
}

TEST_F(BiometricUnitsWindowTest, GetUnitInfoShowsTheLogWithTheUserListing)
{
    auto window = openWindow();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdGetInfo"));
    // Get Unit Info switches to the log page, where the users are listed.
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsLog")));
    const QStringList lines = logLines(*window);
    EXPECT_TRUE(lines.contains(QStringLiteral("Employee :Eva Frost Bio Id: 00123")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Employee :Gus Hale Bio Id: 123456")));
    // The line after Carl Dunn's entry must not be a card number line; ASSERT_GE keeps at(carl +
    // 1) off a missing entry.
    const qsizetype carl = lines.indexOf(QStringLiteral("Employee :Carl Dunn Bio Id: 00002"));
    ASSERT_GE(carl, 0);
    EXPECT_FALSE(lines.at(carl + 1).startsWith(QStringLiteral("Card number:")));
    // Four is the number of users on the demo device.
    EXPECT_TRUE(lines.contains(QStringLiteral("Number of Employees:4")));
}

TEST_F(BiometricUnitsWindowTest, SettingsPageWritesDefaultsAndSingleOptions)
{
    auto window = openWindow();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdSetInfo"));
    // Set Info swaps the units page for the settings page and fills the name field from the
    // selected row.
    EXPECT_TRUE(window->isPageShown(QStringLiteral("tbsSettings")));
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsUnits")));
    EXPECT_EQ(window->unitNameEdit()->text(), QStringLiteral("Front"));

    window->entry(QStringLiteral("edtLockDuration"))->setValue(6);
    // Set Defaults sends the typed lock duration as option 5 together with other defaults, such as
    // 88 for option 18, logs the update and shows the log page.
    click(*window, QStringLiteral("cmdSetDefaults"));
    EXPECT_EQ(device.option(5), 6);
    EXPECT_EQ(device.option(18), 88);
    EXPECT_TRUE(logLines(*window).contains(QStringLiteral("Updated Lock Duration: 6")));
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsLog")));

    // A single option: the 1:N threshold goes alone as option 23 and gets its own log line.
    window->entry(QStringLiteral("edtOneToMany"))->setValue(60);
    click(*window, QStringLiteral("cmdUpdateOneToMany"));
    EXPECT_EQ(device.option(23), 60);
    EXPECT_TRUE(logLines(*window).contains(QStringLiteral("1:N Threshold: 60")));

    // The previous click left the log page in front, so the test returns to the settings page
    // before pressing Finished.
    window->pages()->setCurrentWidget(window->page(QStringLiteral("tbsSettings")));
    // Finished hides the settings page and brings the units page back.
    click(*window, QStringLiteral("cmdFinished"));
    EXPECT_TRUE(window->isPageShown(QStringLiteral("tbsUnits")));
    EXPECT_FALSE(window->isPageShown(QStringLiteral("tbsSettings")));
}

TEST_F(BiometricUnitsWindowTest, DownloadFlagsTheTerminalInBioIni)
{
    auto window = openWindow();
    selectRow(*window, 1);
    // Download marks only the selected clock id for a forced update in the settings; row 0's stays
    // unmarked.
    click(*window, QStringLiteral("cmdDownload"));
    EXPECT_TRUE(isForcedUpdateRequested(site.context->settings(), 30002));
    EXPECT_FALSE(isForcedUpdateRequested(site.context->settings(), 30001));
}

TEST_F(BiometricUnitsWindowTest, ANonNumericPortIsReportedAndNothingIsLogged)
{
    // Row 2, stored before the window opens so the grid loads it.
    addTerminal(30003, QStringLiteral("Typo"), QStringLiteral("Yes"), QString(), QStringLiteral("43x"));
    auto window = openWindow();
    selectRow(*window, 2);
    click(*window, QStringLiteral("cmdGetInfo"));
    // "43x" cannot become a port number, so the error quotes it and the operation stops before
    // writing any log line.
    EXPECT_EQ(site.notifier.errors, QStringList{portConversionError(QStringLiteral("43x"))});
    EXPECT_TRUE(window->logBox()->toPlainText().isEmpty());
}

TEST_F(BiometricUnitsWindowTest, TheWindowStaysPaintedWithOnlyCancelOpenWhileASlowTerminalAnswers)
{
    // A socket server over the same device, on a free local port, answering each request 5 ms
    // late.
    sim::TerminalSimServer server(device);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    server.setReplyDelayMs(5);
    const Status moved = site.connection(ConnectionId::GlobalProd)
                             .execute(SqlQuery(QStringLiteral("update BIOUNITS set APORT = ?"), {QString::number(server.port())}));
    ASSERT_TRUE(moved.ok());
    auto window = openWindow([] { return std::make_unique<SimulatorTerminalLink>(2000); });
    selectRow(*window, 0);

    bool sawBusy = false;
    bool cancelOffered = false;
    QTimer probe;
    // Every 20 ms the probe looks at the window; the first tick that finds it busy records its
    // state and stops the probe, so the flags describe the middle of the operation, not its end.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!window->isBusy())
            return;
        // While busy both pages are disabled but the log stays enabled.
        sawBusy = !window->page(QStringLiteral("tbsUnits"))->isEnabled() && !window->page(QStringLiteral("tbsSettings"))->isEnabled()
            && window->logBox()->isEnabled();
        cancelOffered = window->cancelButton()->isEnabled();
        probe.stop();
    });
    probe.start(20);
    // The click returns only after Get Unit Info ends, so a true sawBusy shows that the probe's
    // ticks ran while the operation was in progress.
    click(*window, QStringLiteral("cmdGetInfo"));
    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(cancelOffered);
    EXPECT_TRUE(window->isVisible());
    // Afterwards the window is back: pages enabled, Cancel disabled, the end recorded as Done and
    // the listing complete.
    EXPECT_TRUE(window->page(QStringLiteral("tbsUnits"))->isEnabled());
    EXPECT_FALSE(window->cancelButton()->isEnabled());
    EXPECT_EQ(window->lastOperationEnd(), OperationEnd::Done);
    EXPECT_TRUE(logLines(*window).contains(QStringLiteral("Card number:4000777")));
}

// "Add" asks with the fingerprint units' details dialog, with the terminal's
// type and unit type besides, and its own caption on the address message.
TEST_F(BiometricUnitsWindowTest, AddAsksWithTheSharedDetailsDialogAndStoresTheTerminalOffline)
{
    auto window = openWindow();
    // The script answers each modal window in the order it appears: first the details dialog, then
    // the message box that its first OK raises.
    test::ModalScript script({
        [](QWidget *dialog) {
            auto *details = qobject_cast<UnitDetailsDialog *>(dialog);
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->objectName(), QStringLiteral("frmUnitSetup"));
            EXPECT_EQ(details->windowTitle(), QStringLiteral("Add Unit"));
            // A new unit starts on the default terminal port.
            EXPECT_EQ(details->portEdit()->text(), kDefaultTerminalPort);
            EXPECT_EQ(details->nameEdit()->maxLength(), 100);
            ASSERT_NE(details->typeBox(), nullptr);
            EXPECT_EQ(details->typeBox()->objectName(), QStringLiteral("cboType"));
            // An address with a 256 part is invalid: after the message box is answered, the dialog
            // must still be open.
            QTest::keyClicks(details->addressEdit(), QStringLiteral("10.0.0.256"));
            QTest::keyClicks(details->nameEdit(), QStringLiteral("Car Park"));
            details->typeBox()->setCurrentText(kProximityCardType);
            QTest::keyClicks(details->unitTypeEdit(), QStringLiteral("F18"));
            QTest::mouseClick(details->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            ASSERT_TRUE(details->isVisible());
            // With the address corrected, OK closes the dialog and the unit is stored.
            details->addressEdit()->setText(QStringLiteral("10.0.0.25"));
            QTest::mouseClick(details->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        },
        [](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->windowTitle(), QStringLiteral("QorID"));
            EXPECT_EQ(message->text(), QStringLiteral("Invalid IP Address"));
            QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
        },
    });
    click(*window, QStringLiteral("cmdAdd"));
    // finished() holds only if both handlers ran.
    EXPECT_TRUE(script.finished());
    QTableWidget *grid = window->unitGrid();
    ASSERT_EQ(grid->rowCount(), 3);
    // The new unit takes clock id 30003, after the two stored ids, and starts offline ("No").
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("30003"));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("10.0.0.25"));
    EXPECT_EQ(grid->item(2, 3)->text(), QStringLiteral("Car Park"));
    EXPECT_EQ(grid->item(2, 4)->text(), QStringLiteral("No"));
    EXPECT_EQ(grid->item(2, 5)->text(), kProximityCardType);
    EXPECT_EQ(grid->item(2, 6)->text(), QStringLiteral("F18"));
}

TEST_F(BiometricUnitsWindowTest, SetTimeOnAStoppedTerminalSaysSoAndShowsTheLog)
{
    // With zero requests allowed the device answers nothing, so Set Time fails when connecting.
    device.stopAfterRequests(0);
    auto window = openWindow();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdSetTime"));
    Terminal front = frontTerminal();
    // One error names the terminal, the operation and the not-connected cause, and no time-set
    // message follows.
    EXPECT_EQ(site.notifier.errors, QStringList{failureMessage(front, QStringLiteral("Set Time"), kErrorNotConnected)});
    EXPECT_TRUE(site.notifier.informed.isEmpty());
    // A failure also switches to the log page and records the end as Failed.
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsLog")));
    EXPECT_EQ(window->lastOperationEnd(), OperationEnd::Failed);
}

TEST_F(BiometricUnitsWindowTest, ATerminalStoppingDuringGetUnitInfoGivesOneMessageAndTheLog)
{
    // The device answers twelve requests and then stops, partway through the listing.
    device.stopAfterRequests(12);
    auto window = openWindow();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdGetInfo"));
    // Exactly one error message, for the lost connection; afterwards the window is no longer busy
    // and the units page is enabled again.
    EXPECT_EQ(site.notifier.errors, QStringList{failureMessage(frontTerminal(), QStringLiteral("Get Unit Info"), kErrorConnectionLost)});
    EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsLog")));
    EXPECT_FALSE(window->isBusy());
    EXPECT_TRUE(window->page(QStringLiteral("tbsUnits"))->isEnabled());
    // The listing stopped before its employee count.
    EXPECT_FALSE(logLines(*window).contains(QStringLiteral("Number of Employees:4")));
}

TEST_F(BiometricUnitsWindowTest, ALockDurationOutOfRangeIsRefusedWithAMessage)
{
    auto window = openWindow();
    selectRow(*window, 0);
    click(*window, QStringLiteral("cmdSetInfo"));
    // The lock duration must be from 1 to 10; -5 is below that range.
    window->entry(QStringLiteral("edtLockDuration"))->setValue(-5);
    // Both the single update and Set Defaults check the value before anything is sent.
    for (const QString &button : {QStringLiteral("cmdUpdateLock"), QStringLiteral("cmdSetDefaults")}) {
        site.notifier.informed.clear();
        click(*window, button);
        EXPECT_EQ(site.notifier.informed, QStringList{QStringLiteral("Lock Duration must be from 1 to 10; -5 was not sent.")});
        // The settings page stays in front so the operator can correct the value.
        EXPECT_EQ(window->pages()->currentWidget(), window->page(QStringLiteral("tbsSettings")));
    }
    // Option 5 keeps the demo device's value of 3, and nothing was logged.
    EXPECT_EQ(device.option(5), 3);
    EXPECT_TRUE(window->logBox()->toPlainText().isEmpty());
}

// A slow terminal behind the desktop program's own link, with a short reply
// deadline from the settings: each way of cancelling stops Get Unit Info
// between two requests and the window comes back.
TEST_F(BiometricUnitsWindowTest, CancelEscAndTheCloseButtonStopASlowTerminal)
{
    sim::TerminalSimServer server(device);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // 20 ms per reply makes the listing slow enough to cancel partway.
    server.setReplyDelayMs(20);
    const Status moved = site.connection(ConnectionId::GlobalProd)
                             .execute(SqlQuery(QStringLiteral("update BIOUNITS set APORT = ?"), {QString::number(server.port())}));
    ASSERT_TRUE(moved.ok());
    // Written before any window opens, so each link the factory makes reads this reply wait.
    ASSERT_TRUE(site.context->settings().qoridIni().writeInteger(kTerminalTimingsSection, kTerminalReplyWaitKey, 1000).ok());

    enum class Way {
        CancelButton,
        Escape,
        CloseButton
    };
    for (const Way way : {Way::CancelButton, Way::Escape, Way::CloseButton}) {
        // Each way gets a fresh window; the close case leaves its window hidden.
        auto window = openWindow(defaultTerminalLinkFactory(site.context->settings()));
        selectRow(*window, 0);
        QTimer canceller;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            // Waits for five line breaks in the log so the cancel lands partway through the
            // listing, not before the first request.
            if (!window->isBusy() || window->logBox()->toPlainText().count(u'\n') < 5)
                return;
            canceller.stop();
            // Cancel is enabled at the moment any of the three ways is used.
            EXPECT_TRUE(window->cancelButton()->isEnabled());
            switch (way) {
            case Way::CancelButton: QTest::mouseClick(window->cancelButton(), Qt::LeftButton); break;
            // Escape goes to the window itself; the close case calls close(), as the title-bar
            // button would.
            case Way::Escape: QTest::keyClick(window.get(), Qt::Key_Escape); break;
            case Way::CloseButton: window->close(); break;
            }
        });
        canceller.start(10);
        click(*window, QStringLiteral("cmdGetInfo"));
        // Each way ends as Cancelled, with the cancel line last in the log and the device left
        // enabled.
        EXPECT_EQ(window->lastOperationEnd(), OperationEnd::Cancelled);
        EXPECT_EQ(logLines(*window).last(), kCancelledLogLine);
        EXPECT_FALSE(window->isBusy());
        EXPECT_FALSE(window->cancelButton()->isEnabled());
        EXPECT_TRUE(device.isEnabled());
        // Only closing hides the window; the other two ways leave it shown.
        EXPECT_EQ(window->isVisible(), way != Way::CloseButton);
    }
}

} // namespace
} // namespace qorid
