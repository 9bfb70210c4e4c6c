#pragma once
// What the image editor does to a picture: crop to a selection rectangle
// dragged over it, resize with or without keeping the ratio, turn by a
// multiple of 90 degrees, and restore the picture it opened with.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace qorid {

// The multiple of 90 nearest to `angle`; a tie goes upwards (45 gives 90,
// -45 gives 0).
int nearestQuarterTurn(int angle);

class ImageEditing {
public:
    explicit ImageEditing(QImage picture);

    const QImage &picture() const { return m_picture; }
    // The width and height entries; the selection rectangle has this size.
    QSize entered() const { return m_entered; }
    // Where the selection rectangle is, over the picture.
    QRect selection() const { return QRect(m_selectionAt, m_entered); }
    bool keepsRatio() const { return m_keepRatio; }
    int angle() const { return m_angle; }

    void setKeepRatio(bool keep) { m_keepRatio = keep; }
    // A new width; with the ratio kept the height becomes the whole part of
    // width × height/width ratio plus 1 (0 for width 0). The height the same
    // way round.
    void enterWidth(int width);
    void enterHeight(int height);
    void enterAngle(int angle) { m_angle = angle; }

    // Moves the selection by `delta`, then back inside the picture.
    void moveSelection(QPoint delta);
    // "Capture Image": the part under the selection becomes the picture.
    void crop();
    // "Resize Image": the picture stretched to the entered size.
    void resize();
    // "Rotate": the angle goes to the nearest multiple of 90 and the picture
    // turns by it, clockwise; the entries take the turned picture's size.
    void rotate();
    // "Restore Image": the picture as the editor opened with it.
    void restore();

private:
    void keepSelectionInside();
    void takeRatios();

    QImage m_original;
    QImage m_picture;
    QSize m_entered;
    QPoint m_selectionAt;
    bool m_keepRatio = false;
    double m_heightPerWidth = 1.0;
    double m_widthPerHeight = 1.0;
    int m_angle = 0;
};

} // namespace qorid
