// The main window's "&Write Proximity Card" and "Prox Card" on a
// demonstration site, through the card writer window to a simulated writer.

#include "app/mainwindow.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/ui/cardwriterwindow.h"
#include "cardwriter-sim/cardwritersimulator.h"
#include "cardwritertestsupport.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qorid {
namespace {

using namespace cardwriter;
using sim::CardWriterSimulator;
using test::LoggedInSite;

// What the card writer window was opened with; it is then written from.
struct WriterSeen {
    QString cardValue;
    QString siteCode;
};

// Runs on the demonstration site from a Sqlite backend, with the proximity option switched on and
// the simulator stored as the last used port.
class ProxCardMainWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    ProxCardMainWindowTest() : LoggedInSite(test::TestBackend::Sqlite, test::SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // The "prox" key in the global settings file is switched on here.
        ASSERT_TRUE(site.settings().globalFile(QStringLiteral("qoridglb.ini")).writeBool(QStringLiteral("prox"), QStringLiteral("prox"), true).ok());
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        test::writeAnswerPeriod(site.settings(), test::kQuickPeriodMs);
        // The card writer window opens on the last used port, which is set to the simulator's port
        // here.
        ASSERT_TRUE(setLastUsedPort(site.settings(), writer.portName()).ok());
        window = std::make_unique<MainWindow>(*context);
        window->show();
        SearchRequest request;
        request.value = QStringLiteral("1020");
        request.partial = false;
        // An exact search for staff number 1020 makes it the browser's current card-holder, which
        // both commands act on.
        window->runSearch(request, false);
        ASSERT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1020"));
    }

    // Runs `command`, which opens the card writer modally; once it shows,
    // its "Write Card" is pressed.
    std::optional<WriterSeen> runAndWrite(const std::function<void()> &command)
    {
        // The poll fires only while command() runs a modal loop; seen both records the window's
        // values and stops a second click.
        std::optional<WriterSeen> seen;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *writerWindow = qobject_cast<CardWriterWindow *>(QApplication::activeModalWidget());
            // Ignores ticks before the card writer window is the active modal widget, and every
            // tick after it has been handled once.
            if (!writerWindow || seen)
                return;
            seen = WriterSeen{writerWindow->cardValue(), writerWindow->edtsitecode()->text()};
            writerWindow->button(QStringLiteral("cmdWriteCard"))->click();
        });
        poll.start();
        // Returns only after the modal window has closed, so seen is empty if the window never
        // appeared.
        command();
        return seen;
    }

    CardWriterSimulator writer;
    std::unique_ptr<MainWindow> window;
};

// With the site code cleared, the command writes the card-holder number 1020 itself; the operator
// is told to place the card, then told it was written.
TEST_F(ProxCardMainWindowTest, WriteProximityCardWritesTheCardHolderNumberWhenThereIsNoCard)
{
    QAction *menu = window->menuAction(QStringLiteral("&Write Proximity Card"));
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(menu->isEnabled());
    ASSERT_TRUE(setSiteCode(site.settings(), QString()).ok());
    const auto seen = runAndWrite([&] { menu->trigger(); });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->cardValue, QStringLiteral("1020"));
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD00000003FCBSY"});
    EXPECT_EQ(notifier.informed, (QStringList{kPlaceCardOnWriter, kSuccessfullyWroteCard}));
}

// Site code "0001" is set in advance, so Prox Card asks nothing, creates card "00001020" for 1020
// and hands both values to the window.
TEST_F(ProxCardMainWindowTest, ProxCardCreatesTheCardAndWritesItWithTheSiteCode)
{
    ASSERT_TRUE(setSiteCode(site.settings(), QStringLiteral("0001")).ok());
    QPushButton *button = window->sideButton(QStringLiteral("Prox Card"));
    ASSERT_TRUE(button->isEnabled());
    const auto seen = runAndWrite([&] { button->click(); });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->cardValue, QStringLiteral("00001020"));
    EXPECT_EQ(seen->siteCode, QStringLiteral("0001"));
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD0005F5E4FCBSY"});
    // The new card's row in the controller table links it back to staff number 1020.
    const auto staff =
        context->global()
            .connection(ConnectionId::GlobalProd)
            .scalar(SqlQuery(QStringLiteral("select STAFFNO from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {QStringLiteral("00001020")}));
    ASSERT_TRUE(staff.ok());
    EXPECT_EQ(staff->toString(), QStringLiteral("1020"));
}

} // namespace
} // namespace qorid
