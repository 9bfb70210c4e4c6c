// The main window on a large card-holder database: prints the median times
// of window creation to the first card shown, of moving to the next record
// with its card redrawn, of a sort change and of a search.
//   mainwindow_bench [CARD_HOLDERS]   (default 100000)

#include "cardholders/ui/mainwindow.h"
#include "frame/appcontext.h"
#include "frame/connections.h"
#include "frame/site/sitecreator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Messages and errors are discarded, and every question is answered true, so no dialog waits for
// input during timing.
class SilentNotifier final : public qorid::Notifier {
public:
    void inform(const QString &) override {}
    bool ask(const QString &) override { return true; }
    void reportError(const QString &) override {}
};

// Sorts a copy and takes the upper middle element; with 200 samples that is index 100. At least
// one sample is needed.
double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Events are processed after the work, so the time also covers handling whatever the work posted,
// such as repaints.
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

qorid::Status addCardHolders(const qorid::Settings &settings, int count)
{
    // A separate connection named "bench" to the card-holder database at the current location. It
    // fills the data before the AppContext and the windows open.
    qorid::Database db(QStringLiteral("bench"));
    if (qorid::Status opened = db.open(qorid::buildConnectionSpec(qorid::ConnectionId::EmployeeID, settings, settings.currentDatabaseLocation()));
        !opened)
        return opened;
    static const char *surnames[] = {"Adams", "Baker", "Clarke", "Davies", "Evans", "Foster", "Green", "Hughes", "Irving", "Jones"};
    static const char *forenames[] = {"Alice", "Ben", "Chloe", "David", "Emma", "Fred", "Grace", "Harry", "Isla", "Jack"};
    return db.inTransaction([&]() -> qorid::Status {
        QSqlQuery insert(db.handle());
        insert.prepare(QStringLiteral("insert into master (StaffNo, Surname, Forenames, Department, JobTitle, PostName, absClass) "
                                      "values (?, ?, ?, ?, ?, ?, ?)"));
        // Fixed seed 42, so every run inserts the same people. A surname gets a number from 0 to
        // 999, for example "Jones417".
        QRandomGenerator random(42);
        for (int i = 0; i < count; ++i) {
            // Staff numbers run from 100000 to 100000 + count - 1, the range the searches below
            // draw from.
            insert.addBindValue(QStringLiteral("%1").arg(100000 + i));
            insert.addBindValue(QString::fromLatin1(surnames[random.bounded(10)]) + QString::number(random.bounded(1000)));
            insert.addBindValue(QString::fromLatin1(forenames[random.bounded(10)]));
            insert.addBindValue(QStringLiteral("Dept %1").arg(random.bounded(20)));
            insert.addBindValue(QStringLiteral("Operator"));
            insert.addBindValue(QStringLiteral("Operator"));
            insert.addBindValue(QStringLiteral("Current"));
            if (!insert.exec())
                return qorid::makeError(insert.lastError().text());
        }
        return qorid::Status::success();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Unless a platform is already chosen, Qt draws offscreen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    QTemporaryDir root;
    qorid::SiteOptions options;
    options.configDir = root.filePath(QStringLiteral("config"));
    options.dataDir = root.filePath(QStringLiteral("data"));
    options.adminUser = QStringLiteral("ADMIN");
    options.adminPassword = QStringLiteral("bench");
    if (const auto created = qorid::createSite(options); !created) {
        out << "site: " << created.error() << Qt::endl;
        return 1;
    }
    const qorid::Settings settings(options.configDir);
    QElapsedTimer filling;
    filling.start();
    if (const qorid::Status added = addCardHolders(settings, count); !added) {
        out << "card-holders: " << added.error() << Qt::endl;
        return 1;
    }
    // The fill time is printed separately and is not part of any median below.
    out << "card-holders: " << count << " (inserted in " << filling.elapsed() << " ms)" << Qt::endl;

    SilentNotifier notifier;
    qorid::AppContext context(settings, notifier, qorid::checkLogin(settings, options.adminUser, options.adminPassword).value());
    if (const qorid::Status created = context.createDataModules(); !created) {
        out << "data modules: " << created.error() << Qt::endl;
        return 1;
    }

    // Each of the five samples builds, shows and destroys a window. Destruction happens inside the
    // lambda, so it is included in the time.
    std::vector<double> firstCard;
    for (int run = 0; run < 5; ++run) {
        firstCard.push_back(timeMs([&] {
            qorid::MainWindow window(context);
            window.show();
            QApplication::processEvents();
        }));
    }
    // A single window, kept open, serves the navigation, sort and search timings.
    qorid::MainWindow window(context);
    window.show();
    QApplication::processEvents();

    std::vector<double> nextRecord;
    // 200 steps forward from the first record, each followed by event processing, which covers the
    // redraw.
    for (int i = 0; i < 200; ++i)
        nextRecord.push_back(timeMs([&] { window.navigate(1); }));

    std::vector<double> sortChange;
    // i odd gives Forenames and i even gives Surname, so each call changes the order from the
    // previous one.
    for (int i = 0; i < 6; ++i)
        sortChange.push_back(timeMs([&] { window.sortBy(i % 2 ? qorid::SortColumn::Forenames : qorid::SortColumn::Surname); }));

    std::vector<double> search;
    // Seed 7; bounded(count) gives 0 to count - 1, so every searched staff number exists.
    QRandomGenerator random(7);
    for (int i = 0; i < 10; ++i) {
        qorid::SearchRequest request;
        request.value = QString::number(100000 + random.bounded(count));
        search.push_back(timeMs([&] { window.runSearch(request, false); }));
    }

    // Each target is printed beside its median but never checked. The exit status is 0 whatever
    // the times.
    out << "first card shown: " << medianMs(firstCard) << " ms (target 1000)" << Qt::endl;
    out << "next record: " << medianMs(nextRecord) << " ms (target 10)" << Qt::endl;
    out << "sort change: " << medianMs(sortChange) << " ms (target 300)" << Qt::endl;
    out << "search: " << medianMs(search) << " ms (target 300)" << Qt::endl;
    return 0;
}
