// The signature window driven with mouse strokes on the offscreen platform.

#include "capture/signaturecapture.h"
#include "capture/ui/signaturepad.h"
#include "capture/ui/signaturewindow.h"
#include "cardholders/cardholderdata.h"

#include "support/loggedinsite.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// One stroke of `points` pen points: the press and points - 1 moves.
void stroke(QWidget *pad, QPoint from, int points)
{
    // Each move steps 7 pixels right and 0, 5 or 10 down, so a 10-point stroke from (20, 50) ends
    // 63 pixels to the right; the release is at that last x but at the start's y.
    QTest::mousePress(pad, Qt::LeftButton, {}, from);
    for (int i = 1; i < points; ++i)
        QTest::mouseMove(pad, from + QPoint(i * 7, (i % 3) * 5));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, from + QPoint((points - 1) * 7, 0));
}

// Each test runs on a freshly logged-in SQLite site with the demo content; SetUp picks the lowest
// staff number in master as the card-holder whose signatures are stored and counted.
class SignatureWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    SignatureWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        data = std::make_unique<CardHolderData>(*context);
        staff = connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select min(StaffNo) from master"))).value().toString();
        localFolder = site.settings().localDataDirectory();
        // The local data folder must exist before a test writes leftover bitmaps into it.
        ASSERT_TRUE(QDir().mkpath(localFolder));
    }
    // Counts this card-holder's rows in tempsig, so a test can compare the count before and after
    // to see whether anything was stored.
    int signatures()
    {
        return connection(ConnectionId::EmployeeID)
            .scalar(SqlQuery(QStringLiteral("select count(*) from tempsig where StaffNo = ?"), {staff}))
            .value()
            .toInt();
    }
    std::unique_ptr<SignatureWindow> openWindow()
    {
        auto window = std::make_unique<SignatureWindow>(*context, *data, staff);
        window->show();
        return window;
    }

    std::unique_ptr<CardHolderData> data;
    QString staff;
    QString localFolder;
};

// Both a 10-point stroke and a single click count as no signature: Finish only informs with
// kNoSignature, the window stays open and tempsig gets no row.
TEST_F(SignatureWindowTest, TenPointsOrASingleDotAreNoSignature)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Signature"));
    const int before = signatures();
    stroke(window->pad(), {20, 50}, 10);
    EXPECT_EQ(window->pad()->pointCount(), 10);
    QTest::mouseClick(window->cmdFinish(), Qt::LeftButton);
    EXPECT_EQ(notifier.informed.value(0), kNoSignature);
    EXPECT_TRUE(window->isVisible());

    QTest::mouseClick(window->cmdClear(), Qt::LeftButton);
    EXPECT_EQ(window->pad()->pointCount(), 0);
    QTest::mouseClick(window->pad(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(window->pad()->pointCount(), 1);
    QTest::mouseClick(window->cmdFinish(), Qt::LeftButton);
    // Two messages in all, one for the stroke and one for the dot.
    EXPECT_EQ(notifier.informed.size(), 2);
    EXPECT_EQ(signatures(), before);
}

TEST_F(SignatureWindowTest, FinishStoresTheStrokesAsTheCurrentSignature)
{
    // Leftovers of earlier signatures stay where they are.
    for (const char *leftover : {"tempSig.bmp", "tempSig0.bmp", "tempSig1.bmp"}) {
        QFile file(localFolder + QString::fromLatin1(leftover));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Two rounds of Finish store two signatures, of which only one may stay marked current.
    for (int round = 0; round < 2; ++round) {
        auto window = openWindow();
        stroke(window->pad(), {20, 50}, 8);
        stroke(window->pad(), {40, 120}, 8);
        QTest::mouseClick(window->cmdFinish(), Qt::LeftButton);
        ASSERT_EQ(window->result(), QDialog::Accepted) << notifier.informed.join(QLatin1Char('|')).toStdString();
    }
    const auto rows = data->signaturesOf(staff).value();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const PictureRow &row) { return row.current; }), 1);
    // The first row of allSignatures is taken as the newest and must be the current one.
    const auto newest = data->allSignatures().value().front();
    EXPECT_TRUE(newest.current);
    const QImage stored = QImage::fromData(newest.picture, "BMP");
    EXPECT_EQ(stored.size(), kSigningAreaSize);
    EXPECT_EQ(stored.pixelColor(0, stored.height() - 1), QColor(Qt::white)); // the see-through colour of the card
    // Counts dark pixels (lightness under 100) over the whole bitmap; two 8-point strokes must
    // leave more than 50 of them.
    int ink = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            ink += stored.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(ink, 50); // the two strokes
    // The temporary bitmap is gone; the leftovers are untouched.
    EXPECT_FALSE(QFile::exists(localFolder + QStringLiteral("tempSig2.bmp")));
    // tempSig2.bmp is the first of these names the test did not create itself.
    EXPECT_TRUE(QFile::exists(localFolder + QStringLiteral("tempSig1.bmp")));
}

// A 30-point stroke followed by Cancel rejects the dialog and adds no row to tempsig.
TEST_F(SignatureWindowTest, CancelStoresNothing)
{
    const int before = signatures();
    auto window = openWindow();
    stroke(window->pad(), {20, 50}, 30);
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(signatures(), before);
}

TEST_F(SignatureWindowTest, TheBackgroundPictureIsShownBehindButNotStored)
{
    const QString background = signatureBackgroundFile(site.settings());
    // Removing the background file first makes the blank-pad check independent of earlier runs.
    QFile::remove(background);
    {
        // This window is destroyed at the end of the block, before the next one opens.
        auto window = openWindow();
        EXPECT_TRUE(window->pad()->background().isNull()); // without the file the area is blank
    }

    // A white 500×200 picture with one blue line at y 150; that row is read back at x 10 both from
    // the stored BMP and from the pad.
    QImage line(500, 200, QImage::Format_RGB32);
    line.fill(Qt::white);
    for (int x = 0; x < 500; ++x)
        line.setPixelColor(x, 150, Qt::blue);
    const QString chosen = site.root() + QStringLiteral("/line.png");
    ASSERT_TRUE(line.save(chosen, "PNG"));
    auto window = openWindow();
    // The file chooser is replaced, so pressing Background takes this file without opening a
    // dialog.
    window->setFileChooser([&] { return chosen; });
    QTest::mouseClick(window->cmdBackground(), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(background));
    EXPECT_EQ(QImage(background, "BMP").pixelColor(10, 150), QColor(Qt::blue));
    EXPECT_FALSE(window->pad()->background().isNull());
    // The signature image stays white where the line is, so the background is shown behind the
    // strokes but not stored with them.
    EXPECT_EQ(window->pad()->signature().pixelColor(10, 150), QColor(Qt::white));

    // A file that is no picture keeps the old background.
    const QString letter = site.root() + QStringLiteral("/letter.png");
    // A file named .png that holds plain text; loading it as a picture must fail and be reported.
    QFile file(letter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dear operator");
    file.close();
    window->setFileChooser([&] { return letter; });
    QTest::mouseClick(window->cmdBackground(), Qt::LeftButton);
    EXPECT_TRUE(notifier.informed.back().contains(QStringLiteral("is not a picture")));
    // The stored background still holds the blue line from before.
    EXPECT_EQ(QImage(background, "BMP").pixelColor(10, 150), QColor(Qt::blue));
}

} // namespace
