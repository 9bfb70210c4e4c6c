// The "Employee Fingerprints" window on large sites: for each size, the time
// to load its model (every table read once) and the time to open the window
// on it (offscreen), with the memory the loaded model holds per card-holder.
// A cost that follows the number of rows keeps the time per card-holder and
// the bytes per card-holder level from one size to the next.
//
//   employeefingerprints_bench [CARD_HOLDERS...]   (default: 10000 50000 100000)
//
// The sizes are reached in turn on one SQLite site, each by adding
// card-holders: half of them with a fingerprint record of two 384-character
// templates, every one with an access card, and access rows on three online
// terminals for half of them.

#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/ui/employeefingerprintsmodel.h"
#include "biometrics/ui/employeefingerprintswindow.h"
#include "frame/appcontext.h"
#include "frame/connections.h"
#include "frame/site/sitecreator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Measures, on one growing SQLite site, how long the Employee Fingerprints model takes to load, to
// show in a table view, and how long the whole window takes to open. The model's memory per
// card-holder is measured too. main creates the site, stores a site code, adds three online
// terminals and then visits the sizes in ascending order. addCardHolders inserts only the
// card-holders between the previous size and the next, and measure then times three runs of each
// step and prints the medians. Each size therefore builds on the rows of the one before.
QTextStream out(stdout);

// The terminals are numbered 30001 to 30003 both in BIOUNITS and in the bioSEC access rows, so
// every access row names a terminal that exists.
constexpr int kTerminals = 3;

// Every question is answered yes, and messages and errors go to standard error, so the run never
// waits for input.
class SilentNotifier final : public qorid::Notifier {
public:
    void inform(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ask(const QString &) override { return true; }
    void reportError(const QString &text) override { inform(text); }
};

// The resident memory of this process in kB (Linux).
long residentKb()
{
    // Reads the VmRSS line of the Linux process status, in kB. It returns 0 if the file cannot be
    // read or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Needs at least one sample, and measure always passes three, so the middle one is returned.
double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Runs the prepared query with its pending bindings and turns a failure into an error status
// carrying the driver's text.
qorid::Status exec(QSqlQuery &query)
{
    if (!query.exec())
        return qorid::makeError(query.lastError().text());
    return qorid::Status::success();
}

// Card-holders `from` to `to` - 1 (staff numbers 100000 on) with their
// records on the controller database, each table in one transaction.
qorid::Status addCardHolders(const qorid::Database &cardHolders, const qorid::Database &controller, int from, int to)
{
    // A 384-character template. The same string is stored as both fingers of each record.
    const QString finger = QString(384, QLatin1Char('7'));
    // The people are committed in their own transaction before the controller rows are written. If
    // the second transaction fails, the people stay.
    const qorid::Status people = cardHolders.inTransaction([&]() -> qorid::Status {
        QSqlQuery insert(cardHolders.handle());
        insert.prepare(QStringLiteral("insert into master (StaffNo, Surname, Forenames, absClass) values (?, ?, ?, ?)"));
        for (int i = from; i < to; ++i) {
            insert.addBindValue(QString::number(100000 + i));
            insert.addBindValue(QStringLiteral("Surname%1").arg(i % 997));
            insert.addBindValue(QStringLiteral("Forename%1").arg(i % 89));
            insert.addBindValue(QStringLiteral("Current"));
            if (qorid::Status done = exec(insert); !done)
                return done;
        }
        return qorid::Status::success();
    });
    if (!people)
        return people;
    return controller.inTransaction([&]() -> qorid::Status {
        QSqlQuery card(controller.handle());
        card.prepare(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"));
        QSqlQuery print(controller.handle());
        print.prepare(QStringLiteral("insert into FINGERPRINT (staffno, BioId, aCardNum, finger0, finger1, ladmin) values (?, ?, ?, ?, ?, ?)"));
        QSqlQuery access(controller.handle());
        access.prepare(QStringLiteral("insert into bioSEC (CLOCKID, STAFFNO, ASECURITY) values (?, ?, ?)"));
        // For i = 4 this writes staff number "100004", card "00000004" and PIN "1004". Being even,
        // it also gets BioId "000004", aCardNum "4000004" and three access rows.
        for (int i = from; i < to; ++i) {
            const QString staffNo = QString::number(100000 + i);
            card.addBindValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            card.addBindValue(QStringLiteral("Card holder"));
            card.addBindValue(QString::number(1000 + i % 9000));
            card.addBindValue(0);
            card.addBindValue(staffNo);
            if (qorid::Status done = exec(card); !done)
                return done;
            // Only even i get a fingerprint record and access rows, so about half the card-holders
            // have them.
            if (i % 2 != 0)
                continue;
            for (const QVariant &value :
                 {QVariant(staffNo), QVariant(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))), QVariant(QString::number(4000000 + i)),
                  QVariant(finger), QVariant(finger), QVariant(QStringLiteral("False"))})
                print.addBindValue(value);
            if (qorid::Status done = exec(print); !done)
                return done;
            for (int terminal = 1; terminal <= kTerminals; ++terminal) {
                access.addBindValue(30000 + terminal);
                access.addBindValue(staffNo);
                access.addBindValue(QStringLiteral("Access Only"));
                if (qorid::Status done = exec(access); !done)
                    return done;
            }
        }
        return qorid::Status::success();
    });
}

struct Figures {
    int cardHolders = 0;
    // Median milliseconds of the three runs of each step.
    double load = 0;   // the model's data, read from the tables
    double view = 0;   // the model handed to a table view and shown
    double window = 0; // the whole window opened (site code stored)
    // Measured on the first run only, from the growth of the resident size across the load.
    double bytesPerCardHolder = 0;
};

Figures measure(qorid::AppContext &context, int count)
{
    const qorid::Database &cardHolders = context.global().connection(qorid::ConnectionId::EmployeeID);
    const qorid::Database &controller = context.global().connection(qorid::ConnectionId::GlobalProd);
    Figures figures;
    figures.cardHolders = count;

    std::vector<double> loads;
    std::vector<double> views;
    // Each run loads a fresh grid. The model and the view are rebuilt every time and destroyed at
    // the end of the iteration.
    for (int run = 0; run < 3; ++run) {
        const long before = residentKb();
        qorid::terminals::EmployeeFingerprintGrid grid;
        loads.push_back(timeMs([&] {
            auto loaded = qorid::terminals::loadEmployeeFingerprints(cardHolders, controller, qorid::terminals::allCardHoldersQuery());
            if (!loaded)
                out << "load: " << loaded.error() << Qt::endl;
            else
                grid = std::move(loaded.value());
        }));
        // The growth in kB times 1024 over the count: 20480 kB grown for 10000 card-holders gives
        // about 2097 bytes each.
        if (run == 0)
            figures.bytesPerCardHolder = double(residentKb() - before) * 1024.0 / count;
        qorid::EmployeeFingerprintsModel model;
        QTableView view;
        views.push_back(timeMs([&] {
            // The grid just loaded is moved into the model inside the timed part, so the view time
            // includes the handover.
            model.setGrid(std::move(grid));
            view.setModel(&model);
            view.show();
            // Processing events lets the view actually lay out and paint before the timer stops.
            QApplication::processEvents();
        }));
    }
    std::vector<double> windows;
    for (int run = 0; run < 3; ++run) {
        windows.push_back(timeMs([&] {
            // The window is built from the context and the query, and then shown. The timing
            // covers everything from its construction to the events processed after it is shown.
            qorid::EmployeeFingerprintsWindow window(context, qorid::terminals::allCardHoldersQuery());
            window.show();
            QApplication::processEvents();
        }));
    }
    figures.load = medianMs(loads);
    figures.view = medianMs(views);
    figures.window = medianMs(windows);
    return figures;
}

void print(const Figures &f)
{
    // The time per card-holder converts milliseconds to microseconds: 250 ms for 10000
    // card-holders gives 25.00 us.
    out << QStringLiteral("%1 card-holders: model loaded in %2 ms (%3 us per card-holder), shown in a view in %4 ms, window opened in %5 ms "
                          "(target 2000); the model holds %6 bytes per card-holder")
               .arg(f.cardHolders)
               .arg(f.load, 0, 'f', 1)
               .arg(f.load * 1000.0 / f.cardHolders, 0, 'f', 2)
               .arg(f.view, 0, 'f', 1)
               .arg(f.window, 0, 'f', 1)
               .arg(f.bytesPerCardHolder, 0, 'f', 0)
        << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only when no platform is set does this choose offscreen, so the windows need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes.push_back(arg.toInt());
    if (sizes.empty())
        sizes = {10000, 50000, 100000};
    // Sorted ascending because each size only adds card-holders from the previous size up to it. A
    // repeated size adds none and is measured again.
    std::sort(sizes.begin(), sizes.end());

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qorid-bench-XXXXXX"));
    qorid::SiteOptions options;
    options.configDir = root.filePath(QStringLiteral("config"));
    options.dataDir = root.filePath(QStringLiteral("data"));
    options.adminUser = QStringLiteral("ADMIN");
    options.adminPassword = QStringLiteral("bench");
    const auto created = qorid::createSite(options);
    if (!created) {
        out << "site: " << created.error() << Qt::endl;
        return 1;
    }
    const qorid::Settings settings(options.configDir);
    SilentNotifier notifier;
    // Assumes the new site's admin login succeeds, since the value is taken without a check.
    qorid::AppContext context(settings, notifier, qorid::checkLogin(settings, options.adminUser, options.adminPassword).value());
    if (const qorid::Status modules = context.createDataModules(); !modules) {
        out << "data modules: " << modules.error() << Qt::endl;
        return 1;
    }
    // No prompt on opening: a site code is stored.
    if (!qorid::cardwriter::setSiteCode(settings, QStringLiteral("0123"))) {
        out << "site code not stored" << Qt::endl;
        return 1;
    }
    const qorid::Database &controller = context.global().connection(qorid::ConnectionId::GlobalProd);
    for (int terminal = 1; terminal <= kTerminals; ++terminal) {
        QSqlQuery add(controller.handle());
        add.prepare(QStringLiteral("insert into BIOUNITS (CLOCKID, ANAME, ONLINE) values (?, ?, ?)"));
        add.addBindValue(30000 + terminal);
        add.addBindValue(QStringLiteral("Terminal %1").arg(terminal));
        add.addBindValue(QStringLiteral("Yes"));
        if (!exec(add)) {
            out << "terminals: " << add.lastError().text() << Qt::endl;
            return 1;
        }
    }

    int present = 0;
    for (const int size : sizes) {
        QElapsedTimer filling;
        filling.start();
        if (const qorid::Status added = addCardHolders(context.global().connection(qorid::ConnectionId::EmployeeID), controller, present, size);
            !added) {
            out << "card-holders: " << added.error() << Qt::endl;
            return 1;
        }
        out << size << " card-holders (" << size - present << " added in " << filling.elapsed() << " ms)" << Qt::endl;
        // The next size starts adding from here, so staff and card numbers never repeat between
        // sizes.
        present = size;
        print(measure(context, size));
    }
    return 0;
}
