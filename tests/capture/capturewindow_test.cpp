// The capture window driven on the offscreen platform with a stand-in
// camera that plays pictures as video frames.

#include "capture/displayarea.h"
#include "capture/fileframesource.h"
#include "capture/photocapture.h"
#include "capture/ui/capturewindow.h"
#include "capture/ui/videoview.h"

#include "capture/portraits.h"
#include "support/loggedinsite.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test that adds a camera uses this name and checks it against cameraInUse.
const QString kCamera = QStringLiteral("Test camera");

// The bands split the width at 70/320 and 250/320, so on a 320-wide picture the green band is
// exactly x 70 to 249. That is the 180-wide Display Area of a 120 × 160 frame. The blue rectangle
// runs past the right edge and is clipped.
QImage bands(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height()), Qt::green);
    painter.fillRect(QRect(0, 0, size.width() * 70 / 320, size.height()), Qt::red);
    painter.fillRect(QRect(size.width() * 250 / 320, 0, size.width(), size.height()), Qt::blue);
    return image;
}

// The portrait somewhere left of the middle of a 640 × 480 camera picture.
QImage portraitScene()
{
    // The light background and the 440-pixel portrait at (40, 20) put the face off centre, so a
    // framed crop can be told apart from the centred one.
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(QColor(200, 210, 220));
    QPainter painter(&scene);
    painter.drawImage(QRect(40, 20, 440, 440), QImage(kPortraitFile));
    return scene;
}

class CaptureWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    // Each setup step stops the test if it fails: the login, the portrait file and the face
    // finder. framer is emplaced only after the finder has opened.
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        ASSERT_FALSE(QImage(kPortraitFile).isNull()) << "the test photographs come with the package facedetect";
        auto finder = FaceFinder::open();
        ASSERT_TRUE(finder.ok()) << finder.error().toStdString();
        framer.emplace(std::move(finder).value());
    }
    // Every window reads frames from the fixture's source. Only windows opened with framing get
    // the face framer. The window is shown before it is returned, so isVisible checks have a
    // meaning.
    std::unique_ptr<CaptureWindow> openWindow(QSize frame, bool framing)
    {
        auto window = std::make_unique<CaptureWindow>(*context, source, frame);
        if (framing)
            window->setFaceFramer(&*framer);
        window->show();
        return window;
    }
    // The point where a drag starts: the centre of the area, rounded to whole video-area pixels.
    QPoint centreOfArea(const CaptureWindow &window) { return window.displayArea()->center().toPoint(); }

    // The source belongs to the fixture, so a test can add cameras before the window opens and
    // deliver frames or unplug a camera afterwards.
    FileFrameSource source;
    std::optional<FaceFramer> framer;
};

// A 120 × 160 frame on the 320 × 240 view gives the area (70, 0, 180, 240). Capture stays disabled
// until a frame arrives. The snapshot file keeps the whole 320 × 240 frame, and because the
// picture is the same size as the view, the crop equals the area. After the capture the camera is
// stopped and no notice is shown.
TEST_F(CaptureWindowTest, APortraitFrameGivesA180WideAreaAndCropsTheSnapshotAt70)
{
    source.addCamera(kCamera, {bands({320, 240})});
    auto window = openWindow({120, 160}, false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Capture Image"));
    EXPECT_EQ(window->cameraInUse(), kCamera);
    EXPECT_EQ(window->displayArea(), QRectF(70, 0, 180, 240));
    EXPECT_FALSE(window->cmdCapture()->isEnabled());
    source.deliverFrame();
    ASSERT_TRUE(window->cmdCapture()->isEnabled());
    QTest::mouseClick(window->cmdCapture(), Qt::LeftButton);
    ASSERT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->snapshotFileName(), snapshotFilePath(site.settings()));
    EXPECT_EQ(QImage(window->snapshotFileName()).size(), QSize(320, 240));
    EXPECT_EQ(window->cropRect(), QRect(70, 0, 180, 240));
    EXPECT_FALSE(source.isActive());
    EXPECT_TRUE(notifier.informed.isEmpty());
}

// A 300 × 150 frame is 2:1, so the area is 320 wide and 160 high at y 40. On a 640 × 480 picture
// everything doubles: (0, 80, 640, 320).
TEST_F(CaptureWindowTest, AWideFrameGivesABandAcrossTheMiddle)
{
    source.addCamera(kCamera, {bands({640, 480})});
    auto window = openWindow({300, 150}, false);
    source.deliverFrame();
    EXPECT_EQ(window->displayArea(), QRectF(0, 40, 320, 160));
    EXPECT_EQ(window->currentCrop(), QRect(0, 80, 640, 320));
}

TEST_F(CaptureWindowTest, WithoutACameraThePictureFileIsTheWay)
{
    // No camera was added, so the window opens with kNoCamera and no area. Capturing then gives
    // the notice, writes no file and leaves the window open.
    auto window = openWindow({120, 160}, true);
    EXPECT_EQ(window->cameraInUse(), kNoCamera);
    EXPECT_FALSE(window->displayArea().has_value());
    EXPECT_FALSE(window->cmdCapture()->isEnabled());
    EXPECT_FALSE(window->cmdFormat()->isEnabled());
    window->capture(); // nothing to capture: told, nothing written
    EXPECT_EQ(notifier.informed.value(0), kNoPictureToCapture);
    EXPECT_FALSE(QFile::exists(snapshotFilePath(site.settings())));
    EXPECT_TRUE(window->isVisible());

    // The chooser is replaced so that clicking Load from file needs no file dialog. Loading the
    // portrait sets an area, and the framer chooses the crop.
    window->setFileChooser([] { return kPortraitFile; });
    QTest::mouseClick(window->cmdLoadFile(), Qt::LeftButton);
    ASSERT_FALSE(window->picture().isNull());
    ASSERT_TRUE(window->displayArea().has_value());
    EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("Face found")));
    const QRect framed = window->currentCrop();
    EXPECT_EQ(framed, *framer->frame(QImage(kPortraitFile), {120, 160}).crop);
    QTest::mouseClick(window->cmdCapture(), Qt::LeftButton);
    ASSERT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->cropRect(), framed);
    EXPECT_EQ(QImage(window->snapshotFileName()).size(), QSize(512, 512));
}

TEST_F(CaptureWindowTest, AFileWithoutAFaceKeepsTheCentredAreaAndAFileThatIsNoPictureIsRefused)
{
    // Loading a text file named .jpg gives one notice and starts the camera again. A picture with
    // no face stops the camera and keeps the centred area, with the crop worked out on the file's
    // own size. A chooser that returns an empty name counts as cancelled and leaves the loaded
    // picture in place.
    source.addCamera(kCamera, {bands({320, 240})});
    auto window = openWindow({120, 160}, true);
    const QString letter = site.root() + QStringLiteral("/letter.jpg");
    QFile file(letter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dear operator");
    file.close();
    window->setFileChooser([&] { return letter; });
    window->loadFromFile();
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(QStringLiteral("letter.jpg is not a picture")));
    EXPECT_EQ(window->cameraInUse(), kCamera); // the camera is back
    EXPECT_TRUE(source.isActive());

    window->setFileChooser([] { return kNoFaceFile; });
    window->loadFromFile();
    EXPECT_FALSE(source.isActive());
    EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("No face found")));
    EXPECT_EQ(window->displayArea(), QRectF(displayAreaFor({120, 160})));
    EXPECT_EQ(window->currentCrop(), cropRectFor(displayAreaFor({120, 160}), QImage(kNoFaceFile).size()));

    window->setFileChooser([] { return QString(); }); // cancelled: the loaded picture stays
    window->loadFromFile();
    EXPECT_FALSE(window->picture().isNull());
}

// frameNow frames the face in the current frame, which moves the area away from the centred one.
TEST_F(CaptureWindowTest, TheAreaFollowsTheFaceUntilTheOperatorDragsIt)
{
    source.addCamera(kCamera, {portraitScene()});
    auto window = openWindow({120, 160}, true);
    source.deliverFrame();
    window->frameNow();
    const QRect framed = window->currentCrop();
    EXPECT_EQ(framed, *framer->frame(portraitScene(), {120, 160}).crop);
    EXPECT_NE(*window->displayArea(), QRectF(displayAreaFor({120, 160})));

    // Dragged 20 video-area pixels right: 40 pixels of the 640 × 480 picture.
    const QPoint from = centreOfArea(*window);
    // The 640 × 480 picture is shown at 320 × 240, so each video-area pixel is two picture pixels:
    // 20 right means 40. The move is done in two steps.
    QTest::mousePress(window->videoArea(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window->videoArea(), from + QPoint(10, 0));
    QTest::mouseMove(window->videoArea(), from + QPoint(20, 0));
    QTest::mouseRelease(window->videoArea(), Qt::LeftButton, {}, from + QPoint(20, 0));
    EXPECT_EQ(window->currentCrop(), framed.translated(40, 0));
    // Later looks at the face leave the operator's place alone, so does the capture.
    source.deliverFrame();
    window->frameNow();
    EXPECT_EQ(window->currentCrop(), framed.translated(40, 0));
    QTest::mouseClick(window->cmdCapture(), Qt::LeftButton);
    EXPECT_EQ(window->cropRect(), framed.translated(40, 0));
}

// The area already has the full 240 height, so the 40 downwards is lost. Sideways it stops where
// its right edge meets the picture's: 320 - 180 = 140.
TEST_F(CaptureWindowTest, DraggingAPlainAreaStopsAtThePictureEdge)
{
    source.addCamera(kCamera, {bands({320, 240})});
    auto window = openWindow({120, 160}, false);
    source.deliverFrame();
    const QPoint from = centreOfArea(*window);
    QTest::mousePress(window->videoArea(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window->videoArea(), from + QPoint(300, 40));
    QTest::mouseRelease(window->videoArea(), Qt::LeftButton, {}, from + QPoint(300, 40));
    EXPECT_EQ(window->currentCrop(), QRect(140, 0, 180, 240));
}

// Unplugging the camera while it runs gives one notice and removes the camera, the area and the
// enabled capture. A capture after that only gives the no-picture notice and writes nothing.
TEST_F(CaptureWindowTest, ACameraThatDisappearsIsToldAndNothingIsCaptured)
{
    source.addCamera(kCamera, {bands({320, 240})});
    auto window = openWindow({120, 160}, true);
    source.deliverFrame();
    ASSERT_TRUE(window->cmdCapture()->isEnabled());
    source.unplug(kCamera);
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(QStringLiteral("no longer connected")));
    EXPECT_EQ(window->cameraInUse(), kNoCamera);
    EXPECT_FALSE(window->cmdCapture()->isEnabled());
    EXPECT_FALSE(window->displayArea().has_value());
    window->capture();
    EXPECT_EQ(notifier.informed.back(), kNoPictureToCapture);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(snapshotFilePath(site.settings())));
}

// A folder where the snapshot file should go makes the write fail. The notice names the path, the
// dialog is not accepted and no snapshot name is kept.
TEST_F(CaptureWindowTest, ASnapshotThatCannotBeWrittenIsToldAndTheWindowStaysOpen)
{
    // Something in the way of the snapshot file: a folder of its name.
    const QString snapshot = snapshotFilePath(site.settings());
    ASSERT_TRUE(QDir().mkpath(snapshot));
    source.addCamera(kCamera, {bands({320, 240})});
    auto window = openWindow({120, 160}, false);
    source.deliverFrame();
    QTest::mouseClick(window->cmdCapture(), Qt::LeftButton);
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(snapshot)) << notifier.informed.front().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_TRUE(window->snapshotFileName().isEmpty());
    // Once the way is clear the same picture is captured.
    ASSERT_TRUE(QDir(snapshot).removeRecursively());
    // No new frame is delivered; the second click captures the frame already held.
    QTest::mouseClick(window->cmdCapture(), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(QImage(snapshot).size(), QSize(320, 240));
}

// The window starts with "Second camera", and the chooser is offered the names in that same order.
TEST_F(CaptureWindowTest, SourceAndFormatChooseTheCameraAndItsPictureSize)
{
    source.addCamera(kCamera, {bands({640, 480})});
    source.addCamera(QStringLiteral("Second camera"), {bands({320, 240})});
    auto window = openWindow({120, 160}, false);
    EXPECT_EQ(window->cameraInUse(), QStringLiteral("Second camera")); // the first in the system's order

    QStringList offered;
    window->setCameraChooser([&](const QStringList &names, const QString &) -> std::optional<QString> {
        offered = names;
        return kCamera;
    });
    QTest::mouseClick(window->cmdSource(), Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Second camera"), kCamera}));
    EXPECT_EQ(window->cameraInUse(), kCamera);

    // The format chooser takes the last format offered, and the next frame arrives at 320 × 240
    // even though this camera plays a 640 × 480 picture.
    window->setFormatChooser([](const QList<VideoFormat> &formats, const VideoFormat &) -> std::optional<VideoFormat> { return formats.back(); });
    QTest::mouseClick(window->cmdFormat(), Qt::LeftButton);
    source.deliverFrame();
    EXPECT_EQ(window->picture().size(), QSize(320, 240));

    // A camera whose name no longer exists leaves the window without one.
    window->setCameraChooser([](const QStringList &, const QString &) -> std::optional<QString> { return QStringLiteral("Gone camera"); });
    window->chooseSource();
    EXPECT_EQ(window->cameraInUse(), kNoCamera);
    EXPECT_FALSE(window->cmdFormat()->isEnabled());
}

TEST_F(CaptureWindowTest, ACameraThatWillNotStartLeavesTheFilePathAndCancelWritesNothing)
{
    source.addCamera(kCamera, {bands({320, 240})});
    // When every start fails, the window is left with no camera and its status points to Load from
    // file. Cancel then rejects the dialog and writes no snapshot.
    source.setStartsFail(true);
    auto window = openWindow({120, 160}, false);
    EXPECT_EQ(window->cameraInUse(), kNoCamera);
    EXPECT_TRUE(window->statusText().contains(QStringLiteral("Load from file")));
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(snapshotFilePath(site.settings())));
}

TEST(VideoFrames, APictureGoesThroughAVideoFrameUnchanged)
{
    const QImage picture = bands({64, 48});
    // The bands picture is already RGB32, so the conversion in the check only matters for pictures
    // in other formats.
    const QVideoFrame frame = frameOfImage(picture);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(imageOfFrame(frame), picture.convertToFormat(QImage::Format_RGB32));
}

} // namespace
