// The card-holder list beside the card, used as an operator does: typing in
// the filter, clicking rows and headings, moving with the keys, on a
// demonstration site.

#include "app/mainwindow.h"
#include "cardholders/ui/cardholderlistpanel.h"
#include "cardholders/ui/cardview.h"
#include "frame/appcontext.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A fixture opens the full MainWindow on a SQLite demo site and works the card-holder list panel
// through real mouse and key events. The list arrives from the background, so each helper that
// changes it (openWindow, type, and the tests after a heading or menu change) waits through
// waitForList before anything reads the model. listed, selectedStaff and cardShows read back the
// model, the table's current row and the card view's visible texts. openWindow can be called again
// within a test to stand for the next start on the same workstation, with whatever the previous
// window kept.
class ListPanelTest : public ::testing::Test, protected LoggedInSite {
protected:
    ListPanelTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        // Every test starts with the window open and its list loaded.
        openWindow();
    }

    void openWindow()
    {
        // The old window is destroyed before the new one is built, so the two never exist at the
        // same time.
        window.reset();
        window = std::make_unique<MainWindow>(*context);
        // A fixed size keeps the rows and heading sections the tests click within the viewport.
        window->resize(1200, 800);
        window->show();
        waitForList();
    }

    CardHolderListPanel &panel() const { return *window->listPanel(); }
    QTableView &table() const { return *panel().table(); }

    // Until the panel's latest list has arrived from the background.
    void waitForList() const
    {
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms, for at most 20 s, letting events run so the background result can be
        // delivered; the assert then fails a test whose list never came.
        while (!panel().model().isLoaded() && waited.elapsed() < 20000)
            QTest::qWait(10);
        ASSERT_TRUE(panel().model().isLoaded());
    }

    void type(const QString &text) const
    {
        // Clearing first makes the keystrokes replace the filter rather than add to it.
        panel().filterEdit()->clear();
        QTest::keyClicks(panel().filterEdit(), text);
        waitForList();
    }

    QStringList listed() const
    {
        QStringList staff;
        // Reads in row order, so comparing the lists checks the order as well as the members.
        for (int row = 0; row < panel().model().rowCount(); ++row)
            staff << panel().model().staffNumberAt(row);
        return staff;
    }

    void clickRow(int row) const
    {
        // visualRect is invalid for a row outside the viewport, hence the assert before clicking
        // the cell's centre.
        const QRect cell = table().visualRect(panel().model().index(row, 2));
        ASSERT_TRUE(cell.isValid()) << "row " << row << " is not in view";
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
    }

    void clickHeading(const QString &field) const
    {
        const int column = panel().model().columnOf(field);
        ASSERT_GE(column, 0);
        QHeaderView *header = table().horizontalHeader();
        // The middle of the section in viewport coordinates, so the click lands on the right
        // heading even when the header is scrolled.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // The texts the card view shows.
    bool cardShows(const QString &text) const
    {
        for (const CardText &label : window->cardView()->card().texts) {
            // Only visible texts count, so a hidden field holding the text does not match.
            if (label.visible && label.text.contains(text))
                return true;
        }
        return false;
    }

    QString selectedStaff() const { return panel().model().staffNumberAt(table().currentIndex().row()); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ListPanelTest, TypingNarrowsTheListAndClickingARowShowsThatCardAsItWas)
{
    EXPECT_TRUE(window->listDock()->isVisible());
    // The demo's current classification holds at least 18 card-holders.
    EXPECT_GE(panel().model().rowCount(), 18);
    // Zoom and template are noted so the test can show that clicking a row changes neither.
    window->applyZoom(150);
    const QString templateShown = window->currentTemplate();

    // The words "hug mar" match only 1001, whose card shows Hughes.
    type(QStringLiteral("hug mar"));
    ASSERT_EQ(listed(), QStringList{QStringLiteral("1001")});
    clickRow(0);
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1001"));
    EXPECT_EQ(window->staffNumberEdit()->text(), QStringLiteral("1001"));
    EXPECT_TRUE(cardShows(QStringLiteral("Hughes")));
    EXPECT_EQ(window->zoom(), 150);
    EXPECT_EQ(window->currentTemplate(), templateShown);

    // Case and word order do not matter; a word inside a name is no start.
    type(QStringLiteral("MAR HUG"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("1001")});
    // "ughes" lies inside a surname but starts no word of it, so nobody is listed.
    type(QStringLiteral("ughes"));
    EXPECT_TRUE(listed().isEmpty());
    // "%" is matched as text rather than as an SQL wildcard; as a wildcard it would list everyone.
    type(QStringLiteral("%"));
    EXPECT_TRUE(listed().isEmpty());
    type(QStringLiteral("10"));
    // Every current staff number matches "10", so the list should be as long as the browser's
    // count.
    EXPECT_EQ(listed().size(), window->browser().count().value_or(-1));
}

TEST_F(ListPanelTest, TheNavigatorSearchAndTheListStayInStep)
{
    // Row 3 is the fourth card-holder; clicking it makes that person the browser's current record.
    clickRow(3);
    const QString chosen = window->browser().currentStaffNumber();
    EXPECT_EQ(chosen, panel().model().staffNumberAt(3));
    // navigate(1) steps the browser to the next record, and the table follows to row 4.
    window->navigate(1);
    EXPECT_EQ(selectedStaff(), window->browser().currentStaffNumber());
    EXPECT_EQ(table().currentIndex().row(), 4);
    // navigate(2) jumps to the last record; the selection follows there as well.
    window->navigate(2);
    EXPECT_EQ(selectedStaff(), window->browser().currentStaffNumber());

    SearchRequest search;
    search.field = QStringLiteral("Surname");
    search.value = QStringLiteral("Mensah");
    // A search by surname moves both the card and the list's selection to 1007.
    window->runSearch(search, false);
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1007"));
    EXPECT_EQ(selectedStaff(), QStringLiteral("1007"));

    // The keys move the selection and the card with it.
    table().setFocus();
    // Down from 1007 gives 1008, because the list is in staff number order.
    QTest::keyClick(&table(), Qt::Key_Down);
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1008"));
    EXPECT_TRUE(cardShows(QStringLiteral("Bianchi")));
    QTest::keyClick(&table(), Qt::Key_Up);
    EXPECT_EQ(window->browser().currentStaffNumber(), QStringLiteral("1007"));
    // PageDown moves a page at a time; only the departure from 1007 and the card following are
    // checked.
    QTest::keyClick(&table(), Qt::Key_PageDown);
    EXPECT_NE(window->browser().currentStaffNumber(), QStringLiteral("1007"));
    EXPECT_EQ(selectedStaff(), window->browser().currentStaffNumber());
    QTest::keyClick(&table(), Qt::Key_PageUp);
    EXPECT_EQ(selectedStaff(), window->browser().currentStaffNumber());
}

TEST_F(ListPanelTest, TheFKeyTurnsTheCardOverWhileTheListHasTheFocus)
{
    // The demonstration "Main" has a back; F turns it over wherever the
    // focus is in the window, the list included.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickRow(2);
    table().setFocus();
    // Flip is enabled only for a card that has a back.
    ASSERT_TRUE(window->cardView()->flipButton()->isEnabled());
    QTest::keyClick(&table(), Qt::Key_F);
    EXPECT_TRUE(window->cardView()->showsBack());
    QTest::keyClick(&table(), Qt::Key_F);
    EXPECT_FALSE(window->cardView()->showsBack());
}

TEST_F(ListPanelTest, AHeadingClickSortsAsTheSortMenuDoes)
{
    clickHeading(QStringLiteral("Surname"));
    waitForList();
    // The heading click sets the browser's sort to Surname, the same as the Sort menu item does.
    EXPECT_EQ(window->browser().sortColumn(), SortColumn::Surname);
    EXPECT_TRUE(window->menuAction(QStringLiteral("Surname"))->isChecked());
    EXPECT_FALSE(window->menuAction(QStringLiteral("Employee Number"))->isChecked());
    QStringList surnames;
    for (int row = 0; row < panel().model().rowCount(); ++row)
        surnames << panel().model().data(panel().model().index(row, panel().model().columnOf(QStringLiteral("Surname"))), Qt::DisplayRole).toString();
    QStringList sorted = surnames;
    // std::sort uses QString's operator<, which compares UTF-16 code units case-sensitively; the
    // list must already be in that order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(surnames, sorted);
    EXPECT_EQ(listed().first(), QStringLiteral("1014")); // Asante

    // The navigator follows the list's order.
    clickRow(0);
    // After row 0, navigate(1) lands on row 1 in surname order, not on the next staff number.
    window->navigate(1);
    EXPECT_EQ(window->browser().currentStaffNumber(), panel().model().staffNumberAt(1));

    // The menu changes the list's order too.
    window->menuAction(QStringLiteral("Employee Number"))->trigger();
    waitForList();
    EXPECT_EQ(listed().first(), QStringLiteral("1001"));
    // Sorting from the menu moves the header's sort indicator back to the StaffNo column.
    EXPECT_EQ(table().horizontalHeader()->sortIndicatorSection(), panel().model().columnOf(QStringLiteral("StaffNo")));
}

TEST_F(ListPanelTest, ACardHolderHiddenFromTheUserIsNeverListed)
{
    // A TSecRec row pairing the user's security code with 1001 hides that card-holder from the
    // user.
    ASSERT_TRUE(connection(ConnectionId::CentralGlobalID)
                    .execute(SqlQuery(QStringLiteral("insert into TSecRec (AUserCode, StaffNo) values (?, ?)"),
                                      {context->user().securityCode, QStringLiteral("1001")}))
                    .ok());
    // A fresh window loads its list with the new restriction in force.
    openWindow();
    EXPECT_FALSE(listed().contains(QStringLiteral("1001")));
    EXPECT_TRUE(listed().contains(QStringLiteral("1002")));
    // Neither the name nor the staff number filter brings the hidden card-holder back.
    type(QStringLiteral("hug"));
    EXPECT_TRUE(listed().isEmpty());
    type(QStringLiteral("1001"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(ListPanelTest, EveryControlIsNamedForScreenReadersAndThePanelIsKeptPerWorkstation)
{
    for (QWidget *control : {static_cast<QWidget *>(panel().filterEdit()), static_cast<QWidget *>(&table())}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        // The TabFocus bit makes the control reachable from the keyboard.
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << control->objectName().toStdString();
    }
    QAction *find = window->menuAction(QStringLiteral("&Find Card-Holder"));
    ASSERT_NE(find, nullptr);
    // QKeySequence::Find is the platform's standard find key, Ctrl+F on most platforms.
    EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));

    // Hidden from View: the next start opens without it; Ctrl+F shows it.
    window->menuAction(QStringLiteral("Card-holder &List"))->trigger();
    EXPECT_FALSE(window->listDock()->isVisible());
    openWindow();
    // The reopened window keeps the dock hidden, so the choice was stored.
    EXPECT_FALSE(window->listDock()->isVisible());
    find = window->menuAction(QStringLiteral("&Find Card-Holder"));
    // Find shows the list again, and the reopened window keeps it shown.
    find->trigger();
    EXPECT_TRUE(window->listDock()->isVisible());
    openWindow();
    EXPECT_TRUE(window->listDock()->isVisible());
}

} // namespace
