#include "capture/faceframer.h"

#include "capture/displayarea.h"

#include <algorithm>
#include <cmath>

namespace qorid {

namespace {

// A second face whose height reaches this share of the largest one's makes
// the picture ambiguous.
constexpr double kSimilarFaceShare = 0.8;

// Where the rectangle's near edge goes along one axis: inside the picture
// when it fits, centred over a picture smaller than it.
double placeInside(double start, double length, double pictureLength)
{
    if (length > pictureLength)
        return (pictureLength - length) / 2.0;
    return std::clamp(start, 0.0, pictureLength - length);
}

} // namespace

QRect frameAroundFace(QRect face, QSize pictureSize, QSize photoFrame, const FramingRule &rule)
{
    if (photoFrame.width() <= 0 || photoFrame.height() <= 0)
        photoFrame = kDefaultPhotoFrame;
    const double aspect = double(photoFrame.width()) / photoFrame.height();
    const double fx = face.x() + face.width() / 2.0;
    const double fy = face.y() + face.height() / 2.0;
    double height = face.height() / rule.faceHeightShare;
    double width = height * aspect;

    // The largest scale at which the rectangle, anchored at the face, stays
    // inside the picture on every side.
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    double scale = 1.0;
    scale = std::min(scale, fx / (rule.faceCentreX * width));
    scale = std::min(scale, (w - fx) / ((1.0 - rule.faceCentreX) * width));
    scale = std::min(scale, fy / (rule.faceCentreY * height));
    scale = std::min(scale, (h - fy) / ((1.0 - rule.faceCentreY) * height));
    scale = std::clamp(scale, rule.smallestScale, 1.0);
    width *= scale;
    height *= scale;

    const double left = placeInside(fx - rule.faceCentreX * width, width, w);
    const double top = placeInside(fy - rule.faceCentreY * height, height, h);
    return QRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(width)), int(std::lround(height)));
}

Framing FaceFramer::frame(const QImage &picture, QSize photoFrame) const
{
    Framing framing;
    const std::vector<QRect> faces = m_finder.find(picture);
    framing.faceCount = int(faces.size());
    if (faces.empty())
        return framing;
    framing.face = faces.front();
    framing.ambiguous = faces.size() > 1 && faces[1].height() >= kSimilarFaceShare * faces.front().height();
    framing.crop = frameAroundFace(framing.face, picture.size(), photoFrame, m_rule);
    return framing;
}

} // namespace qorid
