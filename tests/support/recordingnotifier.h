#pragma once

#include "frame/notifier.h"

#include <QStringList>

namespace qorid::test {

// Keeps every message instead of showing it; questions get a set answer.
class RecordingNotifier final : public Notifier {
public:
    void inform(const QString &text) override { informed << text; }
    bool ask(const QString &text) override
    {
        asked << text;
        return answer;
    }
    void reportError(const QString &text) override { errors << text; }

    int total() const { return int(informed.size() + asked.size() + errors.size()); }

    QStringList informed;
    QStringList asked;
    QStringList errors;
    bool answer = true;
};

} // namespace qorid::test
