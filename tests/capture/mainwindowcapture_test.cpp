// The main window's capture entries, clicked as an operator would: each
// opens its window for the current card-holder, and what is stored shows on
// the card view.

#include "app/mainwindow.h"
#include "capture/photocapture.h"
#include "capture/ui/capturewindow.h"
#include "capture/ui/imagechooser.h"
#include "capture/ui/signaturepad.h"
#include "capture/ui/signaturewindow.h"
#include "cardholders/ui/cardview.h"

#include "capture/portraits.h"
#include "support/loggedinsite.h"
#include "support/modalwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test builds on a demo site on SQLite, shows a fresh MainWindow, and after clicking an entry
// reads the employee database to see what the entry stored for the card-holder the browser shows.
class MainWindowCapture : public ::testing::Test, protected LoggedInSite {
protected:
    MainWindowCapture() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        // A failed site set-up ends SetUp here, before a MainWindow is built on a context that
        // cannot be used.
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<MainWindow>(*context);
        window->show();
        // The capture entries act on this card-holder, and currentKey filters its rows by the same
        // staff number, so the window and the database checks agree on who is meant.
        staff = window->browser().currentStaffNumber();
        ASSERT_FALSE(staff.isEmpty());
    }
    // Gives the highest IKey among this card-holder's rows in the table whose flag column reads
    // TRUE in any letter case; a larger value after an action means a new row was stored and
    // flagged current.
    qint64 currentKey(const QString &table, const QString &flag)
    {
        return connection(ConnectionId::EmployeeID)
            .scalar(SqlQuery(QStringLiteral("select max(IKey) from %1 where StaffNo = ? and upper(%2) = 'TRUE'").arg(table, flag), {staff}))
            .value()
            .toLongLong();
    }
    std::unique_ptr<MainWindow> window;
    QString staff;
};

TEST_F(MainWindowCapture, GetPhotoTakesAPictureFileWithoutACameraAndTheCardShowsIt)
{
    QPushButton *getPhoto = window->sideButton(QStringLiteral("Get Photo"));
    ASSERT_TRUE(getPhoto->isEnabled());
    ASSERT_TRUE(window->menuAction(QStringLiteral("Get P&hoto"))->isEnabled());
    const qint64 before = currentKey(QStringLiteral("images"), QStringLiteral("Stretch"));
    const QImage shownBefore = window->cardView()->card().photo.picture;

    // The handler is registered before the click that opens the window, and seen is checked after
    // it, so the test fails if the click never brings up a CaptureWindow.
    bool seen = false;
    whenShown<CaptureWindow>(
        [](CaptureWindow &capture) {
            // No camera on a test machine: the file path.
            EXPECT_EQ(capture.cameraInUse(), kNoCamera);
            // The chooser is replaced so no file dialog opens; loading the portrait and then
            // capturing is what stores the photograph.
            capture.setFileChooser([] { return kPortraitFile; });
            QTest::mouseClick(capture.cmdLoadFile(), Qt::LeftButton);
            QTest::mouseClick(capture.cmdCapture(), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(getPhoto, Qt::LeftButton);
    ASSERT_TRUE(seen);
    // Stretch marks the current photograph, so a higher key shows a new current row for this
    // card-holder.
    EXPECT_GT(currentKey(QStringLiteral("images"), QStringLiteral("Stretch")), before);
    EXPECT_NE(window->cardView()->card().photo.picture, shownBefore);
    // Nothing may have been shown to the operator; on failure the messages are printed joined by
    // '|'.
    EXPECT_TRUE(notifier.informed.isEmpty()) << notifier.informed.join(QLatin1Char('|')).toStdString();
    // The snapshot, a face, does not stay behind once stored.
    EXPECT_FALSE(QFile::exists(snapshotFilePath(site.settings())));
}

TEST_F(MainWindowCapture, ASnapshotLeftByACrashIsDeletedAtStartUp)
{
    // The leftover is written while the first window exists; only the start of the second
    // MainWindow lies between writing it and checking that it is gone.
    const QString leftover = snapshotFilePath(site.settings());
    QImage face(32, 24, QImage::Format_RGB32);
    face.fill(Qt::gray);
    ASSERT_TRUE(writeSnapshot(face, leftover).ok());
    // The old window is destroyed before the new one is built, so only one MainWindow exists when
    // the start-up deletion runs.
    window.reset();
    window = std::make_unique<MainWindow>(*context);
    window->show();
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST_F(MainWindowCapture, CancelledGetPhotoStoresNothing)
{
    const qint64 before = currentKey(QStringLiteral("images"), QStringLiteral("Stretch"));
    bool seen = false;
    // Cancel is clicked inside the window and the menu action, not the side button, opens it; an
    // unchanged key proves nothing was stored.
    whenShown<CaptureWindow>([](CaptureWindow &capture) { QTest::mouseClick(capture.cmdCancel(), Qt::LeftButton); }, &seen);
    window->menuAction(QStringLiteral("Get P&hoto"))->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(currentKey(QStringLiteral("images"), QStringLiteral("Stretch")), before);
}

TEST_F(MainWindowCapture, SignatureStoresTheStrokesAsTheCurrentSignature)
{
    QPushButton *signature = window->sideButton(QStringLiteral("Signature"));
    ASSERT_TRUE(signature->isEnabled());
    const qint64 before = currentKey(QStringLiteral("tempsig"), QStringLiteral("lCurrent"));
    bool seen = false;
    whenShown<SignatureWindow>(
        [](SignatureWindow &pad) {
            QWidget *area = pad.pad();
            // One stroke of 21 points: pressed at (30, 60), then moved right by 10 each step while
            // y zigzags by steps of 8, for example (40, 68) then (70, 60); Finish then stores it.
            QTest::mousePress(area, Qt::LeftButton, {}, QPoint(30, 60));
            for (int i = 1; i <= 20; ++i)
                QTest::mouseMove(area, QPoint(30 + i * 10, 60 + (i % 4) * 8));
            QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(230, 60));
            QTest::mouseClick(pad.cmdFinish(), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(signature, Qt::LeftButton);
    ASSERT_TRUE(seen);
    // In tempsig the current signature is flagged by lCurrent.
    EXPECT_GT(currentKey(QStringLiteral("tempsig"), QStringLiteral("lCurrent")), before);
}

TEST_F(MainWindowCapture, SelectEmployeeImageOpensTheChooserWithThePhotoFrameSize)
{
    // The action is found by its text among all the window's actions; if several match, the last
    // one found is kept.
    QAction *select = nullptr;
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Select Employee Image"))
            select = action;
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(select->isEnabled());
    const QSize frame = window->cardView()->card().photo.geometry.size();
    bool seen = false;
    whenShown<ImageChooser>(
        [frame](ImageChooser &chooser) {
            // The chooser's box is the card's photo frame size, or 150 x 200 when the card has no
            // frame; reject closes it without choosing.
            EXPECT_EQ(chooser.thumbnailBox(), frame.isEmpty() ? QSize(150, 200) : frame);
            EXPECT_GE(chooser.thumbnailCount(), 1);
            chooser.reject();
        },
        &seen);
    select->trigger();
    ASSERT_TRUE(seen);
}

} // namespace
