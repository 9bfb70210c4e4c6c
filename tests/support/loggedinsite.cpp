/*
 * Logs a user into a test site the way the desktop program does. checkLogin validates the code and
 * password against the site's settings, then an AppContext is built for that user and its data
 * modules are created. LoggedInSite runs these steps for the administrator at construction and
 * keeps the failure's message in problem.
 */
#include "support/loggedinsite.h"

#include "frame/login.h"

namespace qorid::test {

Result<std::unique_ptr<AppContext>> logIn(const TestSite &site, Notifier &notifier, const QString &code, const QString &password)
{
    auto user = checkLogin(site.settings(), code, password);
    if (!user)
        return makeError(user.error());
    auto context = std::make_unique<AppContext>(site.settings(), notifier, std::move(user).value());
    if (Status created = context->createDataModules(); !created)
        return makeError(created.error());
    return context;
}

Result<std::unique_ptr<AppContext>> logInAsAdministrator(const TestSite &site, Notifier &notifier)
{
    return logIn(site, notifier, kTestAdmin, kTestPassword);
}

LoggedInSite::LoggedInSite(TestBackend backend, SiteContent content) : site(backend, content == SiteContent::Demo)
{
    // After a failed site no log-in is tried, so context stays null and connection() must not be
    // called.
    if (!site.ok()) {
        problem = site.error();
        return;
    }
    auto loggedIn = logInAsAdministrator(site, notifier);
    if (loggedIn)
        context = std::move(loggedIn).value();
    else
        problem = loggedIn.error();
}

} // namespace qorid::test
