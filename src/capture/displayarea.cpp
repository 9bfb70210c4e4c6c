/*
 * Converts between the card's photo frame, the 320 × 240 video area and the camera picture:
 * displayAreaFor places the Display Area in the video area, cropRectFor turns an area into picture
 * pixels, videoAreaRectFor maps a crop back, and cropPicture cuts it out. Each conversion scales
 * by the ratio of the video area's height to the picture's height, the same scale
 * pictureInVideoArea uses to place the picture.
 */
#include "capture/displayarea.h"

#include "design/sizeunits.h"

#include <QPainter>

namespace qorid {

namespace {

int rounded(double value) { return int(roundHalfToEven(value)); }

// A frame with no width or no height is replaced by the 150 × 200 default.
QSize usableFrame(QSize photoFrame) { return photoFrame.width() > 0 && photoFrame.height() > 0 ? photoFrame : kDefaultPhotoFrame; }

} // namespace

QRect displayAreaFor(QSize photoFrame)
{
    const QSize frame = usableFrame(photoFrame);
    const int videoWidth = kVideoAreaSize.width();
    const int videoHeight = kVideoAreaSize.height();
    // W × (240 / H) > 320, compared in whole numbers.
    if (qint64(frame.width()) * videoHeight > qint64(videoWidth) * frame.height()) {
        const int height = rounded(double(videoWidth) * frame.height() / frame.width());
        return QRect(0, (videoHeight - height) / 2, videoWidth, height);
    }
    const int width = rounded(double(videoHeight) * frame.width() / frame.height());
    return QRect((videoWidth - width) / 2, 0, width, videoHeight);
}

QRectF pictureInVideoArea(QSize pictureSize)
{
    // An empty picture is taken to fill the whole video area, which avoids dividing by a zero
    // height.
    if (pictureSize.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(kVideoAreaSize));
    const double k = double(kVideoAreaSize.height()) / pictureSize.height();
    const double width = pictureSize.width() * k;
    return QRectF((kVideoAreaSize.width() - width) / 2.0, 0, width, kVideoAreaSize.height());
}

QRect cropRectFor(QRect area, QSize pictureSize)
{
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    const double videoHeight = kVideoAreaSize.height();
    // Products before the division, so that exact halves stay exact.
    const int c = rounded(double(area.width()) * h / videoHeight);
    const int ch = rounded(double(area.height()) * h / videoHeight);
    // The area's centre from the video area's centre, in half pixels.
    const int offsetX = 2 * area.x() + area.width() - kVideoAreaSize.width();
    const int offsetY = 2 * area.y() + area.height() - kVideoAreaSize.height();
    // For area (70, 0, 180, 240) on a 640 × 480 picture: c = 360, ch = 480, both offsets 0, giving
    // the crop (140, 0, 360, 480).
    const int dx = rounded(double(offsetX) * h / (2 * videoHeight));
    const int dy = rounded(double(offsetY) * h / (2 * videoHeight));
    return QRect(w / 2 - c / 2 + dx, h / 2 - ch / 2 + dy, c, ch);
}

QRectF videoAreaRectFor(QRect crop, QSize pictureSize)
{
    if (pictureSize.isEmpty())
        return QRectF();
    const double k = double(kVideoAreaSize.height()) / pictureSize.height();
    const QRectF picture = pictureInVideoArea(pictureSize);
    return QRectF(picture.x() + crop.x() * k, crop.y() * k, crop.width() * k, crop.height() * k);
}

QImage cropPicture(const QImage &picture, QRect crop)
{
    // An empty crop gives a null image.
    if (crop.isEmpty())
        return QImage();
    QImage cropped(crop.size(), QImage::Format_RGB32);
    cropped.fill(Qt::white);
    const QRect inside = crop & picture.rect();
    if (!inside.isEmpty()) {
        QPainter painter(&cropped);
        // Only the overlap is copied, at its offset inside the crop.
        painter.drawImage(inside.topLeft() - crop.topLeft(), picture, inside);
    }
    return cropped;
}

} // namespace qorid
