#pragma once
// The progress window: a small modeless window with a caption, a text label
// and a bar, stepped between rows by long loops.
//
// Stepping is cheap: the bar is repainted and pending events are processed
// at most once per repaint interval, so that painting never dominates a loop
// of a million rows while the window stays responsive.

#include "access/progresssink.h"

#include <QElapsedTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QProgressBar;

namespace qorid {

class MessageCatalog;

class ProgressWindow : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    // Captioned with the product name followed by message 573.
    explicit ProgressWindow(const MessageCatalog &messages, QWidget *parent = nullptr);
    explicit ProgressWindow(const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &caption) override;
    void setLabel(const QString &label) override;
    void restart(qint64 maximum) override;
    void step() override;

    qint64 position() const { return m_position; }
    qint64 maximum() const { return m_maximum; }
    // How many times the window repainted and let events through.
    int refreshes() const { return m_refreshes; }
    void setRepaintInterval(std::chrono::milliseconds interval) { m_repaintInterval = interval; }

private:
    void refresh();

    QLabel *m_lblCaption;
    QProgressBar *m_meter;
    qint64 m_position = 0;
    qint64 m_maximum = 0;
    int m_refreshes = 0;
    std::chrono::milliseconds m_repaintInterval{50};
    QElapsedTimer m_sinceRefresh;
};

} // namespace qorid
