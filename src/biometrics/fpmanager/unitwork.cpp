/*
 * Implements UnitActivity's permission check and link factory. Without an AppContext every check
 * succeeds; with one, mayManageBiometricUnits decides. changesAllowed turns a refusal into an
 * operator message.
 */
#include "biometrics/fpmanager/unitwork.h"

#include "frame/appcontext.h"
#include "frame/userrights.h"

namespace qorid::fpmanager {

UnitActivity::UnitActivity(Settings settings, Notifier &notifier, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_notifier(notifier)
{
}

UnitActivity::UnitActivity(AppContext &context, QObject *parent)
    : QObject(parent), m_context(&context), m_settings(context.settings()), m_notifier(context.notifier())
{
}

Status UnitActivity::mayChangeUnits() { return m_context ? mayManageBiometricUnits(*m_context) : Status::success(); }

bool UnitActivity::changesAllowed()
{
    const Status allowed = mayChangeUnits();
    if (!allowed)
        m_notifier.inform(allowed.error());
    return allowed.ok();
}

std::unique_ptr<fpunit::UnitLink> UnitActivity::newLink(Notifier *notifier)
{
    auto link = std::make_unique<fpunit::UnitLink>(m_settings, notifier ? *notifier : m_notifier);
    // Emitted before the caller gets the link, so a listener can connect to it before the first
    // connection attempt.
    emit linkCreated(link.get());
    return link;
}

} // namespace qorid::fpmanager
