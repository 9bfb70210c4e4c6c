// The card view in the main window: the current card-holder's card, the
// zoom, the template selection, and the current template at start and exit.

#include "app/mainwindow.h"
#include "cardholders/ui/cardview.h"
#include "design/templatestore.h"
#include "design/ui/namechoicedialog.h"

#include "design/designtestsupport.h"
#include "design/fakechartserver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test logs in afresh to a demonstration site on SQLite and opens its own main window. The
// helpers below read the card that the window's card view holds, the global database's templates
// and the navigator's toolbar buttons.
class CardViewTest : public ::testing::Test {
protected:
    // A failed login stops the test here, printing the site's error, before any window is built on
    // its context.
    void SetUp() override { ASSERT_TRUE(loggedIn.ok()) << loggedIn.error().toStdString(); }
    std::unique_ptr<MainWindow> openWindow()
    {
        // The window is shown, not only built, so that layout, visibility checks, grabbing and
        // clicks in the tests act on real widget geometry.
        auto window = std::make_unique<MainWindow>(*context);
        window->show();
        return window;
    }
    // Templates live in the GlobalIDHR database, and the tests write tid and tidlabels rows
    // through this connection before they open a window.
    const Database &system() { return context->global().connection(ConnectionId::GlobalIDHR); }
    // value() unwraps the store's result; the first-run tests compare this list of names in order.
    QStringList templateNames() { return TemplateStore(*context).templateNames().value(); }
    // Returns null when the card model the view currently holds has no text of that name.
    static const CardText *text(const MainWindow &window, const char *name) { return window.cardView()->card().findText(QString::fromLatin1(name)); }
    // The navigator's button of the move named `name` ("navNext", "navPrior" ...).
    static QWidget *navigatorButton(const MainWindow &window, const char *name)
    {
        // The move is found first by the action's object name, then by the widget a toolbar made
        // for that action. The result is null if the action is missing or sits on no toolbar, and
        // the tests assert against null before clicking.
        auto *action = window.findChild<QAction *>(QString::fromLatin1(name));
        if (!action)
            return nullptr;
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            if (QWidget *button = bar->widgetForAction(action))
                return button;
        }
        return nullptr;
    }

    // This member is declared first because members are set up in declaration order, and the three
    // references below bind to parts of this object.
    LoggedInSite loggedIn{TestBackend::Sqlite, SiteContent::Demo};
    TestSite &site = loggedIn.site;
    RecordingNotifier &notifier = loggedIn.notifier;
    std::unique_ptr<AppContext> &context = loggedIn.context;
};

TEST_F(CardViewTest, ShowsTheCurrentCardHoldersCardAndFollowsTheList)
{
    auto window = openWindow();
    // At 100 % the card keeps its design size of 321 x 202, and the view adds 8 to the width and
    // 27 to the height around it.
    EXPECT_EQ(window->currentTemplate(), "Main");
    const CardModel &card = window->cardView()->card();
    EXPECT_EQ(card.background.geometry.size(), QSize(321, 202));
    EXPECT_EQ(window->cardView()->size(), QSize(329, 229));
    ASSERT_NE(text(*window, "LblData2"), nullptr);
    // LblData2 carries the staff number of the browser's current record, so comparing the two
    // shows that the card follows the list.
    EXPECT_EQ(text(*window, "LblData2")->text, window->browser().currentStaffNumber());
    EXPECT_FALSE(card.photo.picture.isNull());
    // Opening the demonstration site's Main template tells the operator nothing; the join prints
    // any message that was told.
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join('\n').toStdString();

    // Moving two records rebuilds the card, and the rebuilt card must show the new current staff
    // number.
    window->navigate(2);
    EXPECT_EQ(text(*window, "LblData2")->text, window->browser().currentStaffNumber());
    // One set of labels, however often the view is rebuilt.
    EXPECT_EQ(window->cardView()->card().texts.size(), 13u);
}

TEST_F(CardViewTest, ZoomScalesTheCardAndTheViewFromTheCurrentZoom)
{
    auto window = openWindow();
    window->applyZoom(150);
    // 150 % of 321 x 202 is 481.5 x 303, which is drawn as 482 x 303. The view keeps its margin of
    // 8 by 27, which gives 490 x 330.
    EXPECT_EQ(window->zoom(), 150);
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(482, 303));
    EXPECT_EQ(window->cardView()->size(), QSize(490, 330));

    // From 150 % to 200 % the card is drawn at twice its design, not at
    // twice 150 %, and from the design (321 x 2), not from 482 x 4 / 3.
    window->applyZoom(200);
    // At 200 % the card is 642 x 404 and the view is 650 x 431, with the same margin again.
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(642, 404));
    EXPECT_EQ(window->cardView()->size(), QSize(650, 431));
    // A rebuild loads the card afresh and applies 200 % once.
    window->navigate(1);
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(642, 404));
    // The label's font size is checked after the rebuild as well, so a label scaled twice would
    // show up here.
    EXPECT_EQ(text(*window, "LblData2")->font.pointSize, 16);
}

TEST_F(CardViewTest, AZoomedCardStaysInPlaceFromRecordToRecord)
{
    auto window = openWindow();
    window->applyZoom(150);
    // Clicking the toolbar buttons moves through records as an operator does, through the actions
    // rather than through navigate().
    QWidget *next = navigatorButton(*window, "navNext");
    QWidget *prior = navigatorButton(*window, "navPrior");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prior, nullptr);
    // The first move is made before the origin is taken, so every later card is compared with a
    // rebuilt card and not with the card the window opened with.
    QTest::mouseClick(next, Qt::LeftButton);
    const CardView &view = *window->cardView();
    const QPoint firstOrigin = view.card().origin;
    // At 150 % the card sits 4 pixels in from the view's top left corner.
    EXPECT_EQ(firstOrigin.x(), 4);
    EXPECT_EQ(firstOrigin.y(), 4);
    EXPECT_EQ(view.size(), QSize(490, 330));

    for (int move = 1; move < 20; ++move) {
        // Odd moves go back and even moves go forward, so the view swaps between two records 19
        // times at the same zoom.
        QTest::mouseClick(move % 2 ? prior : next, Qt::LeftButton);
        EXPECT_EQ(view.card().origin.x(), firstOrigin.x()) << "move " << move;
        EXPECT_EQ(view.card().origin.y(), firstOrigin.y()) << "move " << move;
        // However often the card is rebuilt, the background keeps the 482 x 303 size of 150 % and
        // stays at the card's own top left.
        EXPECT_EQ(view.card().background.geometry, QRect(0, 0, 482, 303)) << "move " << move;
        // The whole card fits in the view.
        EXPECT_LE(view.card().origin.x() + view.card().outlineSize.width(), view.width()) << "move " << move;
    }
    // The view's size is also unchanged after all the moves.
    EXPECT_EQ(view.size(), QSize(490, 330));
}

TEST_F(CardViewTest, TemplateProblemsAreToldOncePerTemplateNotOnEveryMove)
{
    // A font that is not installed, a colour that cannot be read and a
    // background that is no picture.
    ASSERT_TRUE(
        system()
            .execute(SqlQuery(QStringLiteral("insert into tidlabels (IDNAME, IKEY, ACOMNAME, ACAPTION, ITOP, ILEFT, ATRANSPARENT, "
                                             "AFONTCOLOUR, ATYPE, AFONTTYPE, IFONTSIZE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("Main"), 990001, QStringLiteral("Label90"), QStringLiteral("Odd"), 60, 10, QStringLiteral("True"),
                               QStringLiteral("clNoSuchColour"), QStringLiteral("LABEL"), QStringLiteral("Nonexistent Grotesque"), 9}))
            .ok());
    ASSERT_TRUE(system()
                    .execute(SqlQuery(QStringLiteral("update tid set GBACKIMAGE = ? where IDNAME = ?"),
                                      {QByteArray("this is not a picture"), QStringLiteral("Main")}))
                    .ok());
    // Visitors is a second template without labels or a picture, so switching to it and back
    // reloads Main without adding messages of its own.
    ASSERT_TRUE(
        system()
            .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) values (?, ?, ?)"), {QStringLiteral("Visitors"), 300, 180}))
            .ok());
    // These are the expected messages in the order they are told: the font, then the colour, then
    // the background picture.
    const QStringList problems{QStringLiteral("The font \"Nonexistent Grotesque\" is not installed on this computer"),
                               QStringLiteral("'clNoSuchColour' is not a valid colour"),
                               QStringLiteral("The background picture of the template Main is not a picture")};
    // All told messages are joined into one string, so both their number and their order are
    // compared at once.
    const auto told = [this] { return notifier.informed.join(QLatin1Char('\n')).toStdString(); };
    const std::string once = problems.join(QLatin1Char('\n')).toStdString();
    // The same three messages, told a second time after the first three.
    const std::string twice = (problems + problems).join(QLatin1Char('\n')).toStdString();
    auto window = openWindow();
    // Opening the window loads Main and tells each of its problems once.
    EXPECT_EQ(told(), once);

    QWidget *next = navigatorButton(*window, "navNext");
    ASSERT_NE(next, nullptr);
    // Four moves rebuild the card from the template already loaded and add no messages.
    for (int move = 0; move < 4; ++move)
        QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(told(), once);

    // Choosing the template again loads it anew, and tells again.
    window->chooseTemplate(QStringLiteral("Visitors"));
    window->chooseTemplate(QStringLiteral("Main"));
    EXPECT_EQ(told(), twice);
    // A move after the reload still adds nothing, because the problems are told when a template is
    // loaded, not when the card is rebuilt.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(told(), twice);
}

TEST_F(CardViewTest, ARecordMoveWhileTheChartServiceIsAskedIsNotTakenAndTheCardMatchesTheRecord)
{
    // A local chart service answers every request with a PNG and holds each answer back 300 ms, so
    // that a click can land while the window waits.
    FakeChartServer chart([](const QByteArray &) { return FakeChartServer::okAnswer(FakeChartServer::chartPng()); });
    ASSERT_TRUE(chart.listening());
    chart.setDelay(300);
    // The workstation's ini points the QRChart host at this server.
    ASSERT_TRUE(site.settings().qoridIni().writeString(QStringLiteral("QRChart"), QStringLiteral("Host"), chart.host()).ok());
    // The Main template gets a visible code that takes its value from the Employee Number field,
    // 80 by 80 at (10, 10).
    ASSERT_TRUE(system()
                    .execute(SqlQuery(
                        QStringLiteral("update tid set LBARVIS = ?, ABARTYPE = ?, ABARFIELD = ?, IBARWIDTH = ?, IBARHEIGHT = ?, "
                                       "IBARLEFT = ?, IBARTOP = ? where IDNAME = ?"),
                        {QStringLiteral("True"), QStringLiteral("-1"), QStringLiteral("Employee Number"), 80, 80, 10, 10, QStringLiteral("Main")}))
                    .ok());
    auto window = openWindow();
    QWidget *next = navigatorButton(*window, "navNext");
    ASSERT_NE(next, nullptr);

    // While the card of the next record waits for its code, the operator
    // presses ">" again.
    bool pressedDuringWait = false;
    bool enabledDuringWait = true;
    Qt::CursorShape cursorDuringWait = Qt::ArrowCursor;
    // This runs on each request the server receives. Only the first request schedules a click, so
    // if the click's own load asks the server again it does not chain further clicks.
    chart.onRequest([&](const QByteArray &) {
        if (pressedDuringWait)
            return;
        pressedDuringWait = true;
        // 50 ms after the request, well inside the 300 ms delay, the button's state and the
        // override cursor are recorded and the button is clicked. Passing `next` as the context
        // drops the timer if the button is destroyed first.
        QTimer::singleShot(50, next, [&] {
            enabledDuringWait = next->isEnabled();
            if (const QCursor *cursor = QApplication::overrideCursor())
                cursorDuringWait = cursor->shape();
            QTest::mouseClick(next, Qt::LeftButton);
        });
    });
    // This click starts the load that sends the first request.
    QTest::mouseClick(next, Qt::LeftButton);
    // Waits up to 5 s until the scheduled click has been armed and the window is enabled again
    // after the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressedDuringWait && window->isEnabled(); }, 5000));
    QTest::qWait(400); // anything still under way ends

    // The window was disabled while it waited, so the second click was not taken. It showed the
    // wait cursor during the wait and no override cursor remains afterwards.
    EXPECT_FALSE(enabledDuringWait);
    EXPECT_EQ(cursorDuringWait, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The card shows the current record, its labels and its code alike.
    const std::string current = window->browser().currentStaffNumber().toStdString();
    ASSERT_NE(text(*window, "LblData2"), nullptr);
    EXPECT_EQ(text(*window, "LblData2")->text.toStdString(), current);
    const CardModel &card = window->cardView()->card();
    ASSERT_TRUE(card.codes.qr.has_value()) << notifier.informed.join('\n').toStdString();
    EXPECT_EQ(card.codes.qr->value.toStdString(), current);
}

TEST_F(CardViewTest, TheZoomDialogueOffersTheZoomsWithTheCurrentOneChosen)
{
    auto window = openWindow();
    // The menu entry is looked up by its caption, ampersand included.
    QAction *zoom = window->menuAction(QStringLiteral("&Zoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isEnabled());
    // The step runs when the dialogue opens modally inside trigger(). It checks the offered zooms
    // and the preselected current one, then accepts 150 %.
    ModalScript script({[](QWidget *modal) {
        auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->lblPlease()->text(), "Please select a zoom");
        QStringList entries;
        for (int i = 0; i < dialog->cboName()->count(); ++i)
            entries << dialog->cboName()->itemText(i);
        EXPECT_EQ(entries, (QStringList{"100%", "110%", "120%", "130%", "140%", "150%", "200%", "250%"}));
        EXPECT_EQ(dialog->cboName()->currentText(), "100%");
        dialog->cboName()->setCurrentText(QStringLiteral("150%"));
        dialog->cmdOK()->click();
    }});
    zoom->trigger();
    // finished() shows that the step ran, and the result is the same 490 x 330 view that
    // applyZoom(150) gives.
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(window->zoom(), 150);
    EXPECT_EQ(window->cardView()->size(), QSize(490, 330));
}

// Turns the wheel by `notches` over `widget` with `modifiers` held.
void turnWheel(QWidget *widget, int notches, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // Qt counts one wheel notch as an angle delta of 120, so a positive `notches` turns away from
    // the user and a negative one turns towards. The pixel delta is left empty, as for a plain
    // mouse wheel.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once, so the zoom has already changed when the function
    // returns.
    QApplication::sendEvent(widget, &wheel);
}

TEST_F(CardViewTest, CtrlWithTheWheelOrPlusAndMinusStepsThroughTheZooms)
{
    auto window = openWindow();
    // Key shortcuts in Qt's default window context fire only in the active window, so the test
    // waits until the window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    CardView *view = window->cardView();
    // Up through every zoom of the dialogue, and no further.
    QList<int> zooms;
    for (int notch = 0; notch < 8; ++notch) {
        turnWheel(view, 1, Qt::ControlModifier);
        zooms << window->zoom();
    }
    // Eight notches up from 100 take the seven steps to 250, and the eighth notch stays at 250.
    EXPECT_EQ(zooms, (QList<int>{110, 120, 130, 140, 150, 200, 250, 250}));
    // A wheel without Ctrl does not zoom.
    turnWheel(view, -1, Qt::NoModifier);
    EXPECT_EQ(window->zoom(), 250);
    // Two notches at once take two steps; over the work area around the card too.
    turnWheel(window->findChild<QMdiArea *>()->viewport(), -2, Qt::ControlModifier);
    // Two notches down from 250 go from 250 to 200, then to 150.
    EXPECT_EQ(window->zoom(), 150);

    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(window->zoom(), 140);
    // Ctrl with = steps up just as Ctrl with + does: from 140 to 150, then from 150 to 200.
    QTest::keyClick(window.get(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(window->zoom(), 200);
    // "+" typed with Shift, as on most keyboards.
    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->zoom(), 250);
    // From 250, seven presses reach 100; the last two presses show that the bottom zoom holds.
    for (int press = 0; press < 9; ++press)
        QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(window->zoom(), 100);
}

TEST_F(CardViewTest, TheWholeCardFitsInTheViewAtEveryZoom)
{
    auto window = openWindow();
    // A large window lets the whole view fit in the work area at most zooms; when it does not fit,
    // the scroll-bar branch below applies.
    window->resize(1500, 900);
    for (const int zoom : {100, 110, 120, 130, 140, 150, 200, 250}) {
        SCOPED_TRACE(std::to_string(zoom) + " %");
        window->applyZoom(zoom);
        QCoreApplication::processEvents(); // the work area lays itself out
        const CardView &view = *window->cardView();
        // The card's rectangle in view coordinates, from its origin over its outline size.
        const QRect card(view.card().origin, view.card().outlineSize);
        EXPECT_TRUE(view.rect().contains(card)) << card.right() << " " << view.width();
        // The work area shows the whole view.
        const QWidget *frame = view.parentWidget();
        const QWidget *area = window->findChild<QMdiArea *>()->viewport();
        const QRect shown(frame->mapTo(area, QPoint(0, 0)), frame->size());
        if (frame->width() <= area->width()) {
            EXPECT_TRUE(area->rect().contains(shown)) << shown.right() << " " << area->width();
        } else {
            // A screen too narrow for the card: the work area scrolls to the rest.
            EXPECT_TRUE(window->findChild<QMdiArea *>()->horizontalScrollBar()->isVisible());
        }
        // Each element within the card, as designed.
        EXPECT_TRUE(QRect(QPoint(0, 0), view.card().outlineSize).contains(view.card().photo.geometry)) << zoom;
    }
}

TEST_F(CardViewTest, TheWindowShowsTheQrCodeAndTheOutlineAtItsZoom)
{
    // Width 0: a square as high as the box, at (4, 4) to (74, 74) of the card.
    ASSERT_TRUE(
        system()
            .execute(SqlQuery(QStringLiteral("update tid set LBARVIS = ?, ABARTYPE = ?, ABARFIELD = ?, IBARWIDTH = ?, IBARHEIGHT = ?, "
                                             "IBARLEFT = ?, IBARTOP = ? where IDNAME = ?"),
                              {QStringLiteral("True"), QStringLiteral("-1"), QStringLiteral("Post Name"), 0, 70, 12, 12, QStringLiteral("Main")}))
            .ok());
    auto window = openWindow();
    window->resize(1500, 900);
    for (const int zoom : {100, 200, 250}) {
        SCOPED_TRACE(std::to_string(zoom) + " %");
        window->applyZoom(zoom);
        QCoreApplication::processEvents();
        const CardView &view = *window->cardView();
        // If no QR code was made, the told messages are printed.
        ASSERT_TRUE(view.card().codes.qr.has_value()) << notifier.informed.join('\n').toStdString();
        // Drawn as the operator sees it: the whole window, the view at its place in it.
        const QImage shown = window->grab().toImage();
        // The card's origin is mapped into window coordinates because the grabbed image covers the
        // whole window.
        const QPoint corner = view.mapTo(window.get(), view.card().origin);
        const double factor = zoom / 100.0;
        int dark = 0;
        // The loops visit the pixels inside the code's square, scaled by the zoom: at 200 % from 8
        // to 147 on both axes.
        for (int y = int(4 * factor); y < int(74 * factor); ++y) {
            for (int x = int(4 * factor); x < int(74 * factor); ++x)
                dark += shown.pixelColor(corner + QPoint(x, y)).lightness() < 100;
        }
        // More than a third of the square must be dark, with lightness below 100. At 200 % that is
        // more than 140 x 140 / 3, which is 6533 pixels.
        EXPECT_GT(dark, int(70 * factor * 70 * factor / 3));
        // The outline's left and bottom border, beside the code.
        EXPECT_EQ(shown.pixelColor(corner + QPoint(0, int(60 * factor))), QColor(Qt::black));
        // The bottom border lies on the outline's last row, its height minus 1, checked at x 150
        // scaled, clear of the code.
        EXPECT_EQ(shown.pixelColor(corner + QPoint(int(150 * factor), view.card().outlineSize.height() - 1)), QColor(Qt::black));
    }
}

TEST_F(CardViewTest, SelectingATemplateRebuildsTheViewAndCancelKeepsTheCurrentOne)
{
    // Visitors is a third template whose size of 300 x 180 differs from Main's, so the rebuild can
    // be seen.
    ASSERT_TRUE(system()
                    .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT, APLACEMENT) values (?, ?, ?, ?)"),
                                      {QStringLiteral("Visitors"), 300, 180, QStringLiteral("Stretch")}))
                    .ok());
    auto window = openWindow();
    EXPECT_TRUE(window->sideButton(QStringLiteral("Template"))->isEnabled());

    // One script serves both dialogues: the first step answers the side button's dialogue and the
    // second answers the menu entry's.
    ModalScript script({[](QWidget *modal) {
                            auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
                            ASSERT_NE(dialog, nullptr);
                            // "Main", the demonstration site's "Main Back" and "Visitors".
                            EXPECT_EQ(dialog->cboName()->count(), 3);
                            EXPECT_EQ(dialog->cboName()->currentText(), "Main");
                            dialog->cboName()->setCurrentText(QStringLiteral("Visitors"));
                            dialog->cmdOK()->click();
                        },
                        [](QWidget *modal) {
                            auto *dialog = qobject_cast<NameChoiceDialog *>(modal);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(dialog->cboName()->currentText(), "Visitors");
                            dialog->cmdCancel()->click();
                        }});
    window->sideButton(QStringLiteral("Template"))->click();
    EXPECT_EQ(window->currentTemplate(), "Visitors");
    // At 100 % the card takes Visitors' size of 300 x 180.
    EXPECT_EQ(window->cardView()->card().background.geometry.size(), QSize(300, 180));
    window->menuAction(QStringLiteral("&Template"))->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(window->currentTemplate(), "Visitors");

    // Names are matched without regard to case, and the stored spelling becomes the current
    // template.
    window->chooseTemplate(QStringLiteral("MAIN"));
    EXPECT_EQ(window->currentTemplate(), "Main");
    // An unknown name leaves the current template as it was.
    window->chooseTemplate(QStringLiteral("Nobody"));
    EXPECT_EQ(window->currentTemplate(), "Main");
}

TEST_F(CardViewTest, TheWorkstationsTemplateIsCurrentAtStartAndWrittenBackOnExit)
{
    ASSERT_TRUE(
        system()
            .execute(SqlQuery(QStringLiteral("insert into tid (IDNAME, ILENGTH, IHEIGHT) values (?, ?, ?)"), {QStringLiteral("Visitors"), 300, 180}))
            .ok());
    const IniFile ini = site.settings().qoridIni();
    // The ini spells the name in capitals, yet the window still finds Visitors and reports it as
    // stored.
    ASSERT_TRUE(ini.writeString(QStringLiteral("template"), QStringLiteral("Current"), QStringLiteral("VISITORS")).ok());
    // The window here is a temporary that is destroyed at the end of this statement; only its
    // start-up reading of the ini is checked.
    EXPECT_EQ(openWindow()->currentTemplate(), "Visitors");

    // A template that no longer exists leaves the first one current, and
    // that is what the exit writes back (after Yes).
    ASSERT_TRUE(ini.writeString(QStringLiteral("template"), QStringLiteral("Current"), QStringLiteral("Gone")).ok());
    auto window = openWindow();
    EXPECT_EQ(window->currentTemplate(), "Main");
    // The notifier's answer is the operator's reply when the window closes: No leaves the ini as
    // it was, and Yes writes the current template back.
    notifier.answer = false;
    window->close();
    EXPECT_EQ(ini.readString(QStringLiteral("template"), QStringLiteral("Current")), "Gone");
    notifier.answer = true;
    window->close();
    EXPECT_EQ(ini.readString(QStringLiteral("template"), QStringLiteral("Current")), "Main");
}

TEST_F(CardViewTest, TheFirstRunBuildsTheDefaultTemplatesOnce)
{
    const IniFile global = site.settings().globalFile(QStringLiteral("qoridglb.ini"));
    // Removing the first-run key and every template makes the next window build the default
    // templates.
    ASSERT_TRUE(global.deleteKey(QStringLiteral("default"), QStringLiteral("firsttimerun")).ok());
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from tid"))).ok());
    // The window is dropped at once, because the defaults are already built before openWindow
    // returns.
    openWindow();
    // Only Main is built, not the demonstration site's other templates.
    EXPECT_EQ(templateNames(), QStringList{"Main"});
    // readBool falls back to true here, so reading false proves that the flag was written.
    EXPECT_FALSE(global.readBool(QStringLiteral("default"), QStringLiteral("firsttimerun"), true));
    EXPECT_TRUE(notifier.asked.isEmpty()); // built without the Restore Defaults question

    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into tid (IDNAME) values (?)"), {QStringLiteral("Extra")})).ok());
    openWindow();
    // The second window finds the flag set and builds nothing, so Extra stays and Main is not
    // added a second time.
    EXPECT_EQ(templateNames(), (QStringList{"Main", "Extra"}));
}

TEST_F(CardViewTest, AnEmptyTemplateListAsksToRestoreAndDecliningLeavesNoTemplate)
{
    ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("delete from tid"))).ok());
    notifier.answer = false;
    auto declined = openWindow();
    // With the tid table empty, the window asks the restore question exactly once.
    EXPECT_EQ(notifier.asked, QStringList{"This will delete all old templates. Are you sure you wish to continue?"});
    EXPECT_TRUE(declined->currentTemplate().isEmpty());
    EXPECT_EQ(declined->cardView()->card().texts.size(), 1u); // the fixed stripe label only
    // Moving with no template still rebuilds the card and leaves the window open.
    declined->navigate(1);
    EXPECT_TRUE(declined->isVisible());

    notifier.answer = true;
    auto restored = openWindow();
    EXPECT_EQ(restored->currentTemplate(), "Main");
    // Answering Yes restores Main at its design size, as in the first test.
    EXPECT_EQ(restored->cardView()->card().background.geometry.size(), QSize(321, 202));
}

} // namespace
