#pragma once
// Zooming the card view from the keyboard and the mouse wheel: Ctrl+plus and
// Ctrl+minus, and the wheel with Ctrl held, move through the zooms the
// "&Zoom" dialogue offers, one step at a time.

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace qorid {

// The zoom one step from `current` in `direction` (+1 larger, -1 smaller)
// among `steps` (ascending); `current` itself at either end. A zoom between
// two steps goes to the nearer one in that direction.
int nextZoomStep(const QList<int> &steps, int current, int direction);

// Watches `window` for the zoom keys and the widgets given to watchWheel for
// the wheel with Ctrl held, and asks `step` to zoom one step in (+1) or
// out (-1) for each key press or wheel notch.
class ZoomSteps : public QObject {
public:
    ZoomSteps(QWidget *window, std::function<void(int)> step);

    // Ctrl with the wheel over `widget` (or a child that leaves the wheel
    // to it) zooms; the wheel without Ctrl goes on as before.
    void watchWheel(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_step;
    int m_wheelAngle = 0; // eighths of a degree not yet turned into steps
};

} // namespace qorid
