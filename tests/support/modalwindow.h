#pragma once

// Driving a modal window from a test: the window's exec() blocks the test,
// so the test's steps run from the event loop once the window is up.

#include <QApplication>
#include <QTimer>

#include <functional>

namespace qorid::test {

// Runs `drive` on the modal window of type T as soon as it is shown, and
// sets `*seen` when it was.
template <typename T>
void whenShown(std::function<void(T &)> drive, bool *seen)
{
    QTimer::singleShot(20, [drive, seen] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            *seen = true;
            drive(*window);
            return;
        }
        whenShown<T>(drive, seen);
    });
}

} // namespace qorid::test
