#include "biometrics/fpmanager/unitwork.h"

namespace qorid::fpmanager {

UnitActivity::UnitActivity(Settings settings, Notifier &notifier, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_notifier(notifier)
{
}

std::unique_ptr<fpunit::UnitLink> UnitActivity::newLink(Notifier *notifier)
{
    auto link = std::make_unique<fpunit::UnitLink>(m_settings, notifier ? *notifier : m_notifier);
    emit linkCreated(link.get());
    return link;
}

} // namespace qorid::fpmanager
