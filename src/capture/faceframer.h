#pragma once
// Automatic framing: places the photograph's rectangle around the detected
// face so that head and shoulders fill every card's photo the same way: the
// face takes the same share of the photograph's height and sits at the same
// point of it, whatever the distance to the camera or the face's place in
// the picture.

#include "capture/facefinder.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace qorid {

// Where the face goes in the photograph.
struct FramingRule {
    double faceHeightShare = 0.5; // the face box's height / the photograph's height
    double faceCentreX = 0.5;     // the face box's centre, as a share of the width
    double faceCentreY = 0.43;    // ... and of the height, from the top
    // How far the rectangle may shrink to stay inside the picture with the
    // face at its place: at 0.6 the face takes at most 5/6 of the height, so
    // a face near the picture's edge is still framed like every other one.
    double smallestScale = 0.6;
};

// The rectangle with the proportions of `photoFrame` that puts `face` where
// `rule` says, in a picture of `pictureSize`. When that rectangle would reach
// out of the picture it first shrinks around the face (down to
// `smallestScale`), which keeps the face at its place; then it is moved
// inside; a picture smaller than the rectangle leaves white margins.
QRect frameAroundFace(QRect face, QSize pictureSize, QSize photoFrame, const FramingRule &rule = {});

inline const QString kNoFaceFound = QStringLiteral("No face was found in the picture.");
inline const QString kSeveralFaces = QStringLiteral("Several faces of a similar size were found in the picture.");

struct Framing {
    std::optional<QRect> crop; // the framed rectangle; none when no face was found
    QRect face;                // the face framed
    int faceCount = 0;
    // A second face nearly as large as the first: the picture may show
    // someone else as prominently as the card-holder.
    bool ambiguous = false;
};

class FaceFramer {
public:
    explicit FaceFramer(FaceFinder finder, FramingRule rule = {}) : m_finder(std::move(finder)), m_rule(rule) {}

    // Frames the largest face of `picture` for a photo frame of `photoFrame`.
    Framing frame(const QImage &picture, QSize photoFrame) const;

private:
    FaceFinder m_finder;
    FramingRule m_rule;
};

} // namespace qorid
