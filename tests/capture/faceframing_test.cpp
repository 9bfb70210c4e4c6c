// Automatic framing on real photographs: the portrait facedetect ships, at
// several sizes and places, and its photograph without a face.

#include "capture/displayarea.h"
#include "capture/faceframer.h"
#include "capture/photocapture.h"

#include "capture/portraits.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class FaceFraming : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QImage(kPortraitFile).isNull()) << "the test photographs come with the package facedetect";
        auto opened = FaceFinder::open();
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        finder.emplace(std::move(opened).value());
    }

    std::optional<FaceFinder> finder;
};

QPointF centreOf(QRect r) { return QPointF(r.x() + r.width() / 2.0, r.y() + r.height() / 2.0); }

TEST_F(FaceFraming, TheFaceSitsAtTheSamePlaceOfEveryCrop)
{
    const FaceFramer framer(*finder);
    const FramingRule rule;
    const std::vector<KnownPortrait> portraits = knownPortraits();
    ASSERT_EQ(portraits.size(), 6u);
    for (const QSize frame : {QSize(120, 160), QSize(160, 120)}) {
        for (const KnownPortrait &portrait : portraits) {
            SCOPED_TRACE(portrait.name.toStdString() + " in a frame " + std::to_string(frame.width()) + " x " + std::to_string(frame.height()));
            const Framing framing = framer.frame(portrait.picture, frame);
            ASSERT_TRUE(framing.crop.has_value());
            EXPECT_EQ(framing.faceCount, 1);
            // The face found is the one in the photograph.
            EXPECT_TRUE(framing.face.contains(portrait.eyes.toPoint()));
            EXPECT_TRUE(framing.face.contains(portrait.mouth.toPoint()));

            const QRect crop = *framing.crop;
            EXPECT_NEAR(double(crop.width()) / crop.height(), double(frame.width()) / frame.height(), 0.01);
            EXPECT_TRUE(portrait.picture.rect().contains(crop));

            // Found again in the crop itself, the face is where the rule puts it.
            const QImage photograph = cropPicture(portrait.picture, crop);
            const std::vector<QRect> again = finder->find(photograph);
            ASSERT_FALSE(again.empty());
            const QPointF centre = centreOf(again.front());
            EXPECT_NEAR(centre.x() / photograph.width(), rule.faceCentreX, 0.03);
            EXPECT_NEAR(centre.y() / photograph.height(), rule.faceCentreY, 0.03);
        }
    }
}

TEST_F(FaceFraming, APhotographWithoutAFaceHasNoFrame)
{
    const FaceFramer framer(*finder);
    const QImage noFace(kNoFaceFile);
    ASSERT_FALSE(noFace.isNull());
    const Framing framing = framer.frame(noFace, {120, 160});
    EXPECT_FALSE(framing.crop.has_value());
    EXPECT_EQ(framing.faceCount, 0);
    const auto refused = frameAutomatically(framer, noFace, {120, 160});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kNoFaceFound);
    EXPECT_TRUE(finder->find(QImage()).empty());
    EXPECT_TRUE(finder->find(QImage(10, 10, QImage::Format_RGB32)).empty());
}

TEST_F(FaceFraming, TwoFacesOfASizeAreAmbiguousABackgroundFaceIsNot)
{
    const FaceFramer framer(*finder);
    const QImage portrait(kPortraitFile);
    QImage pair(1100, 560, QImage::Format_RGB32);
    pair.fill(Qt::white);
    {
        QPainter painter(&pair);
        painter.drawImage(QPoint(20, 20), portrait);
        painter.drawImage(QPoint(560, 30), portrait.mirrored(true, false));
    }
    const Framing both = framer.frame(pair, {120, 160});
    EXPECT_EQ(both.faceCount, 2);
    EXPECT_TRUE(both.ambiguous);
    const auto refused = frameAutomatically(framer, pair, {120, 160});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kSeveralFaces);

    // A small face behind the card-holder (a poster, a passer-by) leaves the
    // card-holder framed.
    QImage withPoster = pair.copy(0, 0, 1100, 560);
    {
        QPainter painter(&withPoster);
        painter.fillRect(QRect(540, 0, 560, 560), Qt::white);
        painter.drawImage(QRect(700, 150, 256, 256), portrait);
    }
    const Framing one = framer.frame(withPoster, {120, 160});
    EXPECT_EQ(one.faceCount, 2);
    EXPECT_FALSE(one.ambiguous);
    EXPECT_LT(one.face.right(), 540);
    EXPECT_TRUE(frameAutomatically(framer, withPoster, {120, 160}).ok());
}

TEST_F(FaceFraming, AFaceNearTheEdgeShrinksTheFrameThenMovesItInside)
{
    const QSize picture(600, 400);
    const FramingRule rule;
    // Room enough: the face's centre at exactly the rule's place.
    const QRect roomy = frameAroundFace(QRect(250, 100, 100, 100), picture, {3, 4}, rule);
    EXPECT_EQ(roomy, QRect(225, 64, 150, 200));
    // Near the top: the frame shrinks around the face, which stays put.
    const QRect shrunk = frameAroundFace(QRect(250, 30, 100, 100), picture, {3, 4}, rule);
    EXPECT_LT(shrunk.height(), 200);
    EXPECT_GE(shrunk.height(), 160);
    EXPECT_NEAR((80.0 - shrunk.y()) / shrunk.height(), rule.faceCentreY, 0.01);
    EXPECT_GE(shrunk.y(), 0);
    // Against the left edge: shrunk further, the face still at its place.
    const QRect closer = frameAroundFace(QRect(0, 100, 100, 100), picture, {3, 4}, rule);
    EXPECT_EQ(closer, QRect(0, 93, 100, 133));
    // In a wide frame that would need more than the smallest scale: moved inside.
    const QRect moved = frameAroundFace(QRect(0, 100, 100, 100), picture, {4, 3}, rule);
    EXPECT_EQ(moved.x(), 0);
    EXPECT_EQ(moved.height(), 120);
    // Taller than the picture: centred over its height, white margins.
    const QRect margins = frameAroundFace(QRect(0, 0, 300, 300), {300, 300}, {3, 4}, rule);
    EXPECT_EQ(margins, QRect(15, -30, 270, 360));
}

} // namespace
