#pragma once
// The signing area: a pen-capture widget taking strokes from a mouse, a
// touch screen or a tablet pen (whose pressure sets the line width). It
// offers the five operations the signature window uses: switch capture on,
// clear, count the pen points, write the signature to a bitmap file, and
// show a picture behind the signing area.

#include "platform/result.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace qorid {

inline constexpr QSize kSigningAreaSize{500, 200};

class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget *parent = nullptr);

    // Pen input is taken only while capture is on.
    void setCaptureEnabled(bool enabled) { m_capturing = enabled; }
    bool captureEnabled() const { return m_capturing; }
    // Clears the signing area and the points counted.
    void clear();
    // The pen points captured since the last clear: every position the pen
    // touched, a single dot being one.
    int pointCount() const { return m_points; }
    // Writes the signature, black ink on white without the background
    // picture, as a 24-bit bitmap file, through a temporary file.
    Status writeBitmap(const QString &path) const;
    // Shows the picture file `path` behind the signing area, scaled into it;
    // an empty path shows none.
    Status showBackground(const QString &path);

    const QImage &background() const { return m_background; }
    // The signature as writeBitmap writes it.
    QImage signature() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    void penDown(QPointF at, double width);
    void penMove(QPointF at, double width);
    void penUp();

    QImage m_ink; // the strokes, on a see-through sheet
    QImage m_background;
    std::optional<QPointF> m_last;
    int m_points = 0;
    bool m_capturing = false;
};

} // namespace qorid
