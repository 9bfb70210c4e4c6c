#include "access/ui/emergencybanner.h"

#include "access/accesssave.h"
#include "frame/appcontext.h"

#include <QTimer>

namespace qorid {

EmergencyBanner::EmergencyBanner(AppContext &context, QWidget *parent) : QLabel(parent), m_context(context), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("lblEmergency"));
    setWordWrap(true);
    setMargin(4);
    // A line or two of text, never the space the layout has to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral("QLabel { background: #d00000; color: white; font-weight: bold; }"));
    hide();
    m_timer->setInterval(kLiveRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &EmergencyBanner::refresh);
    m_timer->start();
    refresh();
}

void EmergencyBanner::refresh()
{
    const auto state = readEmergencyState(controllerDatabase(m_context));
    // A state that cannot be read is said so, never left as it was.
    const QString text = state ? emergencyBannerText(*state) : QStringLiteral("The emergency state cannot be read: ") + state.error();
    setText(text);
    setToolTip(text);
    setVisible(!text.isEmpty());
}

} // namespace qorid
