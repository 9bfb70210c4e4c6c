#pragma once
// The template editor's canvas: the card of the template being designed,
// painted by the one card painter, with its labels and picture frames
// dragged into place by the mouse and nudged by the arrow keys.
//
// A left-button press on a label or a visible frame selects it and starts a
// drag; the element follows the mouse and comes to rest, by the end-of-drag
// rules, where the button is released (released outside the canvas, it
// stays where it was). A right-button press on a label asks for the label
// menu, anywhere else for the canvas menu. Ctrl with a press adds to or
// takes from the selection. The arrow keys move the selection by one
// pixel, with Shift by ten.

#include "design/templatedesign.h"

#include <QWidget>

#include <optional>

namespace qorid {

// A label (by name), a picture frame or the barcode or QR code on the
// canvas.
struct CanvasElement {
    QString label; // empty for a frame or the code
    CardFrameKind frame = CardFrameKind::Photo;
    bool code = false;

    static CanvasElement barcode() { return CanvasElement{QString(), CardFrameKind::Photo, true}; }
    bool isLabel() const { return !label.isEmpty(); }
    bool isCode() const { return code && label.isEmpty(); }
    bool operator==(const CanvasElement &other) const;
};

class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit EditorCanvas(TemplateDesign &design, QWidget *parent = nullptr);

    // The topmost element under `point` (labels over frames over the code,
    // which is painted into the background); none over the bare card or
    // outside it.
    std::optional<CanvasElement> elementAt(QPoint point) const;
    QRect elementRect(const CanvasElement &element) const;

    const std::vector<CanvasElement> &selection() const { return m_selection; }
    void select(const std::vector<CanvasElement> &elements);
    // The selection's box on the card; empty when nothing is selected.
    QRect selectionRect() const;
    // Drops selected labels the canvas no longer has (after a delete or an
    // undo), then repaints.
    void refresh();

    // Where a dragged element may come to rest: this canvas and the card's
    // height.
    DropArea dropArea() const;
    bool isDragging() const { return m_drag.has_value(); }
    void cancelDrag();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void labelMenuRequested(const QString &name, const QPoint &globalPosition);
    // `canvasPosition`: the point pressed, where a label added from the
    // menu goes.
    void canvasMenuRequested(const QPoint &globalPosition, const QPoint &canvasPosition);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Drag {
        CanvasElement element;
        QPoint grab;  // the mouse inside the element when the drag began
        QPoint start; // where the element was
        QPoint now;   // where it is shown while dragged
    };

    void pressLeft(QMouseEvent *event, const std::optional<CanvasElement> &hit);
    void toggleSelected(const CanvasElement &element);
    bool isSelected(const CanvasElement &element) const;
    void paintOverlay(QPainter &painter, const CardModel &shown) const;
    void nudge(QPoint step);

    TemplateDesign &m_design;
    std::vector<CanvasElement> m_selection;
    std::optional<Drag> m_drag;
};

} // namespace qorid
