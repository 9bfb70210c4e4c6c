/*
 * Carries units between the unit tree and the floor-plan map as a custom drag payload, and keeps
 * one MapUnitLabel per placed unit on a MapCanvas inside a scroll area. A drag starts in one of
 * two places. UnitTree::mimeData encodes a tree node as a unit with movingLabel false, and
 * MapUnitLabel::mouseMoveEvent encodes the label's own unit with movingLabel true and its grab
 * point. MapCanvas decodes the payload on drop and emits dropped with the drop point, and
 * FloorPlanView forwards that signal along with double clicks and label menu requests. show
 * rebuilds every label from scratch, and setEditable switches drops, label dragging and the upload
 * hint together.
 */
#include "access/ui/floorplanview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace qorid {

// Writes the fields in a fixed order through QDataStream, and decodeUnitDrag reads them back in
// exactly that order, so a field added here must be added there at the same place. The unit's x
// and y are not written.
QMimeData *encodeUnitDrag(const UnitDrag &drag)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    const PlacedUnit &u = drag.unit;
    out << int(u.kind) << u.unitId << u.unitNumber << u.readerSide << u.caption << int(u.status) << drag.movingLabel << drag.grabOffset;
    auto *mime = new QMimeData;
    mime->setData(kUnitDragMime, data);
    return mime;
}

std::optional<UnitDrag> decodeUnitDrag(const QMimeData *mime)
{
    // A payload without the unit format, such as any other drag over the canvas, yields no drag
    // rather than a half-filled one.
    if (!mime || !mime->hasFormat(kUnitDragMime))
        return std::nullopt;
    QDataStream in(mime->data(kUnitDragMime));
    UnitDrag drag;
    int kind = 0;
    int status = 0;
    in >> kind >> drag.unit.unitId >> drag.unit.unitNumber >> drag.unit.readerSide >> drag.unit.caption >> status >> drag.movingLabel
        >> drag.grabOffset;
    // A truncated payload sets the stream status. Kind numbers outside 0 to 2 and status numbers
    // outside 0 to Offline are refused here, before the casts below, so the decoded UnitKind and
    // UnitStatus only hold values the enums know.
    if (in.status() != QDataStream::Ok || kind < 0 || kind > 2 || status < 0 || status > int(UnitStatus::Offline))
        return std::nullopt;
    drag.unit.kind = UnitKind(kind);
    drag.unit.status = UnitStatus(status);
    return drag;
}

MapUnitLabel::MapUnitLabel(const PlacedUnit &unit, QWidget *parent) : QLabel(unit.caption, parent), m_unit(unit)
{
    setAutoFillBackground(true);
    setStatus(unit.status);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setToolTip(unit.kindText());
    adjustSize();
    move(unit.x, unit.y);
}

void MapUnitLabel::setStatus(UnitStatus status)
{
    m_unit.status = status;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, statusColour(status));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

void MapUnitLabel::mousePressEvent(QMouseEvent *event)
{
    // The press point, in label coordinates, is both the origin for the drag distance below and
    // the grab offset the drag carries.
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    QLabel::mousePressEvent(event);
}

void MapUnitLabel::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts only on a movable label with the left button held, once the pointer has
    // travelled the platform's start distance. With a start distance of 10 and a press at (5,5), a
    // move to (9,8) has Manhattan length 7 and does nothing, while a move to (12,9) has length 11
    // and starts the drag.
    if (!m_movable || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(encodeUnitDrag({m_unit, true, m_pressAt}));
    drag->setPixmap(grab());
    // Putting the hot spot at the press point keeps the pixmap under the pointer at the spot where
    // the label was grabbed.
    drag->setHotSpot(m_pressAt);
    drag->exec(Qt::MoveAction);
}

void MapUnitLabel::contextMenuEvent(QContextMenuEvent *event) { emit menuRequested(m_unit, event->globalPos()); }

MapCanvas::MapCanvas(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("imgMap"));
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MapCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the unit format is accepted. When setTakesDrops has turned drops off, Qt delivers none
    // of these drag events at all.
    if (event->mimeData()->hasFormat(kUnitDragMime))
        event->acceptProposedAction();
}

void MapCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(kUnitDragMime))
        event->acceptProposedAction();
}

void MapCanvas::dropEvent(QDropEvent *event)
{
    const auto drag = decodeUnitDrag(event->mimeData());
    if (!drag)
        return;
    // The point is in canvas coordinates, which are picture pixels because the canvas is sized to
    // the picture.
    event->acceptProposedAction();
    emit dropped(*drag, event->position().toPoint());
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent *) { emit doubleClicked(); }

FloorPlanView::FloorPlanView(QWidget *parent)
    : QScrollArea(parent), m_canvas(new MapCanvas(this)), m_hint(new QLabel(QStringLiteral("Double click to Upload Map of Area"), m_canvas))
{
    setObjectName(QStringLiteral("scrMap"));
    m_hint->setObjectName(QStringLiteral("lblUpload"));
    m_hint->move(20, 20);
    m_hint->adjustSize();
    setWidget(m_canvas);
    setWidgetResizable(false);
    connect(m_canvas, &MapCanvas::dropped, this, &FloorPlanView::dropped);
    connect(m_canvas, &MapCanvas::doubleClicked, this, &FloorPlanView::doubleClicked);
}

void FloorPlanView::show(const std::optional<QString> &picture, const std::vector<PlacedUnit> &units)
{
    // Labels are deleted outright rather than hidden, so labels() and freeLabelName see only the
    // new set.
    for (MapUnitLabel *label : labels())
        delete label;
    const QPixmap image = picture ? QPixmap(*picture) : QPixmap();
    m_canvas->setPixmap(image);
    m_hint->setVisible(image.isNull() && m_editable);
    // Without a picture the canvas keeps a 600 by 400 area, so it can still be double clicked for
    // an upload and dropped on.
    m_canvas->resize(image.isNull() ? QSize(600, 400) : image.size());
    for (const PlacedUnit &unit : units)
        addLabel(unit);
}

QString FloorPlanView::freeLabelName() const
{
    // Takes the lowest number not used by a direct child of the canvas. With lblDel1 and lblDel3
    // present, the next label is lblDel2.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("lblDel") + QString::number(n);
        if (!m_canvas->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly))
            return name;
    }
}

MapUnitLabel *FloorPlanView::addLabel(const PlacedUnit &unit)
{
    auto *label = new MapUnitLabel(unit, m_canvas);
    label->setObjectName(freeLabelName());
    // New labels follow the current editable state, so a label added after setEditable(false) also
    // stays put.
    label->setMovable(m_editable);
    label->show();
    connect(label, &MapUnitLabel::menuRequested, this, &FloorPlanView::labelMenuRequested);
    return label;
}

void FloorPlanView::removeLabelsOf(UnitKind kind, qint64 unitId)
{
    // labels() returns a vector by value, so deleting a label inside the loop does not disturb the
    // iteration.
    for (MapUnitLabel *label : labels()) {
        if (label->unit().kind == kind && label->unit().unitId == unitId)
            delete label;
    }
}

void FloorPlanView::setEditable(bool editable)
{
    m_editable = editable;
    m_canvas->setTakesDrops(editable);
    if (!editable)
        m_hint->hide();
    for (MapUnitLabel *label : labels())
        label->setMovable(editable);
}

std::vector<MapUnitLabel *> FloorPlanView::labels() const
{
    std::vector<MapUnitLabel *> found;
    for (MapUnitLabel *label : m_canvas->findChildren<MapUnitLabel *>(QString(), Qt::FindDirectChildrenOnly))
        found.push_back(label);
    return found;
}

UnitTree::UnitTree(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

QMimeData *UnitTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first selected item is dragged. Returning null for an empty selection or a node
    // without a unit gives Qt no payload to drag.
    if (items.isEmpty())
        return nullptr;
    const QTreeWidgetItem *item = items.constFirst();
    const auto record = item->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
    if (!record.isUnit)
        return nullptr;
    // The tree knows no position, so x and y are 0. The status is read from the item's status
    // role.
    PlacedUnit unit{
        record.kind, record.unitId, record.unitNumber, record.readerSide, item->text(0), 0, 0, UnitStatus(item->data(0, kNodeStatusRole).toInt())};
    return encodeUnitDrag({unit, false, {}});
}

} // namespace qorid
