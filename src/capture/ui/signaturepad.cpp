/*
 * Records strokes on a transparent ink image the size of the signing area and paints it over a
 * white page and an optional centred background. Mouse, tablet and touch input all go through
 * penDown, penMove and penUp, which draw only while capture is on and count each point drawn.
 * signature and writeBitmap flatten only the ink onto white, so the background never reaches the
 * file.
 */
#include "capture/ui/signaturepad.h"

#include "capture/picturereader.h"
#include "design/templatepictures.h"

#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTabletEvent>
#include <QTouchEvent>

namespace qorid {

namespace {

// Used for the mouse and for touch screens that report no pressure. Tablet pressure is clamped to
// 0–1 in penWidth, so a pressure of 0.5 gives 0.75 + 1.625 = 2.375 px.
constexpr double kMouseWidth = 2.0;

// A tablet pen draws from a hairline at the lightest touch to 4 pixels.
double penWidth(double pressure) { return 0.75 + 3.25 * std::clamp(pressure, 0.0, 1.0); }

} // namespace

// The ink image is premultiplied ARGB so that its undrawn parts stay see-through; it is filled
// with transparency below because a new QImage holds uninitialised pixels.
SignaturePad::SignaturePad(QWidget *parent) : QWidget(parent), m_ink(kSigningAreaSize, QImage::Format_ARGB32_Premultiplied)
{
    setObjectName(QStringLiteral("SigPlus1"));
    setFixedSize(kSigningAreaSize);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // With tablet tracking off, a pen hovering above the tablet sends no move events.
    setAttribute(Qt::WA_TabletTracking, false);
    setCursor(Qt::CrossCursor);
    m_ink.fill(Qt::transparent);
}

void SignaturePad::clear()
{
    m_ink.fill(Qt::transparent);
    m_points = 0;
    // Resetting the last point stops the next move from joining onto a stroke that was cleared.
    m_last.reset();
    update();
}

QImage SignaturePad::signature() const
{
    // An RGB32 page has no alpha, so the transparent parts of the ink come out white.
    QImage page(m_ink.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QPoint(0, 0), m_ink);
    return page;
}

Status SignaturePad::writeBitmap(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bitmapBytes(signature())) < 0 || !file.commit())
        return makeError(QStringLiteral("The signature cannot be written to %1: %2").arg(path, file.errorString()));
    return Status::success();
}

Status SignaturePad::showBackground(const QString &path)
{
    // The old background is dropped first, so an empty path or a failed read leaves no background
    // shown.
    m_background = QImage();
    update();
    if (path.isEmpty())
        return Status::success();
    const auto picture = readBoundedPicture(path);
    if (!picture)
        return makeError(picture.error());
    m_background = picture->scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Status::success();
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Centres the scaled picture: a 500 × 100 picture is drawn 50 px down.
    if (!m_background.isNull())
        painter.drawImage(QPoint((width() - m_background.width()) / 2, (height() - m_background.height()) / 2), m_background);
    painter.drawImage(QPoint(0, 0), m_ink);
    painter.setPen(Qt::gray);
    // The rectangle is shrunk by one pixel so that the right and bottom border lines fall inside
    // the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SignaturePad::penDown(QPointF at, double width)
{
    if (!m_capturing)
        return;
    ++m_points;
    m_last = at;
    QPainter painter(&m_ink);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // A press leaves a dot, so a single tap is counted and seen as one point.
    painter.drawEllipse(at, width / 2, width / 2);
    update();
}

void SignaturePad::penMove(QPointF at, double width)
{
    // Moves without an earlier press, or after penUp, are ignored.
    if (!m_capturing || !m_last)
        return;
    ++m_points;
    QPainter painter(&m_ink);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(*m_last, at);
    m_last = at;
    update();
}

void SignaturePad::penUp() { m_last.reset(); }

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        penDown(event->position(), kMouseWidth);
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        penMove(event->position(), kMouseWidth);
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        penUp();
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    // Taken here, the pen's events do not come again as mouse events.
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress: penDown(event->position(), penWidth(event->pressure())); break;
    case QEvent::TabletMove:
        if (event->buttons() & Qt::LeftButton)
            penMove(event->position(), penWidth(event->pressure()));
        break;
    case QEvent::TabletRelease: penUp(); break;
    default: break;
    }
}

bool SignaturePad::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // A touch event without points is consumed and draws nothing.
        if (touch->points().isEmpty())
            return true;
        const QEventPoint &point = touch->points().front();
        // The touch point's pressure is used only when the device reports that it has pressure;
        // otherwise the fixed mouse width applies.
        const bool pressure = touch->device() && touch->device()->capabilities().testFlag(QInputDevice::Capability::Pressure);
        const double width = pressure ? penWidth(point.pressure()) : kMouseWidth;
        // Only the first touch point draws, so a second finger cannot start a stroke of its own.
        if (event->type() == QEvent::TouchBegin)
            penDown(point.position(), width);
        else if (event->type() == QEvent::TouchUpdate)
            penMove(point.position(), width);
        else
            penUp();
        event->accept();
        return true;
    }
    default: return QWidget::event(event);
    }
}

} // namespace qorid
