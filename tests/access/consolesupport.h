#pragma once
// A demo site shared by the console tests of one back end, with helpers to
// add the controller service's rows (events, presence, rights) and to log in
// a restricted user.

#include "support/loggedinsite.h"

#include <QDate>
#include <QStringList>

#include <map>
#include <memory>

namespace qorid::test::console {

inline const QString kClerkSecurityCode = QStringLiteral("77");

class ConsoleSite {
public:
    explicit ConsoleSite(TestBackend backend);

    bool ok() const { return m_site.ok(); }
    QString error() const { return m_site.error(); }
    AppContext &context() { return *m_site.context; }
    RecordingNotifier &notifier() { return m_site.notifier; }
    Settings settings() const { return m_site.site.settings(); }
    const TestSite &testSite() const { return m_site.site; }
    const Database &prod() const { return m_site.connection(ConnectionId::GlobalProd); }
    const Database &cardHolders() const { return m_site.connection(ConnectionId::EmployeeID); }

    // Empties the event tables and the console's files, takes every unit
    // off its area and puts the controllers back to active, OK and normal
    // with no emergency, as a test expects to find the demo site.
    void reset();

    // One EMPACC row.
    void addEvent(const QString &staffNo, int unit, int side, const QDateTime &at, bool granted = true, bool clocking = false);
    void addPresence(const QString &staffNo, const QString &location, int order);
    void execute(const Database &db, const QString &statement, const QVariantList &values = {});
    QVariant scalar(const Database &db, const QString &statement, const QVariantList &values = {});
    // The ICLOCKID of a demo side.
    qint64 sideId(int unit, int side);

    // A user who is not an administrator, logged in with security code 77.
    std::unique_ptr<AppContext> logInClerk(Notifier &notifier) const;
    // Makes the clerk a restricted user refused the sides `refused`.
    void restrictClerk(const std::vector<qint64> &refused) const;

private:
    LoggedInSite m_site;
};

// The sites, one per back end, kept for the whole test program.
ConsoleSite &sharedSite(TestBackend backend);
// Closes them (TearDownTestSuite), before the application object goes.
void releaseSharedSites();

} // namespace qorid::test::console
