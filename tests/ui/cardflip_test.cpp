// Turning the main window's card over: "Flip" at the card view's foot, or
// the F key, shows the back of the current card-holder's card and the front
// again; without a back there is nothing to turn.

#include "app/mainwindow.h"
#include "cardholders/ui/cardview.h"
#include "design/templatebackdesign.h"
#include "design/templatebacks.h"
#include "design/templatedesign.h"
#include "design/templatestore.h"

#include "support/loggedinsite.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

const QString kMain = QStringLiteral("Main");
const QString kMainBack = QStringLiteral("Main Back");

// The login lives in a member rather than a base class. SetUp stops every test whose login to the
// SQLite demonstration site failed.
class CardFlipTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loggedIn.ok()) << loggedIn.error().toStdString(); }

    // "Main Back" with the staff number's data label, paired with "Main".
    void pairDesignedBack()
    {
        // The back's row is built from Main's row and saved before it is designed. Pairing comes
        // last so that a complete back exists when Main is paired with it. Its single data label
        // becomes LblData0.
        TemplateStore store(*loggedIn.context);
        TemplateRow row = emptyBackRow(store.templateRow(kMain).value(), kMainBack, 96);
        ASSERT_TRUE(store.save(row).ok());
        TemplateDesign back(*loggedIn.context);
        ASSERT_TRUE(back.open(kMainBack).ok());
        back.addDataLabel(QStringLiteral("Employee Number"), WithStaticLabel::No, QPoint(40, 40));
        ASSERT_TRUE(back.save().ok());
        ASSERT_TRUE(TemplateBacks(store.database()).pair(kMain, kMainBack).ok());
    }
    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(*loggedIn.context);
        window->show();
        // The window is made active and waited for, so that the F key clicks reach it.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    static QString shownText(const MainWindow &window, const char *label)
    {
        // Gives "(none)" when the shown side has no label of that name, so a label found only on
        // the front reads "(none)" on the back.
        const CardText *text = window.cardView()->card().findText(QString::fromLatin1(label));
        return text ? text->text : QStringLiteral("(none)");
    }

    LoggedInSite loggedIn{TestBackend::Sqlite, SiteContent::Demo};
};

TEST_F(CardFlipTest, FlipAndTheFKeyTurnTheCardOverAndBack)
{
    pairDesignedBack();
    auto window = openWindow();
    CardView *view = window->cardView();
    QToolButton *flip = view->flipButton();
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->objectName(), "cmdFlip");
    ASSERT_TRUE(flip->isEnabled());
    ASSERT_TRUE(flip->isVisible());
    const QString staffNumber = window->browser().currentStaffNumber();

    QTest::mouseClick(flip, Qt::LeftButton);
    EXPECT_TRUE(view->showsBack());
    // The back, filled from the same card-holder.
    EXPECT_EQ(shownText(*window, "LblData0"), staffNumber);
    // LblData2 exists only on the front.
    EXPECT_EQ(shownText(*window, "LblData2"), "(none)");

    QTest::keyClick(window.get(), Qt::Key_F);
    EXPECT_FALSE(view->showsBack());
    // The front again, showing the staff number in LblData2 among its 13 texts.
    EXPECT_EQ(shownText(*window, "LblData2"), staffNumber);
    EXPECT_EQ(view->card().texts.size(), 13u);

    // The side shown stays as the operator moves on.
    QTest::keyClick(window.get(), Qt::Key_F);
    // Moving to the next card-holder keeps the back shown, now filled with that holder's staff
    // number.
    window->navigate(1);
    EXPECT_TRUE(view->showsBack());
    EXPECT_NE(window->browser().currentStaffNumber(), staffNumber);
    EXPECT_EQ(shownText(*window, "LblData0"), window->browser().currentStaffNumber());
    EXPECT_TRUE(loggedIn.notifier.informed.isEmpty()) << loggedIn.notifier.informed.join('\n').toStdString();
}

TEST_F(CardFlipTest, WithoutABackFlipIsDisabledAndFDoesNothing)
{
    auto window = openWindow();
    CardView *view = window->cardView();
    // Main has no back paired here, so Flip is disabled and F changes nothing.
    EXPECT_FALSE(view->flipButton()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F);
    EXPECT_FALSE(view->showsBack());
    EXPECT_EQ(view->card().texts.size(), 13u);
}

TEST_F(CardFlipTest, AMissingBackIsToldOnceAndTheFrontShown)
{
    pairDesignedBack();
    // Deleted by another program, which knows nothing of backs.
    ASSERT_TRUE(
        loggedIn.connection(ConnectionId::GlobalIDHR).execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {kMainBack})).ok());
    auto window = openWindow();
    window->navigate(1);
    window->navigate(1);
    // Even after two moves, the missing back is reported exactly once, naming the back, and Flip
    // stays disabled.
    EXPECT_FALSE(window->cardView()->flipButton()->isEnabled());
    ASSERT_EQ(loggedIn.notifier.informed.size(), 1) << loggedIn.notifier.informed.join('\n').toStdString();
    EXPECT_TRUE(loggedIn.notifier.informed.front().contains(kMainBack));
}

} // namespace
