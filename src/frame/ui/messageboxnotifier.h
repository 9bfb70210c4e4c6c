#pragma once
// The desktop program's operator channel: message boxes captioned "QorID".

#include "frame/notifier.h"

namespace qorid {

class MessageBoxNotifier final : public Notifier {
public:
    void inform(const QString &text) override;
    bool ask(const QString &text) override;
    bool askDefaultNo(const QString &text) override;
    void reportError(const QString &text) override;
};

} // namespace qorid
