#pragma once
// A site on one back end with the test administrator logged in and the data
// modules created, as the desktop program has it after the log-in. Test
// fixtures derive from it (or hold one) and check ok() in SetUp.

#include "frame/appcontext.h"
#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <memory>

namespace qorid::test {

// Logs the user `code` into `site` and creates the data modules.
Result<std::unique_ptr<AppContext>> logIn(const TestSite &site, Notifier &notifier, const QString &code, const QString &password);
// The same for the test administrator.
Result<std::unique_ptr<AppContext>> logInAsAdministrator(const TestSite &site, Notifier &notifier);

enum class SiteContent {
    Empty, // reference data and the administrator only
    Demo   // with the demonstration card-holders, cards and access set-up
};

class LoggedInSite {
public:
    explicit LoggedInSite(TestBackend backend = TestBackend::Sqlite, SiteContent content = SiteContent::Empty);

    bool ok() const { return problem.isEmpty(); }
    // Why the site could not be created or logged into.
    const QString &error() const { return problem; }
    const Database &connection(ConnectionId id) const { return context->global().connection(id); }

    TestSite site;
    RecordingNotifier notifier;
    std::unique_ptr<AppContext> context;
    QString problem;
};

} // namespace qorid::test
