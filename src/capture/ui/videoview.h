#pragma once
// The capture window's 320 × 240 video area ("VideoArea"): the live picture
// or the loaded file, scaled to the area's height and centred, with the
// Display Area marked in red and everything outside it dimmed. The operator
// drags the Display Area to move it.

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace qorid {

class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // The Display Area in video-area coordinates; none hides it.
    void setDisplayArea(std::optional<QRectF> area);
    std::optional<QRectF> displayArea() const { return m_area; }

signals:
    // The operator dragged the Display Area by `delta` video-area pixels.
    void displayAreaDragged(QPointF delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    std::optional<QRectF> m_area;
    std::optional<QPointF> m_grab;
};

} // namespace qorid
