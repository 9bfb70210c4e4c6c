#pragma once
// The one application context: settings, the logged-in user, the operator
// channel and the data modules, created once in a fixed order and passed
// down to every window and command.

#include "frame/auditlog.h"
#include "frame/cachedupdates.h"
#include "frame/login.h"
#include "frame/notifier.h"
#include "frame/recordservices.h"
#include "frame/settings.h"
#include "frame/sitedatabases.h"

#include <memory>

namespace qorid {

class AppContext {
public:
    AppContext(Settings settings, Notifier &notifier, LoggedInUser user);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const Settings &settings() const { return m_settings; }
    Notifier &notifier() { return m_notifier; }
    const LoggedInUser &user() const { return m_user; }
    // Process-wide values set at start-up.
    const QString &messageLanguage() const { return m_messageLanguage; }
    const QString &shortDateFormat() const { return m_shortDateFormat; }

    // Creates the data modules in their order; the global data module's
    // creation connects the databases and upgrades the schema. An error that
    // ended that creation is returned for the standard error report.
    Status createDataModules();

    SiteDatabases &global() { return *m_global; }
    const SiteDatabases &global() const { return *m_global; }
    const MessageCatalog &messages() const { return m_global->messages(); }
    // The audit file every audited save appends to: audit.qrl in the global
    // system directory.
    AuditLog &auditLog() { return *m_auditLog; }
    RecordServices &records() { return *m_records; }
    // Who the audit lines name: the logged-in user and the current
    // card-holder database.
    AuditIdentity auditIdentity() const;

private:
    Settings m_settings;
    Notifier &m_notifier;
    LoggedInUser m_user;
    QString m_messageLanguage = QStringLiteral("EN");
    QString m_shortDateFormat = QStringLiteral("dd/mm/yyyy");
    std::unique_ptr<AuditLog> m_auditLog;
    std::unique_ptr<SiteDatabases> m_global;
    std::unique_ptr<RecordServices> m_records;
};

} // namespace qorid
