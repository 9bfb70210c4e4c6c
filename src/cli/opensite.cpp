/*
 * CliNotifier turns each message into a single line on the error stream and counts how many it
 * printed. openSite refuses an empty --user, reads the password, logs in, and only then builds the
 * notifier and the AppContext that is given it. The caller gets both in one OpenedSite. Because
 * the notifier is declared first in OpenedSite, the context is destroyed before it.
 */
#include "cli/opensite.h"

namespace qorid::cli {

void CliNotifier::print(const QString &text)
{
    // Carriage returns and line feeds become spaces, and simplified() then collapses runs of
    // whitespace and trims the ends, so "a\r\n  b" prints as "a b". The count rises once per
    // message, whatever its kind.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err << line.simplified() << Qt::endl;
    ++m_shown;
}

void CliNotifier::inform(const QString &text) { print(text); }

bool CliNotifier::ask(const QString &text)
{
    // The answer is printed after the question, so the log shows what was decided without anyone
    // being asked.
    print(text + (m_answer ? QStringLiteral(" Yes") : QStringLiteral(" No")));
    return m_answer;
}

void CliNotifier::reportError(const QString &text) { print(text); }

Result<OpenedSite> openSite(const Session &session)
{
    // An empty user code is refused before any password is read or any database opened.
    if (session.user.isEmpty())
        return makeError(QStringLiteral("Log in first: give --user CODE"));
    const auto password = session.password();
    if (!password)
        return makeError(password.error());
    const Settings settings = session.settings();
    auto user = logInWithoutDialogue(settings, session.user, *password);
    if (!user)
        return makeError(user.error());

    OpenedSite site;
    site.notifier = std::make_unique<CliNotifier>(session.err);
    // The logged-in user is moved into the context. Data modules are created only after the
    // context exists.
    site.context = std::make_unique<AppContext>(settings, *site.notifier, std::move(user).value());
    if (Status created = site.context->createDataModules(); !created)
        return makeError(created.error());
    return site;
}

} // namespace qorid::cli
