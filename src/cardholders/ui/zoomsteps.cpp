#include "cardholders/ui/zoomsteps.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace qorid {

int nextZoomStep(const QList<int> &steps, int current, int direction)
{
    if (direction > 0) {
        const auto larger = std::upper_bound(steps.begin(), steps.end(), current);
        return larger == steps.end() ? current : *larger;
    }
    if (direction < 0) {
        const auto notSmaller = std::lower_bound(steps.begin(), steps.end(), current);
        return notSmaller == steps.begin() ? current : *std::prev(notSmaller);
    }
    return current;
}

namespace {

// A wheel notch turns 15 degrees, reported in eighths of a degree.
constexpr int kNotch = 120;

} // namespace

ZoomSteps::ZoomSteps(QWidget *window, std::function<void(int)> step) : QObject(window), m_step(std::move(step))
{
    // Ctrl+= as well: "+" shares its key with "=" on most keyboards, and
    // comes with Shift (or from the keypad) when it is typed.
    const QList<QKeySequence> in{QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                                 QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)),
                                 QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    const QList<QKeySequence> out{QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus),
                                  QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))};
    // One shortcut for all the keys of a direction: two shortcuts that
    // both answer a key press would block each other.
    const auto add = [&](const QList<QKeySequence> &keys, int direction) {
        QList<QKeySequence> distinct;
        for (const QKeySequence &key : keys) {
            if (!key.isEmpty() && !distinct.contains(key))
                distinct << key;
        }
        auto *shortcut = new QShortcut(window);
        shortcut->setKeys(distinct);
        connect(shortcut, &QShortcut::activated, this, [this, direction] { m_step(direction); });
    };
    add(in, +1);
    add(out, -1);
}

void ZoomSteps::watchWheel(QWidget *widget) { widget->installEventFilter(this); }

bool ZoomSteps::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        m_wheelAngle = 0;
        return QObject::eventFilter(watched, event);
    }
    // Fine-grained wheels (touch pads) send parts of a notch: a step is
    // taken for each whole notch turned.
    m_wheelAngle += wheel->angleDelta().y();
    while (std::abs(m_wheelAngle) >= kNotch) {
        const int direction = m_wheelAngle > 0 ? 1 : -1;
        m_wheelAngle -= direction * kNotch;
        m_step(direction);
    }
    wheel->accept();
    return true;
}

} // namespace qorid
