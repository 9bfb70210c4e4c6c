// Eight workstations at once on one site: each operation that hands out
// numbers or saves shared settings is run by PROCESSES processes together,
// then the site is read for numbers held twice and changes lost. Prints one
// line per operation and back end: the throughput, duplicates and lost
// (both must be 0).
//
//   sharedsite_bench [--processes N] [--backends sqlite,firebird-server]
//
// The Firebird server is used when QORID_TEST_FB_SERVER names its host (user
// and password from ISC_USER and ISC_PASSWORD); the embedded Firebird engine
// admits one process per database and is not a shared set-up.

#include "frame/site/sitecreator.h"
#include "platform/db/firebirdadmin.h"
#include "workstation-sim/sharedsiterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qorid;
using namespace qorid::workstationsim;

namespace {

QTextStream out(stdout);

const QString kAdmin = QStringLiteral("ADMIN");
const QString kPassword = QStringLiteral("bench-password");

// Operations per process: the slow ones (a whole batch, a staff grid) once.
int countFor(const QString &operation)
{
    if (operation == QLatin1String("print") || operation == QLatin1String("unitid"))
        return 1;
    if (operation == QLatin1String("unit") || operation == QLatin1String("terminal"))
        return 20;
    return 100;
}

struct BenchSite {
    QTemporaryDir root;
    SiteOptions options;
    QStringList created;

    ~BenchSite()
    {
        if (options.server.isEmpty())
            return;
        for (const QString &path : std::as_const(created)) {
            if (path.endsWith(QLatin1String(".fdb")))
                (void)dropFirebirdDatabase(options.server, path, options.serverUser, options.serverPassword);
        }
    }
};

Result<std::unique_ptr<BenchSite>> createDemoSite(bool onServer)
{
    auto site = std::make_unique<BenchSite>();
    site->options.configDir = site->root.filePath(QStringLiteral("config"));
    site->options.dataDir = site->root.filePath(QStringLiteral("data"));
    site->options.adminUser = kAdmin;
    site->options.adminPassword = kPassword;
    site->options.demo = true;
    if (onServer) {
        site->options.backend = BackendKind::InterBase;
        site->options.server = qEnvironmentVariable("QORID_TEST_FB_SERVER");
        site->options.serverUser = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
        site->options.serverPassword = qEnvironmentVariable("ISC_PASSWORD");
        // The server writes the database files as its own user.
        QFile::setPermissions(site->root.path(), QFileDevice::Permissions(0x7777));
        for (const char *folder : {"data", "data/system", "data/system/tables", "data/system/tables/employee", "data/central"}) {
            const QString path = site->root.filePath(QLatin1String(folder));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
        }
    }
    const auto created = createSite(site->options);
    if (!created)
        return makeError(created.error());
    site->created = *created;
    QFile password(site->root.filePath(QStringLiteral("admin.pw")));
    if (!password.open(QIODevice::WriteOnly) || password.write(kPassword.toUtf8() + "\n") < 0)
        return makeError(password.errorString());
    return site;
}

int runBackend(const QString &backend, int processes)
{
    const bool onServer = backend == QLatin1String("firebird-server");
    if (onServer && qEnvironmentVariableIsEmpty("QORID_TEST_FB_SERVER")) {
        out << backend << "\tskipped: QORID_TEST_FB_SERVER is not set\n";
        return 0;
    }
    auto site = createDemoSite(onServer);
    if (!site) {
        out << backend << "\tsite not created: " << site.error() << '\n';
        return 1;
    }
    const QString binDir = QCoreApplication::applicationDirPath();
    const Programs programs{binDir + QStringLiteral("/../tools/workstation-sim/qorid-workstation-sim"),
                            binDir + QStringLiteral("/../src/cli/qoridctl")};
    const SiteLogin login{(*site)->options.configDir, kAdmin, (*site)->root.filePath(QStringLiteral("admin.pw"))};
    int failed = 0;
    for (const QString &operation : kOperations) {
        const auto figures = runTogether(programs, login, operation, processes, countFor(operation));
        if (!figures) {
            out << backend << '\t' << operation << "\tnot run: " << figures.error() << '\n';
            ++failed;
            continue;
        }
        out << backend << '\t' << figuresLine(*figures) << '\n';
        for (const QString &failure : figures->failures)
            out << "\t" << failure << '\n';
        failed += figures->duplicates != 0 || figures->lost != 0 || !figures->failures.isEmpty() ? 1 : 0;
        out.flush();
    }
    return failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int processes = 8;
    QStringList backends{QStringLiteral("sqlite"), QStringLiteral("firebird-server")};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--processes"))
            processes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--backends"))
            backends = args[i + 1].split(QLatin1Char(','));
    }
    int failed = 0;
    for (const QString &backend : backends)
        failed += runBackend(backend, processes);
    return failed == 0 ? 0 : 1;
}
