#pragma once
// Where a long loop reports how far it has got, without knowing about
// windows: the progress window implements it, the command line and the
// tests pass something quieter.

#include <QString>

namespace qorid {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    virtual void setCaption(const QString &caption) = 0;
    virtual void setLabel(const QString &label) = 0;
    // Position 0 of `maximum`, and the window shown.
    virtual void restart(qint64 maximum) = 0;
    // Position plus one; the window may repaint and process pending events.
    virtual void step() = 0;
};

// Reports to nobody.
class SilentProgress final : public ProgressSink {
public:
    void setCaption(const QString &) override {}
    void setLabel(const QString &) override {}
    void restart(qint64) override {}
    void step() override {}
};

} // namespace qorid
