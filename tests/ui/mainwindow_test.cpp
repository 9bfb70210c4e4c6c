// The main window's browsing, sorting, filtering and database switch on a
// demonstration site.

#include "app/mainwindow.h"
#include "design/templatestore.h"
#include "frame/appcontext.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Tests of MainWindow on a SQLite demo site. Each test gets a freshly shown window on the
// fixture's logged-in context. The tests drive the window through menu actions, navigate,
// runSearch and switchDatabase, then read back the status panels, the browser's position and
// count, the staff number box and the card-holder query text. A last test builds its own TestSite
// with the system and card-holder databases moved away, to check that the window still opens and
// stays usable.
class MainWindowBrowsing : public ::testing::Test, protected LoggedInSite {
protected:
    MainWindowBrowsing() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
        window->show();
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowBrowsing, OpensFilteredOnTheClassificationAndShowsTheCount)
{
    // The window opens filtered on the Current classification.
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlGroup"))->text(), QStringLiteral("Class : Current"));
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlDatabase"))->text(), QStringLiteral("Database :Employees"));
    const int current = window->browser().count().value();
    // The count panel shows message 586, then one space, then the browser's count.
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlMainCount"))->text(),
              context->messages().text(586) + QStringLiteral(" ") + QString::number(current));
    EXPECT_FALSE(window->staffNumberEdit()->text().isEmpty());
    // navigate(2) goes to the last record, and positions are zero-based, so the position is count
    // - 1.
    window->navigate(2);
    EXPECT_EQ(window->browser().position(), current - 1);
    EXPECT_EQ(window->staffNumberEdit()->text(), window->browser().currentStaffNumber());
}

// A long list shows its first card at once; the status bar's count follows
// from the background.
TEST_F(MainWindowBrowsing, ALongListsCountFollowsTheFirstCardInTheStatusBar)
{
    const Database &cardHolders = connection(ConnectionId::EmployeeID);
    const Status added = cardHolders.inTransaction([&]() -> Status {
        // kShortList + 100 rows go in within one transaction, enough to push the count into the
        // background. The lambda returns the status of the first insert that fails.
        for (int i = 0; i < CardHolderBrowser::kShortList + 100; ++i) {
            const SqlQuery insert(QStringLiteral("insert into master (StaffNo, Surname, Forenames) values (?, ?, ?)"),
                                  {QString::number(900000 + i), QStringLiteral("Long"), QStringLiteral("List")});
            if (Status inserted = cardHolders.execute(insert); !inserted)
                return inserted;
        }
        return Status::success();
    });
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
    const QString caption = context->messages().text(586) + QStringLiteral(" ");
    QLabel *count = window->statusPanel(QStringLiteral("pnlMainCount"));

    window->menuAction(QStringLiteral("&Show All Employees"))->trigger();
    // Right after Show All, the panel ends in an ellipsis (U+2026) until the count is known, and
    // the first card is already shown.
    EXPECT_EQ(count->text(), caption + QChar(0x2026));
    EXPECT_FALSE(window->staffNumberEdit()->text().isEmpty());
    window->navigate(1); // browsing goes on while counting
    EXPECT_EQ(window->staffNumberEdit()->text(), window->browser().currentStaffNumber());

    QElapsedTimer waited;
    waited.start();
    // Events run in 20 ms slices, for at most 30 s, until the ellipsis is replaced.
    while (count->text().endsWith(QChar(0x2026)) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::optional<int> known = window->browser().count();
    ASSERT_TRUE(known.has_value());
    // A count above kShortList shows that the long-list path was taken.
    EXPECT_GT(*known, CardHolderBrowser::kShortList);
    EXPECT_EQ(count->text(), caption + QString::number(*known));
}

TEST_F(MainWindowBrowsing, SortingTwiceKeepsOneOrderClauseAndShowAllDropsTheGroup)
{
    window->menuAction(QStringLiteral("Surname"))->trigger();
    // Triggering the sort twice must not add a second order by clause to the query.
    window->menuAction(QStringLiteral("Surname"))->trigger();
    const QString text = window->cardHolderData().cardHolderQuery().text();
    EXPECT_EQ(text.count(QStringLiteral("order by")), 1);
    EXPECT_TRUE(window->menuAction(QStringLiteral("Surname"))->isChecked());
    EXPECT_FALSE(window->menuAction(QStringLiteral("Employee Number"))->isChecked());

    // Selecting a group brings "groups" into the query. Show All must take it out again and put
    // message 569 in the group panel.
    ASSERT_TRUE(window->browser().selectGroup(QStringLiteral("Sales")).ok());
    window->menuAction(QStringLiteral("&Show All Employees"))->trigger();
    EXPECT_FALSE(window->cardHolderData().cardHolderQuery().text().contains(QStringLiteral("groups")));
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlGroup"))->text(), context->messages().text(569));
}

TEST_F(MainWindowBrowsing, SearchFindsACardHolderByStaffNumber)
{
    // Moving to the last record first means the search has to move the browser.
    window->navigate(2);
    SearchRequest request;
    // Only the value is set; with the field left as it is, the search finds 1001 by staff number.
    request.value = QStringLiteral("1001");
    window->runSearch(request, false);
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1001"));
    EXPECT_EQ(window->staffNumberEdit()->text(), QStringLiteral("1001"));
}

TEST_F(MainWindowBrowsing, TheSwitchOffersOnlyDatabasesOfTheCurrentType)
{
    auto list = openDatabaseList(site.settings());
    ASSERT_TRUE(list.ok());
    // A Visitor entry has the wrong type, so it must not be offered.
    ASSERT_TRUE(list.value()
                    ->execute(SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"),
                                       {QStringLiteral("Visitors 2026"), QStringLiteral("Visitor"), site.root()}))
                    .ok());
    // The Archive location does not exist, but it is still offered, because the list is filtered
    // by type.
    ASSERT_TRUE(list.value()
                    ->execute(SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"),
                                       {QStringLiteral("Archive"), QStringLiteral("EMPLOYEE"), site.root() + QStringLiteral("/missing")}))
                    .ok());
    // Names are offered upper-cased; the Visitor entry is left out.
    EXPECT_EQ(window->databases().switchableNames().value(), (QStringList{QStringLiteral("EMPLOYEES"), QStringLiteral("ARCHIVE")}));

    // A database that cannot be reached is reported and the window stays usable.
    window->switchDatabase(QStringLiteral("archive"));
    // The current database name is stored exactly as passed, in lower case.
    EXPECT_EQ(site.settings().currentDatabaseName(), QStringLiteral("archive"));
    EXPECT_EQ(notifier.informed.size(), 1);
    // An unreachable database gives exactly one message and an empty browser, and switching back
    // still works.
    EXPECT_EQ(window->browser().count(), 0);
    window->switchDatabase(QStringLiteral("EMPLOYEES"));
    EXPECT_GT(window->browser().count(), 0);
    EXPECT_EQ(window->statusPanel(QStringLiteral("pnlDatabase"))->text(), QStringLiteral("Database :EMPLOYEES"));
}

TEST_F(MainWindowBrowsing, CardHoldersWithoutAClassificationAreReachableFromTheClassificationMenu)
{
    const Database &cardHolders = connection(ConnectionId::EmployeeID);
    ASSERT_TRUE(cardHolders
                    .execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, Forenames, absClass) values (?, ?, ?, ?)"),
                                      {QStringLiteral("7001"), QStringLiteral("Unclassified"), QStringLiteral("Una"), QVariant()}))
                    .ok());
    // The new window builds its classification menu after the insert.
    MainWindow reopened(*context);
    reopened.show();
    QAction *noClass = nullptr;
    for (QAction *action : reopened.classificationMenu()->actions()) {
        // No menu entry may be blank; the null classification appears as "(No Class)".
        EXPECT_FALSE(action->text().isEmpty());
        if (action->text() == QLatin1String("(No Class)"))
            noClass = action;
    }
    ASSERT_NE(noClass, nullptr);
    noClass->trigger();
    EXPECT_EQ(reopened.statusPanel(QStringLiteral("pnlGroup"))->text(), QStringLiteral("Class : (No Class)"));
    // 7001 is the only card-holder without a class.
    EXPECT_EQ(reopened.browser().count(), 1);
    EXPECT_EQ(reopened.staffNumberEdit()->text(), QStringLiteral("7001"));
    EXPECT_TRUE(noClass->isChecked());
}

// A workstation that cannot write qoridglb.ini (its global system directory
// is wrong) reads firsttimerun as true at every start: the site's templates
// must survive that.
TEST_F(MainWindowBrowsing, AnUnwritableFirstRunKeyIsShownAndTheTemplatesStay)
{
    const Database &system = connection(ConnectionId::GlobalIDHR);
    // An extra template is added, to show that a first run does not reset the templates.
    ASSERT_TRUE(system.execute(SqlQuery(QStringLiteral("insert into tid (IDNAME) values (?)"), {QStringLiteral("Extra")})).ok());
    // Below a plain file: no folder can be made there.
    QFile plain(site.root() + QStringLiteral("/plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(site.settings()
                    .qoridIni()
                    .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), plain.fileName() + QStringLiteral("/global"))
                    .ok());
    // Earlier messages are cleared so only those from the restart are counted.
    notifier.informed.clear();
    MainWindow restarted(*context);
    EXPECT_EQ(notifier.informed.size(), 1) << notifier.informed.join(QLatin1Char('|')).toStdString();
    // All three templates survive, Extra included.
    EXPECT_EQ(readTemplateNames(system).value(), (QStringList{QStringLiteral("Main"), QStringLiteral("Main Back"), QStringLiteral("Extra")}));
    EXPECT_EQ(restarted.currentTemplate(), QStringLiteral("Main"));
}

} // namespace

namespace {

TEST(MainWindowWithMissingDatabases, LogsInReportsAndStaysUsable)
{
    TestSite site(TestBackend::Sqlite, true);
    ASSERT_TRUE(site.ok());
    // The system and card-holder databases are gone; the users database is there.
    ASSERT_TRUE(site.settings()
                    .qoridIni()
                    .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), site.root() + QStringLiteral("/moved"))
                    .ok());
    // The card-holder database's location is moved away as well.
    ASSERT_TRUE(site.settings()
                    .qoridIni()
                    .writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Location"), site.root() + QStringLiteral("/moved-too"))
                    .ok());
    RecordingNotifier notifier;
    const auto user = checkLogin(site.settings(), kTestAdmin, kTestPassword);
    ASSERT_TRUE(user.ok());
    // The context is built by hand with the recording notifier, because there is no fixture here.
    AppContext context(site.settings(), notifier, *user);
    // Opening the data modules fails, yet the window must still be built from the same context.
    EXPECT_FALSE(context.createDataModules().ok());
    MainWindow window(context);
    window.show();
    EXPECT_EQ(window.browser().count(), 0);
    // Navigating and Show All on an empty browser must leave the window open, with the failures
    // reported.
    window.navigate(1);
    window.menuAction(QStringLiteral("&Show All Employees"))->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(notifier.informed.isEmpty());
}

} // namespace
