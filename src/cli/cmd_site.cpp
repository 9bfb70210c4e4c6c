// Site administration: creating a site, the database credentials, the
// settings scrambling routine, the schema upgrade and the number counters.

#include "cli/cli.h"
#include "cli/opensite.h"
#include "frame/scramble.h"
#include "frame/site/sitecreator.h"
#include "frame/userrights.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace qorid::cli {

namespace {

int siteCreate(Session &session, Arguments &args)
{
    const auto dataDir = args.option(QStringLiteral("data-dir"));
    const auto adminUser = args.option(QStringLiteral("admin-user"));
    const auto adminPasswordFile = args.option(QStringLiteral("admin-password-file"));
    const auto backend = args.option(QStringLiteral("backend"));
    const auto server = args.option(QStringLiteral("server"));
    const bool demo = args.flag(QStringLiteral("demo"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !dataDir || !adminUser || !adminPasswordFile)
        return kExitUsage;
    if (backend && *backend != QLatin1String("sqlite") && *backend != QLatin1String("firebird"))
        return kExitUsage;
    const bool firebird = backend && *backend == QLatin1String("firebird");
    if (server && !firebird)
        return kExitUsage;

    const auto adminPassword = readFirstLine(*adminPasswordFile);
    if (!adminPassword)
        return session.fail(adminPassword.error());

    SiteOptions options;
    options.configDir = session.configDir;
    options.dataDir = *dataDir;
    options.adminUser = *adminUser;
    options.adminPassword = *adminPassword;
    options.demo = demo;
    options.backend = firebird ? BackendKind::InterBase : BackendKind::Standard;
    if (server) {
        // The server log-in comes from the Firebird client's own variables,
        // never from the command line.
        options.server = *server;
        options.serverUser = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
        options.serverPassword = qEnvironmentVariable("ISC_PASSWORD");
    }
    const auto created = createSite(options);
    if (!created)
        return session.fail(created.error());
    for (const QString &path : *created)
        session.out << path << Qt::endl;
    return kExitOk;
}

// The store as it was, to put back when the new credentials are not kept.
struct KeptFile {
    QString path;
    std::optional<QByteArray> bytes; // nothing: there was no file

    static Result<KeptFile> read(const QString &path)
    {
        QFile file(path);
        if (!file.exists())
            return KeptFile{path, std::nullopt};
        if (!file.open(QIODevice::ReadOnly))
            return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return KeptFile{path, file.readAll()};
    }

    Status restore() const
    {
        if (!bytes)
            return QFile::remove(path) || !QFile::exists(path) ? Status::success() : makeError(QStringLiteral("Cannot remove %1").arg(path));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return Status::success();
    }
};

// The new credentials are tried before they are kept: the store is written,
// then the user logs in through it as every workstation will, and the role
// must allow site maintenance. Otherwise the former store is put back. So a
// store the server no longer accepts is mended by the new credentials, and
// credentials that open nothing are never kept.
int credentialsSet(Session &session, Arguments &args)
{
    const auto user = args.option(QStringLiteral("user"));
    const auto passwordFile = args.option(QStringLiteral("password-file"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !user || !passwordFile)
        return kExitUsage;
    const auto password = readFirstLine(*passwordFile);
    if (!password)
        return session.fail(password.error());
    const Settings settings = session.settings();
    const auto former = KeptFile::read(settings.credentialsStorePath());
    if (!former)
        return session.fail(former.error());
    if (Status written = settings.writeDatabaseCredentials(*user, *password); !written)
        return session.fail(written.error());
    QFile::setPermissions(settings.credentialsStorePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto refuse = [&](const QString &reason) {
        if (Status restored = former->restore(); !restored)
            return session.fail(QStringLiteral("%1 (%2)").arg(reason, restored.error()));
        return session.fail(reason);
    };
    const auto site = openSite(session);
    if (!site)
        return refuse(site.error());
    if (Status allowed = mayMaintainSite(*site->context); !allowed)
        return refuse(allowed.error());
    return kExitOk;
}

int scrambleCommand(Session &session, Arguments &args, bool forward)
{
    const auto seedText = args.option(QStringLiteral("seed"));
    const auto rest = args.finish();
    if (!rest || rest->size() != 1 || !seedText)
        return kExitUsage;
    bool ok = false;
    const quint32 seed = seedText->toUInt(&ok);
    if (!ok)
        return kExitUsage;
    session.out << (forward ? scramble(rest->front(), seed) : unscramble(rest->front(), seed)) << Qt::endl;
    return kExitOk;
}

int schemaUpgrade(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    // Opening the site upgrades its schema, as every log-in does; the
    // command only reports it, to those whose role maintains the site.
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    if (Status allowed = mayMaintainSite(*site->context); !allowed)
        return session.fail(allowed.error());
    for (QString statement : site->context->global().upgradeLog().executed) {
        statement.replace(QLatin1Char('\n'), QLatin1Char(' '));
        session.out << statement << Qt::endl;
    }
    for (const QString &failure : site->context->global().upgradeLog().failed)
        session.err << QStringLiteral("ignored: ") << QString(failure).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    return site->notifier->messagesShown() == 0 ? kExitOk : kExitFailed;
}

int nextNumber(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || rest->size() != 1)
        return kExitUsage;
    const auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    // Every operation takes its numbers itself; taking one by hand skips a
    // number of the site's sequence, which is the site's maintenance.
    if (Status allowed = mayMaintainSite(*site->context); !allowed)
        return session.fail(allowed.error());
    const auto number = site->context->records().nextNumber(rest->front());
    if (!number)
        return session.fail(number.error());
    session.out << *number << Qt::endl;
    return kExitOk;
}

} // namespace

void registerSiteCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("site"), QStringLiteral("create")},
                  QStringLiteral("--data-dir DIR --admin-user CODE --admin-password-file FILE [--demo] [--backend sqlite|firebird] [--server HOST]"),
                  siteCreate});
    registry.add({{QStringLiteral("credentials"), QStringLiteral("set")}, QStringLiteral("--user NAME --password-file FILE"), credentialsSet});
    registry.add(
        {{QStringLiteral("scramble")}, QStringLiteral("--seed N TEXT"), [](Session &s, Arguments &a) { return scrambleCommand(s, a, true); }});
    registry.add(
        {{QStringLiteral("unscramble")}, QStringLiteral("--seed N TEXT"), [](Session &s, Arguments &a) { return scrambleCommand(s, a, false); }});
    registry.add({{QStringLiteral("schema"), QStringLiteral("upgrade")}, QString(), schemaUpgrade});
    registry.add({{QStringLiteral("next-number")}, QStringLiteral("COUNTER"), nextNumber});
}

} // namespace qorid::cli
