// qorid-ctlservice-sim: the controller service, simulated on a site's
// controller database for demonstrations and manual tests of the access
// console, its reports, the emergency door control and the roll-call. It
// reaches the databases through the site's settings folder, as qoridctl
// does, and prints what its controllers do, one line per happening.

#include "ctlservice-sim/controllerservice.h"
#include "ctlservice-sim/scenario.h"

#include "frame/connections.h"
#include "frame/settings.h"
#include "platform/db/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>

using namespace qorid;
using namespace qorid::sim;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kTickMs = 250; // how often overrides are polled and events played

volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int) { g_stopRequested = 1; }

struct Options {
    QString configDir;
    QString scenario; // a file, or the shipped demo scenario
    double speed = 1.0;
    qint64 heartbeatMs = 5000;
    bool once = false;
};

// Nothing when the command line is wrong (usage printed).
std::optional<Options> readOptions(const QCoreApplication &app, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates the door-controller service on a site's controller database."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("config-dir"), QStringLiteral("The site's settings folder (else QORID_CONFIG_DIR, else ~/.config/QorID)."),
         QStringLiteral("DIR")},
        {QStringLiteral("scenario"), QStringLiteral("The scenario file to play."), QStringLiteral("FILE")},
        {QStringLiteral("demo"), QStringLiteral("Play the scenario shipped for the demo site.")},
        {QStringLiteral("speed"), QStringLiteral("Play the scenario this many times faster (default 1)."), QStringLiteral("FACTOR")},
        {QStringLiteral("heartbeat"), QStringLiteral("Seconds between status and rights refreshes (default 5)."), QStringLiteral("SECONDS")},
        {QStringLiteral("once"), QStringLiteral("Play the whole scenario at once, ending now, and exit.")},
    });
    parser.process(app);
    Options options;
    options.configDir = resolveConfigDir(parser.value(QStringLiteral("config-dir")));
    options.once = parser.isSet(QStringLiteral("once"));
    if (parser.isSet(QStringLiteral("demo")) == parser.isSet(QStringLiteral("scenario"))) {
        err << "qorid-ctlservice-sim: give either --scenario FILE or --demo" << Qt::endl << parser.helpText();
        return std::nullopt;
    }
    options.scenario =
        parser.isSet(QStringLiteral("demo")) ? QStringLiteral(":/ctlservice-sim/demo-site.txt") : parser.value(QStringLiteral("scenario"));
    bool ok = true;
    if (parser.isSet(QStringLiteral("speed")))
        options.speed = parser.value(QStringLiteral("speed")).toDouble(&ok);
    if (!ok || !(options.speed > 0) || options.speed > 10000) {
        err << "qorid-ctlservice-sim: --speed takes a number above 0" << Qt::endl;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("heartbeat")))
        options.heartbeatMs = static_cast<qint64>(parser.value(QStringLiteral("heartbeat")).toDouble(&ok) * 1000);
    if (!ok || options.heartbeatMs < 100) {
        err << "qorid-ctlservice-sim: --heartbeat takes a number of seconds, at least 0.1" << Qt::endl;
        return std::nullopt;
    }
    return options;
}

struct SiteConnections {
    std::unique_ptr<Database> controller;
    std::unique_ptr<Database> cardHolder; // null without a current card-holder database
};

Result<SiteConnections> openSite(const Settings &settings)
{
    SiteConnections site;
    site.controller = std::make_unique<Database>(connectionName(ConnectionId::GlobalProd));
    if (Status opened = site.controller->open(buildConnectionSpec(ConnectionId::GlobalProd, settings)); !opened)
        return makeError(QStringLiteral("Cannot open the controller database: ") + opened.error());
    const QString location = settings.currentDatabaseLocation();
    if (location == kNoCardHolderDatabase)
        return site;
    site.cardHolder = std::make_unique<Database>(connectionName(ConnectionId::EmployeeID));
    if (Status opened = site.cardHolder->open(buildConnectionSpec(ConnectionId::EmployeeID, settings, location)); !opened)
        return makeError(QStringLiteral("Cannot open the card-holder database: ") + opened.error());
    return site;
}

// Live: plays the scenario on the wall clock, then keeps serving (status,
// rights, overrides) until SIGINT or SIGTERM.
int serve(QCoreApplication &app, ControllerService &service, QTextStream &err)
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer ticker;
    int result = 0;
    QString lastError;
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        if (g_stopRequested) {
            ticker.stop();
            if (Status stopped = service.stop(now); !stopped) {
                err << "qorid-ctlservice-sim: " << stopped.error() << Qt::endl;
                result = kExitFailed;
            }
            app.exit(result);
            return;
        }
        // A database that fails for a moment does not end the service; the
        // same failure tick after tick is told once.
        const Status stepped = service.step(now);
        if (!stepped && stepped.error() != lastError)
            err << "qorid-ctlservice-sim: " << stepped.error() << Qt::endl;
        lastError = stepped.error();
    });
    ticker.start(kTickMs);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorid-ctlservice-sim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const std::optional<Options> options = readOptions(app, err);
    if (!options)
        return kExitUsage;
    auto scenario = loadScenario(options->scenario);
    if (!scenario) {
        err << "qorid-ctlservice-sim: " << scenario.error() << Qt::endl;
        return kExitFailed;
    }
    auto site = openSite(Settings(options->configDir));
    if (!site) {
        err << "qorid-ctlservice-sim: " << site.error() << Qt::endl;
        return kExitFailed;
    }

    const qint64 lengthMs = scenario->lengthMs();
    ControllerService service(*site->controller, site->cardHolder.get(), std::move(scenario).value(),
                              [&out](const QString &line) { out << line << Qt::endl; }, {options->speed, options->heartbeatMs});
    // --once plays the scenario as if it had started long enough ago to end
    // now, so that its times are recent for the roll-call's minute limit.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = options->once ? now.addMSecs(-static_cast<qint64>(static_cast<double>(lengthMs) / options->speed)) : now;
    if (Status started = service.start(start); !started) {
        err << "qorid-ctlservice-sim: " << started.error() << Qt::endl;
        return kExitFailed;
    }
    if (!options->once)
        return serve(app, service, err);
    if (Status stepped = service.step(now); !stepped) {
        err << "qorid-ctlservice-sim: " << stepped.error() << Qt::endl;
        return kExitFailed;
    }
    return 0;
}
