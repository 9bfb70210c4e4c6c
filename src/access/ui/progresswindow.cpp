/*
 * Implements ProgressSink as a small dialog-style window with a caption label and a bar. step only
 * counts, and calls refresh once the repaint interval has passed since the last refresh. restart
 * sets a new maximum and always refreshes, which shows the window on first use. Until then the
 * bar's 0 to 0 range makes it a busy indicator.
 */
#include "access/ui/progresswindow.h"

#include "frame/login.h"
#include "frame/messages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

namespace qorid {

namespace {

// The bar counts in int; longer runs are scaled down to fit.
int barValue(qint64 value, qint64 maximum)
{
    constexpr qint64 kLimit = std::numeric_limits<int>::max();
    if (maximum <= kLimit)
        return int(value);
    // Example: with maximum 4,294,967,294, twice the int limit, the value 1,000 maps to 500.
    return int(value * kLimit / maximum);
}

} // namespace

ProgressWindow::ProgressWindow(const MessageCatalog &messages, QWidget *parent) : ProgressWindow(kProductName + messages.text(573), parent) {}

ProgressWindow::ProgressWindow(const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_lblCaption(new QLabel(this)), m_meter(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(caption);
    m_lblCaption->setObjectName(QStringLiteral("lblCaption"));
    m_meter->setObjectName(QStringLiteral("Meter"));
    m_meter->setRange(0, 0);
    m_meter->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblCaption);
    layout->addWidget(m_meter);
    setFixedWidth(360);
    m_sinceRefresh.start();
}

void ProgressWindow::setCaption(const QString &caption) { setWindowTitle(caption); }

void ProgressWindow::setLabel(const QString &label) { m_lblCaption->setText(label); }

void ProgressWindow::restart(qint64 maximum)
{
    m_position = 0;
    // A negative maximum counts as 0. A maximum above the int limit gives a bar range of exactly
    // that limit.
    m_maximum = std::max<qint64>(0, maximum);
    m_meter->setRange(0, barValue(m_maximum, m_maximum));
    refresh();
}

void ProgressWindow::step()
{
    ++m_position;
    // The interval is measured from the last refresh; the timer is started in the constructor.
    if (m_sinceRefresh.elapsed() >= m_repaintInterval.count())
        refresh();
}

void ProgressWindow::refresh()
{
    // The position is capped at the maximum, so extra steps leave the bar full.
    m_meter->setValue(barValue(std::min(m_position, m_maximum), m_maximum));
    if (!isVisible())
        show();
    // Lets paints and input through while the caller's loop runs.
    QCoreApplication::processEvents();
    ++m_refreshes;
    m_sinceRefresh.restart();
}

} // namespace qorid
