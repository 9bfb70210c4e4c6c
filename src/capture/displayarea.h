#pragma once
// The Display Area of the capture window: the part of the live picture that
// becomes the photograph. The live picture fills a 320 × 240 video area,
// scaled to the video area's height and centred; the Display Area has the
// proportions of the card template's photo frame, so the stored photograph
// fills that frame without distortion.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace qorid {

inline constexpr QSize kVideoAreaSize{320, 240};
// The photo frame assumed when the caller has none (no template, or a frame
// without a size): the image chooser's thumbnail box, 150 wide, 200 high.
inline constexpr QSize kDefaultPhotoFrame{150, 200};

// The centred Display Area, in video-area coordinates, for a photo frame of
// W × H: with s = 240 / H, a frame whose W × s fits in 320 gets the full
// height and a width of s × W; a wider frame gets the full width and a
// height of (320 / W) × H. Both rounded to the nearest whole number, an
// exact half to the even neighbour.
QRect displayAreaFor(QSize photoFrame);

// Where a picture of `pictureSize` lies in the video area.
QRectF pictureInVideoArea(QSize pictureSize);

// The rectangle of a picture of `pictureSize` that `area` (video-area
// coordinates) covers. For the centred area of a full-height frame this is
// the strip c = area width × h / 240 wide (rounded), starting at
// x = (w div 2) − (c div 2), over the full height.
QRect cropRectFor(QRect area, QSize pictureSize);

// The inverse: where the rectangle `crop` of a picture lies in the video area.
QRectF videoAreaRectFor(QRect crop, QSize pictureSize);

// A copy of the part of `picture` under `crop`; whatever of the rectangle
// lies outside the picture stays white.
QImage cropPicture(const QImage &picture, QRect crop);

} // namespace qorid
