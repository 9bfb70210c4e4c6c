// The main window's access entries on a demonstration site: "Access
// Security" opens "Restricted Users", the side button "Access" the access
// console, whose leaving compiles the controllers' tables and whose Exit
// ends the program.

#include "access/ui/accessconsolewindow.h"
#include "access/ui/restrictedusersdialog.h"
#include "app/mainwindow.h"
#include "frame/appcontext.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class AccessEntries : public ::testing::Test, protected LoggedInSite {
protected:
    AccessEntries() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // The fixture logs into a demonstration site on SQLite through LoggedInSite, and SetUp
        // builds the main window over that login's context. Because the ASSERT sits in SetUp, a
        // failed login ends each test before any window is made.
        window = std::make_unique<MainWindow>(*context);
        window->show();
    }

    // Calls `look` on the first modal window of type T shown while `open`
    // runs, then closes it with its button `closeButton`.
    template <typename T>
    bool whileShown(const std::function<void()> &open, const char *closeButton, const std::function<void(T *)> &look)
    {
        bool seen = false;
        // open() does not return until the modal window closes, so this timer fires inside that
        // window's own event loop. Every 10 ms it checks which modal widget is active, and `seen`
        // keeps `look` to a single run even though the timer keeps firing until whileShown
        // returns.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *shown = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!shown || seen)
                return;
            seen = true;
            look(shown);
            // Clicking the named button closes the modal window, which ends its event loop and
            // lets open() and then whileShown return.
            QTest::mouseClick(shown->template findChild<QPushButton *>(QString::fromLatin1(closeButton)), Qt::LeftButton);
        });
        poll.start();
        open();
        // False when no modal window of type T appeared while open() ran.
        return seen;
    }

    // Counts the rows of CLKEMP on the GlobalProd connection. A count that rises from zero is the
    // sign that the console compiled the controllers' tables.
    qint64 compiledRows() const
    {
        return connection(ConnectionId::GlobalProd).scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP"))).value().toLongLong();
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(AccessEntries, AccessSecurityOpensTheRestrictedUsers)
{
    QAction *entry = window->menuAction(QStringLiteral("Access Security"));
    ASSERT_TRUE(entry->isVisible());
    ASSERT_TRUE(entry->isEnabled());
    const bool shown = whileShown<RestrictedUsersDialog>([&] { entry->trigger(); }, "cmdCancel",
                                                         [](RestrictedUsersDialog *dialog) {
                                                             EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Restricted Users"));
                                                             EXPECT_GT(dialog->grid()->columnCount(), 2);
                                                         });
    EXPECT_TRUE(shown);
}

TEST_F(AccessEntries, TheAccessButtonOpensTheConsoleWhichCompilesWhenLeftForTheMainWindow)
{
    QPushButton *access = window->sideButton(QStringLiteral("Access"));
    ASSERT_TRUE(access->isEnabled());
    // Starting from zero means any rows counted afterwards can only come from leaving the console.
    ASSERT_EQ(compiledRows(), 0);
    const bool shown = whileShown<AccessConsoleWindow>([&] { QTest::mouseClick(access, Qt::LeftButton); }, "cmdQorID",
                                                       [](AccessConsoleWindow *console) {
                                                           EXPECT_EQ(console->windowTitle(), QStringLiteral("Access Control"));
                                                           EXPECT_NE(console->node(QStringLiteral("Standard Units/Main Entrance Side A")), nullptr);
                                                       });
    EXPECT_TRUE(shown);
    // Leaving through cmdQorID compiles the tables and returns to the main window, which stays
    // shown.
    EXPECT_GT(compiledRows(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccessEntries, ExitInTheConsoleEndsTheProgramWithoutTheExitQuestion)
{
    QPushButton *access = window->sideButton(QStringLiteral("Access"));
    const bool shown = whileShown<AccessConsoleWindow>([&] { QTest::mouseClick(access, Qt::LeftButton); }, "cmdExit", [](AccessConsoleWindow *) {});
    EXPECT_TRUE(shown);
    // Exit hides the main window, and with no recorded question the program ended without asking
    // to exit.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(notifier.asked.isEmpty()) << notifier.asked.join(QLatin1Char('\n')).toStdString();
}

} // namespace
