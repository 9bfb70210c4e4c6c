#pragma once
// The floor plan of an area: the picture in a scroll area, with a label per
// placed unit in its status colour. Units are dragged onto it from the tree
// and labels are dragged about on it; positions are picture pixels (the
// canvas is the picture's size, so a point on it already includes the
// scroll offsets).

#include "access/floorplans.h"

#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>

class QMimeData;

namespace qorid {

// What a drag carries: a unit from the tree, or a label being moved with the
// point where it was grabbed.
struct UnitDrag {
    PlacedUnit unit;
    bool movingLabel = false;
    QPoint grabOffset;
};
inline const QString kUnitDragMime = QStringLiteral("application/x-qorid-console-unit");
QMimeData *encodeUnitDrag(const UnitDrag &drag);
std::optional<UnitDrag> decodeUnitDrag(const QMimeData *mime);

// A unit label on the map (named lblDel<n>).
class MapUnitLabel : public QLabel {
    Q_OBJECT
public:
    MapUnitLabel(const PlacedUnit &unit, QWidget *parent);
    const PlacedUnit &unit() const { return m_unit; }
    // A label that cannot be moved starts no drag.
    void setMovable(bool movable) { m_movable = movable; }
    bool movable() const { return m_movable; }
    // Repaints the label in the colour of `status`.
    void setStatus(UnitStatus status);

signals:
    void menuRequested(const PlacedUnit &unit, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PlacedUnit m_unit;
    QPoint m_pressAt;
    bool m_movable = true;
};

class MapCanvas : public QLabel {
    Q_OBJECT
public:
    explicit MapCanvas(QWidget *parent);
    // A canvas that takes no drops (a plan the user may not change).
    void setTakesDrops(bool takes) { setAcceptDrops(takes); }

signals:
    void dropped(const UnitDrag &drag, const QPoint &at);
    void doubleClicked();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class FloorPlanView : public QScrollArea {
    Q_OBJECT
public:
    explicit FloorPlanView(QWidget *parent);

    MapCanvas *canvas() const { return m_canvas; }
    QLabel *hint() const { return m_hint; }
    // The picture (none: the hint) and the labels.
    void show(const std::optional<QString> &picture, const std::vector<PlacedUnit> &units);
    MapUnitLabel *addLabel(const PlacedUnit &unit);
    // Takes away the labels of a unit (a unit has one label on a map).
    void removeLabelsOf(UnitKind kind, qint64 unitId);
    std::vector<MapUnitLabel *> labels() const;
    // Whether units may be dropped and labels moved; the upload hint is
    // shown only on a plan that can be changed.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

signals:
    void dropped(const UnitDrag &drag, const QPoint &at);
    void doubleClicked();
    void labelMenuRequested(const PlacedUnit &unit, const QPoint &globalPos);

private:
    QString freeLabelName() const;

    MapCanvas *m_canvas;
    QLabel *m_hint;
    bool m_editable = true;
};

// The console's tree: unit nodes can be dragged onto the map.
class UnitTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit UnitTree(QWidget *parent);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override { return {kUnitDragMime}; }
};

// Tree item data roles: the node record and the unit's status.
inline constexpr int kNodeRecordRole = Qt::UserRole + 1;
inline constexpr int kNodeStatusRole = Qt::UserRole + 2;

} // namespace qorid

Q_DECLARE_METATYPE(qorid::ConsoleNodeRecord)
