/*
 * Keeps the settings, notifier and user given at construction; createDataModules builds the audit
 * log, the site databases and the record services over them, then returns the databases' creation
 * status.
 */
#include "frame/appcontext.h"

namespace qorid {

AppContext::AppContext(Settings settings, Notifier &notifier, LoggedInUser user)
    : m_settings(std::move(settings)), m_notifier(notifier), m_user(std::move(user))
{
}

AppContext::~AppContext() = default;

Status AppContext::createDataModules()
{
    m_auditLog = std::make_unique<AuditLog>(auditFilePath(m_settings));
    m_global = std::make_unique<SiteDatabases>(m_settings, m_notifier, m_messageLanguage);
    // Takes *m_global, so the site databases must be made before the record services.
    m_records = std::make_unique<RecordServices>(*m_global, m_notifier, m_user);
    return m_global->create();
}

AuditIdentity AppContext::auditIdentity() const { return {m_user.code, m_settings.currentDatabaseName()}; }

} // namespace qorid
