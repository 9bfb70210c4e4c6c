#include "frame/appcontext.h"

namespace qorid {

AppContext::AppContext(Settings settings, Notifier &notifier, LoggedInUser user)
    : m_settings(std::move(settings)), m_notifier(notifier), m_user(std::move(user)),
      m_global(std::make_unique<Tdmglobal>(m_settings, m_notifier, m_messageLanguage))
{
}

AppContext::~AppContext() = default;

Status AppContext::createDataModules() { return m_global->create(); }

} // namespace qorid
