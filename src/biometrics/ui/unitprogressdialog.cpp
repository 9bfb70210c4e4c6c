/*
 * Shows progress for several jobs at once in one window. begin, step and end address a lane by
 * index, and each lane is created on first use and then kept. m_running counts the lanes begun and
 * not yet ended, so each begin needs exactly one end; the window is shown by the first begin and
 * hidden when the count returns to zero. Cancel, Escape and the close button only set a flag,
 * which the work reads through cancelRequested.
 */
#include "biometrics/ui/unitprogressdialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

UnitProgressDialog::UnitProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_lanes(new QVBoxLayout),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("QorID"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_lanes);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(420);
    connect(m_cancel, &QPushButton::clicked, this, &UnitProgressDialog::requestCancel);
}

UnitProgressDialog::~UnitProgressDialog() = default;

UnitProgressDialog::Lane &UnitProgressDialog::lane(int index)
{
    // Adds every missing lane up to index, so asking an empty dialog for lane 2 creates lanes 0, 1
    // and 2 in layout order.
    while (int(m_laneWidgets.size()) <= index) {
        Lane added;
        added.caption = new QLabel(this);
        added.label = new QLabel(this);
        added.bar = new QProgressBar(this);
        added.bar->setTextVisible(false);
        m_lanes->addWidget(added.caption);
        m_lanes->addWidget(added.label);
        m_lanes->addWidget(added.bar);
        m_laneWidgets.push_back(added);
    }
    return m_laneWidgets[std::size_t(index)];
}

void UnitProgressDialog::begin(int index, const QString &caption, int steps)
{
    Lane &shown = lane(index);
    shown.caption->setText(caption);
    shown.label->clear();
    // A step count of zero or less still gives a range of 0 to 1, so end can fill the bar.
    shown.bar->setRange(0, std::max(steps, 1));
    shown.bar->setValue(0);
    ++m_running;
    if (!isVisible())
        show();
}

void UnitProgressDialog::step(int index, const QString &label)
{
    Lane &shown = lane(index);
    shown.label->setText(label);
    // Held at the maximum, so more steps than begin announced leave the bar full.
    shown.bar->setValue(std::min(shown.bar->value() + 1, shown.bar->maximum()));
}

void UnitProgressDialog::end(int index)
{
    Lane &shown = lane(index);
    shown.bar->setValue(shown.bar->maximum());
    // With two lanes begun the count is 2: the first end leaves 1 and the window stays, the second
    // hides it; resetting to zero keeps an extra end from offsetting a later begin.
    if (--m_running <= 0) {
        m_running = 0;
        hide();
    }
}

void UnitProgressDialog::requestCancel()
{
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    m_cancel->setText(QStringLiteral("Stopping..."));
}

// Because the dialog never closes itself here, it stays up until the last lane ends.
void UnitProgressDialog::reject() { requestCancel(); }

QString UnitProgressDialog::laneCaption(int index) const
{
    // An index past the lanes reads as an empty caption or position 0 and, unlike lane(), creates
    // nothing.
    return index < int(m_laneWidgets.size()) ? m_laneWidgets[std::size_t(index)].caption->text() : QString();
}

int UnitProgressDialog::lanePosition(int index) const
{
    return index < int(m_laneWidgets.size()) ? m_laneWidgets[std::size_t(index)].bar->value() : 0;
}

} // namespace qorid
