/*
 * Draws the card design and lets the user pick, drag and nudge its labels, picture frames and
 * code. All positions are read from the referenced TemplateDesign, and moves go back only through
 * the design's drop and nudge calls; m_selection holds the picked elements and m_drag the one
 * element being dragged. During a drag, painting and selectionRect show that element at the drag
 * position without changing the design, which changes only on release. Selection and drag changes
 * emit selectionChanged, and refresh drops selections whose elements the design no longer has.
 */
#include "design/ui/editorcanvas.h"

#include "design/cardpainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace qorid {

namespace {

// The room around the card the canvas keeps.
constexpr int kMargin = 8;
// An empty label is this wide on the canvas, so that it can still be found.
constexpr int kEmptyLabelWidth = 8;

// Frames are hit-tested in this order, so where the Signature frame overlaps Logo or Photo, a
// press picks Signature.
constexpr CardFrameKind kFramesTopFirst[] = {CardFrameKind::Signature, CardFrameKind::Logo, CardFrameKind::Photo};

// Caption painted inside a visible frame that has no picture yet.
QString frameTitle(CardFrameKind frame)
{
    switch (frame) {
    case CardFrameKind::Photo: return QStringLiteral("Employee");
    case CardFrameKind::Logo: return QStringLiteral("Logo");
    case CardFrameKind::Signature: return QStringLiteral("Signature");
    }
    return {};
}

// Where a label can be found with the mouse: its text's box, an empty one
// a few pixels wide.
QRect labelArea(const CardText &text)
{
    QRect area = textArea(text);
    // Only the width is widened; e.g. a label whose text box is 0 by 12 is found in an 8 by 12
    // area.
    if (area.width() < kEmptyLabelWidth)
        area.setWidth(kEmptyLabelWidth);
    return area;
}

} // namespace

// Labels compare by name ignoring case, so "Name" and "NAME" are the same element; the code equals
// only the code; otherwise frames compare by kind.
bool CanvasElement::operator==(const CanvasElement &other) const
{
    if (isLabel() || other.isLabel())
        return label.compare(other.label, Qt::CaseInsensitive) == 0;
    if (isCode() || other.isCode())
        return isCode() == other.isCode();
    return frame == other.frame;
}

EditorCanvas::EditorCanvas(TemplateDesign &design, QWidget *parent) : QWidget(parent), m_design(design)
{
    setObjectName(QStringLiteral("pnlCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setMouseTracking(false);
}

QSize EditorCanvas::sizeHint() const { return minimumSizeHint(); }

QSize EditorCanvas::minimumSizeHint() const
{
    const QSize card = m_design.card().size;
    // A negative card size counts as 0; e.g. a 340 by 214 card asks for 348 by 222.
    return QSize(std::max(card.width(), 0) + kMargin, std::max(card.height(), 0) + kMargin);
}

// Drops are limited by the widget's current size and by the background's height.
DropArea EditorCanvas::dropArea() const { return DropArea{size(), m_design.card().background.geometry.height()}; }

std::optional<CanvasElement> EditorCanvas::elementAt(QPoint point) const
{
    const CardModel &card = m_design.card();
    // Labels are searched last to first and before frames and code, so a label over a frame wins,
    // and of overlapping labels the later one wins; the Photo in a label element is ignored by
    // operator== for labels.
    for (auto text = card.texts.rbegin(); text != card.texts.rend(); ++text) {
        if (text->visible && labelArea(*text).contains(point))
            return CanvasElement{text->name, CardFrameKind::Photo};
    }
    for (const CardFrameKind frame : kFramesTopFirst) {
        const CardFrame &shown = m_design.frame(frame);
        if (shown.visible && shown.geometry.contains(point))
            return CanvasElement{QString(), frame};
    }
    // The code is found last, and only when codeRect reports one.
    if (const std::optional<QRect> code = m_design.codeRect(); code && code->contains(point))
        return CanvasElement::barcode();
    return std::nullopt;
}

QRect EditorCanvas::elementRect(const CanvasElement &element) const
{
    // An unknown label or a missing code gives an empty rect.
    if (element.isCode())
        return m_design.codeRect().value_or(QRect());
    if (!element.isLabel())
        return m_design.frameRect(element.frame);
    const CardText *text = m_design.card().findText(element.label);
    return text ? labelArea(*text) : QRect();
}

// Replaces the whole selection; callers pass {} to clear it.
void EditorCanvas::select(const std::vector<CanvasElement> &elements)
{
    m_selection = elements;
    update();
    emit selectionChanged();
}

bool EditorCanvas::isSelected(const CanvasElement &element) const
{
    return std::find(m_selection.begin(), m_selection.end(), element) != m_selection.end();
}

// Only edits the list and neither repaints nor emits, so pressLeft does both after calling it.
void EditorCanvas::toggleSelected(const CanvasElement &element)
{
    const auto found = std::find(m_selection.begin(), m_selection.end(), element);
    if (found != m_selection.end())
        m_selection.erase(found);
    else
        m_selection.push_back(element);
}

// Union of the selected elements' areas, the dragged one taken at its drag position; united() with
// an empty rect gives the other rect, so no selection gives an empty rect.
QRect EditorCanvas::selectionRect() const
{
    QRect box;
    for (const CanvasElement &element : m_selection) {
        QRect area = elementRect(element);
        if (m_drag && m_drag->element == element)
            area.moveTopLeft(m_drag->now);
        box = box.united(area);
    }
    return box;
}

void EditorCanvas::refresh()
{
    // Drops selections that no longer exist: a label the card no longer has, a code without a
    // rect, or a frame that is no longer visible.
    std::erase_if(m_selection, [this](const CanvasElement &element) {
        if (element.isLabel())
            return m_design.card().findText(element.label) == nullptr;
        if (element.isCode())
            return !m_design.codeRect().has_value();
        return !m_design.frame(element.frame).visible;
    });
    // updateGeometry makes layouts ask for the size hints again, which follow the card's size.
    updateGeometry();
    update();
    emit selectionChanged();
}

// ---------------------------------------------------------------------------
// Painting

void EditorCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // While dragged, the element is shown where it would come to rest.
    CardModel shown = m_design.card();
    // Only the copy is changed, so the preview leaves the design untouched until release.
    if (m_drag) {
        if (m_drag->element.isLabel()) {
            if (CardText *text = shown.findText(m_drag->element.label))
                text->position = m_drag->now;
        } else if (m_drag->element.isCode()) {
            // The code moves by the drag's offset from its start, applied to both the barcode and
            // the QR part; e.g. start (30,40) and now (50,45) shift each by (20,5).
            const QPoint moved = m_drag->now - m_drag->start;
            if (shown.codes.barcode)
                shown.codes.barcode->settings.position += moved;
            if (shown.codes.qr)
                shown.codes.qr->box.translate(moved);
        } else {
            // Any element that is neither a label nor the code is a frame; kinds other than Photo
            // and Logo fall to Signature.
            CardFrame &frame = m_drag->element.frame == CardFrameKind::Photo ? shown.photo
                : m_drag->element.frame == CardFrameKind::Logo               ? shown.logo
                                                                             : shown.signature;
            frame.geometry.moveTopLeft(m_drag->now);
        }
    }
    RenderContext context;
    context.kind = CanvasKind::Editor;
    paintCard(painter, shown, context);
    // The overlay is painted after the card, so outlines and selection lie on top.
    paintOverlay(painter, shown);
}

// What only the editor shows: the outlines of the frames and of empty
// labels, and the selection.
void EditorCanvas::paintOverlay(QPainter &painter, const CardModel &shown) const
{
    painter.save();
    // Frames and empty labels get grey outlines so they stay visible with nothing in them; the
    // selection is blue and drawn last.
    QPen framePen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine);
    painter.setBrush(Qt::NoBrush);
    QFont small = painter.font();
    small.setPixelSize(9);
    painter.setFont(small);
    for (const CardFrame *frame : {&shown.photo, &shown.logo, &shown.signature}) {
        if (!frame->visible || frame->geometry.isEmpty())
            continue;
        painter.setPen(framePen);
        // adjusted(0,0,-1,-1) keeps the 1-pixel outline on the frame's own edge pixels; e.g. a 50
        // by 30 frame at (10,10) is outlined from (10,10) to (59,39).
        painter.drawRect(frame->geometry.adjusted(0, 0, -1, -1));
        if (frame->picture.isNull()) {
            // The kind is found by comparing the pointer with the addresses of the three members
            // of shown.
            const CardFrameKind kind = frame == &shown.photo ? CardFrameKind::Photo
                : frame == &shown.logo                       ? CardFrameKind::Logo
                                                             : CardFrameKind::Signature;
            painter.drawText(frame->geometry.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, frameTitle(kind));
        }
    }
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
    for (const CardText &text : shown.texts) {
        if (text.visible && text.text.isEmpty())
            painter.drawRect(labelArea(text).adjusted(0, 0, -1, -1));
    }
    painter.setPen(QPen(QColor(0x00, 0x60, 0xD0), 1, Qt::DashLine));
    for (const CanvasElement &element : m_selection) {
        QRect box = elementRect(element);
        if (m_drag && m_drag->element == element)
            box.moveTopLeft(m_drag->now);
        // adjusted(-1,-1,0,0) puts the outline one pixel outside the element on every side, so it
        // does not cover the frame's own outline.
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
    painter.restore();
}

// ---------------------------------------------------------------------------
// Mouse and keys

void EditorCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // The hit is found before the button test, so the left and right press paths share it.
    const std::optional<CanvasElement> hit = elementAt(at);
    if (event->button() == Qt::LeftButton) {
        pressLeft(event, hit);
        return;
    }
    // Any other button, or a right press during a drag, is ignored.
    if (event->button() != Qt::RightButton || m_drag)
        return;
    if (hit && hit->isLabel()) {
        // A right press on an unselected label makes it the only selection before its menu is
        // requested; on an already selected label the selection is kept.
        if (!isSelected(*hit))
            select({*hit});
        emit labelMenuRequested(hit->label, event->globalPosition().toPoint());
        return;
    }
    // Elsewhere the canvas menu gets both the screen point of the press and its canvas point.
    emit canvasMenuRequested(event->globalPosition().toPoint(), at);
}

void EditorCanvas::pressLeft(QMouseEvent *event, const std::optional<CanvasElement> &hit)
{
    // A frame drag in progress ignores further presses.
    if (m_drag)
        return;
    const bool adding = event->modifiers().testFlag(Qt::ControlModifier);
    if (!hit) {
        // A plain press on empty canvas clears the selection; with Ctrl held the selection is
        // kept.
        if (!adding)
            select({});
        return;
    }
    if (adding) {
        toggleSelected(*hit);
        update();
        emit selectionChanged();
        // A Ctrl press that removed the element starts no drag.
        if (!isSelected(*hit))
            return;
    } else if (!isSelected(*hit) || m_selection.size() > 1) {
        // Without Ctrl, a press on the only selected element keeps the selection; a press on one
        // of several selected, or on an unselected one, makes it the only one.
        select({*hit});
    }
    const QRect box = elementRect(*hit);
    const QPoint at = event->position().toPoint();
    // Drag holds the element, grab (press point minus the element's top-left), start and now; e.g.
    // an element at (40,20) pressed at (45,30) gives grab (5,10), and a later move to (60,50) sets
    // now to (55,40).
    m_drag = Drag{*hit, at - box.topLeft(), box.topLeft(), box.topLeft()};
}

void EditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag)
        return;
    // Keeps the grabbed point under the cursor; selectionChanged lets listeners follow the moving
    // selectionRect.
    m_drag->now = event->position().toPoint() - m_drag->grab;
    update();
    emit selectionChanged();
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag)
        return;
    // The drag is copied and cleared first, so the repaint after the drop reads the design instead
    // of the drag.
    const Drag drag = *m_drag;
    m_drag.reset();
    const QPoint at = event->position().toPoint();
    // Dropped outside the canvas (on the tool panel or off the window), the
    // element stays where it was; the end-of-drag rules apply either way.
    const QPoint corner = rect().contains(at) ? at - drag.grab : drag.start;
    QRect box = elementRect(drag.element);
    // elementRect still gives the pre-drag rect; only its corner is replaced, so the size is kept.
    box.moveTopLeft(corner);
    // Labels use keepLabelInArea, while the code and frames use keepFrameInArea, before the design
    // is told of the drop.
    if (drag.element.isLabel())
        m_design.dropLabel(drag.element.label, keepLabelInArea(box, dropArea()));
    else if (drag.element.isCode())
        (void)m_design.dropCode(keepFrameInArea(box, dropArea())); // a failed save is told by the design
    else
        m_design.dropFrame(drag.element.frame, keepFrameInArea(box, dropArea()));
    update();
    emit selectionChanged();
}

void EditorCanvas::cancelDrag()
{
    m_drag.reset();
    update();
    emit selectionChanged();
}

void EditorCanvas::keyPressEvent(QKeyEvent *event)
{
    // Shift makes each arrow key move 10 pixels instead of 1.
    const int distance = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left: nudge(QPoint(-distance, 0)); break;
    case Qt::Key_Right: nudge(QPoint(distance, 0)); break;
    case Qt::Key_Up: nudge(QPoint(0, -distance)); break;
    case Qt::Key_Down: nudge(QPoint(0, distance)); break;
    case Qt::Key_Escape:
        if (m_drag) {
            cancelDrag();
            break;
        }
        // Escape with no drag goes unaccepted to the base handler.
        QWidget::keyPressEvent(event);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Only the arrow keys, and an Escape that cancelled a drag, reach here and are accepted.
    event->accept();
}

void EditorCanvas::nudge(QPoint step)
{
    // No nudge while dragging or with nothing selected.
    if (m_drag || m_selection.empty())
        return;
    QStringList labels;
    std::vector<CardFrameKind> frames;
    for (const CanvasElement &element : m_selection) {
        if (element.isLabel())
            labels << element.label;
        else if (!element.isCode()) // the code moves with the mouse or its dialog
            frames.push_back(element.frame);
    }
    // The design moves the listed labels and frames by `step` within the drop area; a selection
    // holding only the code still makes this call, with both lists empty.
    m_design.nudge(labels, frames, step, dropArea());
    update();
    emit selectionChanged();
}

} // namespace qorid
