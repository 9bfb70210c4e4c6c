// What the main window's status bar tells the operator, and the card-holder
// it shows after the batch print window: clicked as an operator would.

#include "app/mainwindow.h"
#include "cardholders/ui/locatedialog.h"
#include "printing/ui/batchprintwindow.h"
#include "support/loggedinsite.h"
#include "support/modalwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test gets its own logged-in site and a fresh MainWindow built on that site's context and
// shown. The window is held by unique_ptr, so it is destroyed with the fixture.
class MainWindowStatus : public ::testing::Test, protected LoggedInSite {
protected:
    // The site uses the SQLite backend with the demo content, so the staff numbers searched below
    // depend on that data.
    MainWindowStatus() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before any window is built, and prints the site's error.
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
        window->show();
    }

    // "Search" typed into the locate dialog and confirmed with Return.
    void searchFor(const QString &staffNumber)
    {
        bool seen = false;
        // The handler is registered before the click that opens the dialog, because it has to be
        // waiting when the dialog appears. It sets seen when it runs.
        whenShown<LocateDialog>(
            [staffNumber](LocateDialog &dialog) {
                // Clearing first keeps a value left from an earlier search from having the new
                // number appended to it.
                dialog.valueEdit()->clear();
                QTest::keyClicks(dialog.valueEdit(), staffNumber);
                QTest::keyClick(dialog.valueEdit(), Qt::Key_Return);
            },
            &seen);
        QTest::mouseClick(window->sideButton(QStringLiteral("Search")), Qt::LeftButton);
        // If seen is still false, the locate dialog never appeared and the search never ran.
        ASSERT_TRUE(seen);
    }

    QString statusMessage() const { return window->statusBar()->currentMessage(); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowStatus, ASearchWithoutAMatchSaysSoAndKeepsTheCard)
{
    // Moving one card forward first shows that the failed search keeps the current card, not just
    // the first one.
    window->navigate(1);
    const QString shown = window->browser().currentStaffNumber();
    searchFor(QStringLiteral("9999"));
    EXPECT_EQ(statusMessage(), QStringLiteral("No card-holder matches"));
    EXPECT_EQ(window->browser().currentStaffNumber(), shown);
    // A failed search is reported only in the status bar; it must not raise a notifier message.
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowStatus, SearchNextAfterTheLastMatchSaysSo)
{
    searchFor(QStringLiteral("1001"));
    ASSERT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1001"));
    // A search that finds a match leaves the status bar empty.
    EXPECT_TRUE(statusMessage().isEmpty());

    QTest::mouseClick(window->sideButton(QStringLiteral("Search Next")), Qt::LeftButton);
    EXPECT_EQ(statusMessage(), QStringLiteral("No card-holder matches"));
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1001"));
}

TEST_F(MainWindowStatus, TheStatusBarNamesTheCurrentTemplate)
{
    QLabel *panel = window->statusPanel(QStringLiteral("pnlTemplate"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Template : ") + window->currentTemplate());
    EXPECT_FALSE(window->currentTemplate().isEmpty());

    const QString other = QStringLiteral("Visitors");
    // Adds a second template row to the tid table so that chooseTemplate has another name to
    // switch to.
    ASSERT_TRUE(connection(ConnectionId::GlobalIDHR)
                    .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) values (?, ?, ?)"), {other, 321, 202}))
                    .ok());
    window->chooseTemplate(other);
    EXPECT_EQ(panel->text(), QStringLiteral("Template : ") + other);
}

TEST_F(MainWindowStatus, LeavingPrintEmployeeReturnsToTheCardHolderShown)
{
    // Two steps forward, so the card expected back after the batch window is not the first card.
    window->navigate(1);
    window->navigate(1);
    const QString shown = window->browser().currentStaffNumber();
    ASSERT_FALSE(shown.isEmpty());

    bool seen = false;
    // As soon as the batch print window shows, the handler clicks its Exit button.
    whenShown<BatchPrintWindow>([](BatchPrintWindow &batch) { QTest::mouseClick(batch.button(QStringLiteral("Exit")), Qt::LeftButton); }, &seen);
    window->menuAction(QStringLiteral("&Print Group"))->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(window->browser().currentStaffNumber(), shown);
    // Both the browser and the staff number field must be back on the card that was shown before.
    EXPECT_EQ(window->staffNumberEdit()->text(), shown);
}

} // namespace
