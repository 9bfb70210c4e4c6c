#pragma once
// The hourglass while a command runs. The default cursor comes back when the
// object goes out of scope, so also after an error or an early return.

#include <QCursor>
#include <QGuiApplication>

namespace qorid {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace qorid
