/*
 * Holds a picture under edit along with the width and height entries, which are also the selection
 * rectangle's size, and the selection's top-left corner. enterWidth and enterHeight change the
 * entries, deriving the other side from ratios taken from the picture. crop, resize and rotate
 * replace the picture, and restore returns to the copy kept at construction. crop, rotate and
 * restore put the selection back at the corner.
 */
#include "design/imageediting.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace qorid {

int nearestQuarterTurn(int angle)
{
    int up = angle;
    int down = angle;
    // Walks outwards one degree at a time in both directions; up is tested first, so a tie such as
    // 45 gives 90.
    while (up % 90 != 0 && down % 90 != 0) {
        ++up;
        --down;
    }
    return up % 90 == 0 ? up : down;
}

ImageEditing::ImageEditing(QImage picture) : m_original(picture), m_picture(std::move(picture)), m_entered(m_picture.size()) { takeRatios(); }

void ImageEditing::takeRatios()
{
    // A picture with no width or height keeps the previous ratios, 1.0 for a new editor, which
    // avoids dividing by zero.
    if (m_picture.width() > 0 && m_picture.height() > 0) {
        m_heightPerWidth = double(m_picture.height()) / m_picture.width();
        m_widthPerHeight = double(m_picture.width()) / m_picture.height();
    }
}

void ImageEditing::enterWidth(int width)
{
    m_entered.setWidth(std::max(0, width));
    // With a 200×100 picture the ratio is 0.5, so a width of 150 gives a height of int(75.0) + 1 =
    // 76.
    if (m_keepRatio)
        m_entered.setHeight(m_entered.width() == 0 ? 0 : int(m_entered.width() * m_heightPerWidth) + 1);
}

void ImageEditing::enterHeight(int height)
{
    m_entered.setHeight(std::max(0, height));
    if (m_keepRatio)
        m_entered.setWidth(m_entered.height() == 0 ? 0 : int(m_entered.height() * m_widthPerHeight) + 1);
}

void ImageEditing::keepSelectionInside()
{
    // The right and bottom edges first, so that a selection larger than the
    // picture keeps its left and top edges on the picture's.
    m_selectionAt.setX(std::max(0, std::min(m_selectionAt.x(), m_picture.width() - m_entered.width())));
    m_selectionAt.setY(std::max(0, std::min(m_selectionAt.y(), m_picture.height() - m_entered.height())));
}

void ImageEditing::moveSelection(QPoint delta)
{
    m_selectionAt += delta;
    keepSelectionInside();
}

void ImageEditing::crop()
{
    if (m_entered.isEmpty())
        return;
    // Areas of the selection that lie off the picture stay white, because only the overlap is
    // drawn, shifted by the selection's corner.
    QImage cropped(m_entered, QImage::Format_RGB32);
    cropped.fill(Qt::white);
    const QRect inside = selection() & m_picture.rect();
    if (!inside.isEmpty()) {
        QPainter painter(&cropped);
        painter.drawImage(inside.topLeft() - m_selectionAt, m_picture, inside);
    }
    m_picture = cropped;
    m_selectionAt = QPoint(0, 0);
}

void ImageEditing::resize()
{
    if (m_entered.isEmpty())
        return;
    m_picture = m_picture.scaled(m_entered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The entries now equal the picture's size, so this clamp brings the selection back to (0, 0).
    keepSelectionInside();
}

void ImageEditing::rotate()
{
    m_angle = nearestQuarterTurn(m_angle);
    // Normalises into 0..359, so an entered angle of -90 becomes a 270-degree turn.
    const int turn = ((m_angle % 360) + 360) % 360;
    if (turn != 0) {
        m_picture = m_picture.transformed(QTransform().rotate(turn));
        // A quarter turn swaps width and height, so the ratios swap too; a half turn leaves them
        // as they are.
        if (turn != 180)
            std::swap(m_heightPerWidth, m_widthPerHeight);
    }
    m_entered = m_picture.size();
    m_selectionAt = QPoint(0, 0);
}

void ImageEditing::restore()
{
    m_picture = m_original;
    m_entered = m_picture.size();
    m_selectionAt = QPoint(0, 0);
    m_angle = 0;
    takeRatios();
}

} // namespace qorid
