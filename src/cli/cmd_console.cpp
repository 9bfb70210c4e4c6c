// The access console's password for "Biometric Units Configuration": set
// from a file, so that it never travels on the command line.

#include "access/biometricpassword.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/userrights.h"

#include <QFile>

namespace qorid::cli {

namespace {

// Two checks come after log-in and must both pass: the user's administrator flag, then the right
// to manage biometric units.
int setPassword(Session &session, Arguments &args)
{
    const auto file = args.option(QStringLiteral("file"));
    const auto rest = args.finish();
    if (!file || !rest || !rest->isEmpty())
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    if (!site->context->user().administrator)
        return session.fail(QStringLiteral("Only an administrator may set the biometric password"));
    if (Status allowed = mayManageBiometricUnits(*site->context); !allowed)
        return session.fail(allowed.error());
    QFile source(*file);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return session.fail(QStringLiteral("Cannot read %1: %2").arg(*file, source.errorString()));
    // Only the first line is used, with every LF and CR removed; an empty file gives an empty
    // password, which is passed on unchanged.
    const QString password = QString::fromUtf8(source.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    if (Status set = setBiometricPassword(site->context->settings(), password); !set)
        return session.fail(set.error());
    return kExitOk;
}

} // namespace

void registerConsoleCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("bio-password"), QStringLiteral("set")}, QStringLiteral("--file FILE"), setPassword});
}

} // namespace qorid::cli
