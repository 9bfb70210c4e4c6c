/*
 * Shows the capture window's video area and lets the operator drag the Display Area over it. Each
 * setter stores its value and asks for a repaint. A repaint fills the widget black, draws the
 * picture into the area, then dims everything outside the Display Area and outlines it in red. A
 * left press inside the Display Area starts a grab, each move reports the step since the previous
 * event, and a release ends the grab.
 */
#include "capture/ui/videoview.h"

#include "capture/displayarea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qorid {

VideoView::VideoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoArea"));
    setFixedSize(kVideoAreaSize);
    setCursor(Qt::OpenHandCursor);
}

void VideoView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void VideoView::setDisplayArea(std::optional<QRectF> area)
{
    m_area = area;
    update();
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureInVideoArea(m_picture.size()), m_picture);
    }
    if (!m_area)
        return;
    // The picture outside the Display Area is covered, so the operator sees
    // the photograph as it will be stored.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(*m_area);
    painter.fillPath(outside.subtracted(inside), QColor(64, 64, 64, 200));
    painter.setPen(QPen(Qt::red, 2));
    // The 2-pixel pen straddles the line it draws, so insetting by one pixel keeps the outline
    // within the Display Area's own edge.
    painter.drawRect(m_area->adjusted(1, 1, -1, -1));
}

void VideoView::mousePressEvent(QMouseEvent *event)
{
    // A press outside the Display Area, or with no Display Area set, starts no grab, so later
    // moves emit nothing.
    if (event->button() == Qt::LeftButton && m_area && m_area->contains(event->position())) {
        m_grab = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void VideoView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_grab)
        return;
    const QPointF delta = event->position() - *m_grab;
    // Moving the grab point on each event makes every delta a step from the previous event rather
    // than from the press, so a listener adds them up.
    m_grab = event->position();
    emit displayAreaDragged(delta);
}

void VideoView::mouseReleaseEvent(QMouseEvent *)
{
    m_grab.reset();
    setCursor(Qt::OpenHandCursor);
}

} // namespace qorid
