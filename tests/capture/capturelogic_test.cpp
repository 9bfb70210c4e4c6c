// The capture rules that need no database: the Display Area and its crop,
// bounded picture loading, the image chooser's layout, the image editor's
// operations and the signature file names.

#include "capture/displayarea.h"
#include "capture/picturereader.h"
#include "capture/signaturecapture.h"
#include "capture/thumbnaillayout.h"
#include "cardholders/picturefile.h"
#include "design/imageediting.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

TEST(DisplayArea, FollowsThePhotoFrameProportions)
{
    const struct {
        QSize frame;
        QRect area;
    } cases[] = {
        {{120, 160}, {70, 0, 180, 240}}, // portrait: s = 1.5, 180 wide
        {{150, 200}, {70, 0, 180, 240}}, // the same proportions
        {{240, 180}, {0, 0, 320, 240}},  // exactly 4:3: the whole picture
        {{200, 100}, {0, 40, 320, 160}}, // wide: full width, (320 / 200) × 100 high
        {{100, 134}, {70, 0, 179, 240}}, // 179.104... rounds down
        {{64, 96}, {80, 0, 160, 240}},   // 2:3
        {{3, 4}, {70, 0, 180, 240}},     // tiny frames keep their proportions
        {{0, 160}, {70, 0, 180, 240}},   // no frame: the default 150 × 200
        {{120, -1}, {70, 0, 180, 240}},  //   likewise
        {{640, 50}, {0, 107, 320, 25}},  // very wide
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayAreaFor(c.frame), c.area) << c.frame.width() << " x " << c.frame.height();
}

TEST(DisplayArea, RoundsAnExactHalfToTheEvenNeighbour)
{
    // 240 / 32 × 23 = 172.5 -> 172; 240 / 32 × 25 = 187.5 -> 188.
    EXPECT_EQ(displayAreaFor({23, 32}).width(), 172);
    EXPECT_EQ(displayAreaFor({25, 32}).width(), 188);
    // The crop's strip width: 181 × 480 / 240 = 362 exactly; 181 × 300 / 240 = 226.25.
    EXPECT_EQ(cropRectFor(QRect(69, 0, 181, 240), {640, 480}).width(), 362);
    // 45 × 340 / 240 = 63.75 -> 64; 3 × 200 / 240 = 2.5 -> 2.
    EXPECT_EQ(cropRectFor(QRect(0, 0, 45, 240), {400, 340}).width(), 64);
    EXPECT_EQ(cropRectFor(QRect(0, 0, 3, 240), {400, 200}).width(), 2);
}

TEST(DisplayArea, CropsTheSnapshotUnderTheArea)
{
    const QRect portrait = displayAreaFor({120, 160});
    // The 320 × 240 snapshot: the centre strip 180 wide at x = 70.
    EXPECT_EQ(cropRectFor(portrait, {320, 240}), QRect(70, 0, 180, 240));
    // A 640 × 480 camera: twice the size, x = 320 - 180.
    EXPECT_EQ(cropRectFor(portrait, {640, 480}), QRect(140, 0, 360, 480));
    // An odd width: x = (w div 2) - (c div 2) = 160 - 90.
    EXPECT_EQ(cropRectFor(portrait, {321, 240}), QRect(70, 0, 180, 240));
    // A 16:9 camera is shown at full height, its sides beyond the area.
    EXPECT_EQ(cropRectFor(portrait, {1280, 720}), QRect(370, 0, 540, 720));
    // A wide frame: the band of its proportions across the middle.
    EXPECT_EQ(cropRectFor(displayAreaFor({200, 100}), {640, 480}), QRect(0, 80, 640, 320));
    // A moved area moves the crop by the same share of the picture.
    EXPECT_EQ(cropRectFor(portrait.translated(20, 0), {640, 480}), QRect(180, 0, 360, 480));
    // The view shows the crop where the area is.
    EXPECT_EQ(videoAreaRectFor(QRect(140, 0, 360, 480), {640, 480}), QRectF(portrait));
}

TEST(DisplayArea, WhatLiesOutsideThePictureStaysWhite)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QImage cropped = cropPicture(picture, QRect(-10, 10, 40, 60));
    ASSERT_EQ(cropped.size(), QSize(40, 60));
    EXPECT_EQ(cropped.pixelColor(5, 5), QColor(Qt::white));   // left of the picture
    EXPECT_EQ(cropped.pixelColor(15, 5), QColor(Qt::blue));   // inside
    EXPECT_EQ(cropped.pixelColor(15, 45), QColor(Qt::white)); // below it
    EXPECT_TRUE(cropPicture(picture, QRect()).isNull());
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The 54-byte header of a 24-bit bitmap that claims `width` × `height`
// pixels and holds none of them.
QByteArray bitmapHeaderOnly(qint32 width, qint32 height)
{
    QByteArray header(54, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + 12);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    return header;
}

TEST(PictureReader, RefusesWhatIsNoPictureAndBoundsHugeOnes)
{
    EXPECT_FALSE(decodeBoundedPicture("Dear operator", QStringLiteral("letter.jpg")).ok());
    EXPECT_FALSE(decodeBoundedPicture(QByteArray(), QStringLiteral("empty")).ok());
    QImage gif(10, 10, QImage::Format_RGB32);
    gif.fill(Qt::red);
    const auto notUsable = decodeBoundedPicture(encoded(gif, "PPM"), QStringLiteral("picture.ppm"));
    ASSERT_FALSE(notUsable.ok());
    EXPECT_TRUE(notUsable.error().contains(QStringLiteral("picture.ppm is not a picture")));

    // A 40-megapixel camera file comes back at most 2048 pixels a side.
    QImage huge(7296, 5472, QImage::Format_Grayscale8);
    huge.fill(128);
    const auto bounded = decodeBoundedPicture(encoded(huge, "JPEG", 30), QStringLiteral("camera.jpg"));
    ASSERT_TRUE(bounded.ok()) << bounded.error().toStdString();
    EXPECT_EQ(bounded->size(), QSize(2048, 1536));

    // A picture claiming more pixels than can be used is refused before it is decoded.
    const auto tooLarge = decodeBoundedPicture(bitmapHeaderOnly(16000, 16000), QStringLiteral("poster.bmp"));
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_TRUE(tooLarge.error().contains(QStringLiteral("too large")));
    // A bitmap whose pixels are missing is no picture either.
    EXPECT_FALSE(decodeBoundedPicture(bitmapHeaderOnly(100, 100), QStringLiteral("short.bmp")).ok());
}

TEST(ThumbnailLayout, FivePhotographsAt150WideMakeFourThenOne)
{
    const std::vector<QPoint> places = thumbnailPositions(5, {150, 200});
    const std::vector<QPoint> expected{{10, 10}, {180, 10}, {350, 10}, {520, 10}, {10, 260}};
    EXPECT_EQ(places, expected);
    // Boxes narrower than 50 step by 70.
    const std::vector<QPoint> narrow = thumbnailPositions(2, {40, 30});
    EXPECT_EQ(narrow[1], QPoint(80, 10));
    EXPECT_TRUE(thumbnailPositions(0, {150, 200}).empty());
}

TEST(ThumbnailLayout, PicturesAreScaledIntoTheBox)
{
    const QSize box{150, 200};
    EXPECT_EQ(thumbnailSize({400, 200}, box), QSize(150, 75));  // landscape: box width
    EXPECT_EQ(thumbnailSize({300, 400}, box), QSize(150, 200)); // portrait: box height
    EXPECT_EQ(thumbnailSize({301, 400}, box), QSize(150, 200)); // 150.5 wide, whole-number division
    EXPECT_EQ(thumbnailSize({302, 400}, box), QSize(150, 198)); // would be 151 wide: fitted
    EXPECT_EQ(thumbnailSize({100, 100}, box), QSize(150, 150)); // square: by the height rule, then fitted
    EXPECT_EQ(thumbnailSize({}, box), QSize());
}

QImage quadrants(QSize size)
{
    // Red top left, green top right, blue bottom left, yellow bottom right.
    QImage image(size, QImage::Format_RGB32);
    const int halfW = size.width() / 2;
    const int halfH = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, y < halfH ? (x < halfW ? Qt::red : Qt::green) : (x < halfW ? Qt::blue : Qt::yellow));
    return image;
}

TEST(ImageEditing, KeepingTheRatioAddsOneToTheWholePart)
{
    ImageEditing editing(quadrants({400, 200}));
    editing.setKeepRatio(true);
    editing.enterWidth(150);
    EXPECT_EQ(editing.entered(), QSize(150, 76));
    editing.enterHeight(50);
    EXPECT_EQ(editing.entered(), QSize(101, 50));
    editing.enterWidth(0);
    EXPECT_EQ(editing.entered(), QSize(0, 0));
    editing.setKeepRatio(false);
    editing.enterWidth(30);
    EXPECT_EQ(editing.entered(), QSize(30, 0));
}

TEST(ImageEditing, TheSelectionStaysOnThePicture)
{
    ImageEditing editing(quadrants({400, 200}));
    editing.enterWidth(100);
    editing.enterHeight(50);
    editing.moveSelection({350, -20});
    EXPECT_EQ(editing.selection(), QRect(300, 0, 100, 50));
    editing.moveSelection({-1000, 1000});
    EXPECT_EQ(editing.selection(), QRect(0, 150, 100, 50));
    // Larger than the picture: its left and top edges stay on the picture's.
    editing.enterWidth(500);
    editing.moveSelection({10, 0});
    EXPECT_EQ(editing.selection().topLeft(), QPoint(0, 150));
}

TEST(ImageEditing, CropResizeAndRestore)
{
    const QImage original = quadrants({400, 200});
    ImageEditing editing(original);
    editing.enterWidth(200);
    editing.enterHeight(100);
    editing.moveSelection({200, 100});
    editing.crop();
    EXPECT_EQ(editing.picture().size(), QSize(200, 100));
    EXPECT_EQ(editing.picture().pixelColor(10, 10), QColor(Qt::yellow));
    EXPECT_EQ(editing.selection().topLeft(), QPoint(0, 0));

    editing.enterWidth(50);
    editing.enterHeight(20);
    editing.resize();
    EXPECT_EQ(editing.picture().size(), QSize(50, 20));

    editing.enterAngle(90);
    editing.restore();
    EXPECT_EQ(editing.picture(), original);
    EXPECT_EQ(editing.entered(), QSize(400, 200));
    EXPECT_EQ(editing.angle(), 0);
    EXPECT_EQ(editing.selection(), QRect(0, 0, 400, 200));
}

TEST(ImageEditing, RotateTurnsByTheNearestQuarterTurn)
{
    const struct {
        int angle;
        int turn;
    } cases[] = {{45, 90}, {44, 0}, {46, 90}, {-45, 0}, {-46, -90}, {135, 180}, {270, 270}, {0, 0}, {400, 360}};
    for (const auto &c : cases)
        EXPECT_EQ(nearestQuarterTurn(c.angle), c.turn) << c.angle;

    ImageEditing editing(quadrants({400, 200}));
    editing.setKeepRatio(true);
    editing.enterAngle(45);
    editing.rotate();
    EXPECT_EQ(editing.angle(), 90);
    // Turned clockwise: the red top-left corner is now top right.
    EXPECT_EQ(editing.picture().size(), QSize(200, 400));
    EXPECT_EQ(editing.picture().pixelColor(190, 10), QColor(Qt::red));
    EXPECT_EQ(editing.picture().pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(editing.entered(), QSize(200, 400));
    // The ratio follows the turned picture.
    editing.enterWidth(100);
    EXPECT_EQ(editing.entered(), QSize(100, 201));
    editing.enterAngle(-90);
    editing.rotate();
    EXPECT_EQ(editing.picture().pixelColor(10, 10), QColor(Qt::red));
}

TEST(SignatureFiles, LeftoversMakeTheNextNameCountOn)
{
    QTemporaryDir folder;
    const QString base = folder.path() + QLatin1Char('/');
    EXPECT_EQ(nextSignatureFile(base), base + QStringLiteral("tempSig.bmp"));
    for (const char *leftover : {"tempSig.bmp", "tempSig0.bmp", "tempSig1.bmp"}) {
        QFile file(base + QString::fromLatin1(leftover));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(nextSignatureFile(base), base + QStringLiteral("tempSig2.bmp"));
    QFile::remove(base + QStringLiteral("tempSig0.bmp"));
    EXPECT_EQ(nextSignatureFile(base), base + QStringLiteral("tempSig0.bmp"));
}

// The photograph store of an "MSSQL" card-holder database: numbered bitmap
// files in the card-holder's folder, the first free number taken.
TEST(PhotoFiles, TheNextPhotographTakesTheFirstFreeNumber)
{
    QTemporaryDir folder;
    const QString global = folder.path() + QLatin1Char('/');
    QImage photo(30, 40, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QString staffFolder = global + QStringLiteral("qorid/1001/");
    for (const char *name : {"0.bmp", "1.bmp"}) {
        const auto written = storePictureFile(global, QStringLiteral("1001"), photo);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_EQ(*written, staffFolder + QString::fromLatin1(name));
    }
    const auto third = storePictureFile(global, QStringLiteral("1001"), photo);
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(*third, staffFolder + QStringLiteral("2.bmp"));
    EXPECT_EQ(QImage(*third).size(), QSize(30, 40));
    // A staff number never leads out of the picture folder.
    EXPECT_FALSE(storePictureFile(global, QStringLiteral(".."), photo).ok());
    EXPECT_FALSE(storePictureFile(global, QStringLiteral("a/b"), photo).ok());
}

} // namespace
