// The fingerprint manager's download ("Send All Staff fingerprints") to
// simulated units: N people with two templates each, to K units at once.
//
// Prints the people per second per unit, and the floor the units' fixed
// pause after every request sets (five requests per person: the add and two
// template transfers of two exchanges each).
//
//   fpdownload_bench [--people N] [--units K] [--pause MS] [--settle MS]

#include "biometrics/fpmanager/fingerprinttransfer.h"
#include "fpunit-sim/fpunitsimulator.h"
#include "platform/inifile.h"
#include "stderrnotifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace qorid;
using qorid::bench::StderrNotifier;

namespace {

// Finds the first occurrence of name and returns the argument after it as an int. The fallback is
// used only when the name is absent or is the last argument. A following value that is not a
// number gives 0, not the fallback; for example, "--units x" yields 0 units.
int option(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Defaults: 200 people, 2 units, a 500 ms pause and a 50 ms settle.
    const int people = option(arguments, QStringLiteral("--people"), 200);
    const int unitCount = option(arguments, QStringLiteral("--units"), 2);
    const int pause = option(arguments, QStringLiteral("--pause"), 500);
    const int settle = option(arguments, QStringLiteral("--settle"), 50);

    // The timing ini is written into this temporary directory. The same directory is passed to
    // Settings below, and it is removed when main returns.
    QTemporaryDir config;
    const IniFile ini(config.filePath(QStringLiteral("QorID.Ini")));
    // Both timings must be stored before any unit is created. The && stops at the first failed
    // write, and the benchmark then exits with status 1.
    const bool written = ini.writeInteger(fpunit::kTimingsSection, fpunit::kCommandPauseKey, pause).ok()
        && ini.writeInteger(fpunit::kTimingsSection, fpunit::kReplySettleKey, settle).ok();
    if (!written)
        return 1;

    // The simulators are held by pointer in this vector so they outlive the download, and their
    // received staff can be counted afterwards.
    std::vector<std::unique_ptr<sim::FpUnitSimulator>> units;
    fpmanager::StaffGrid grid;
    std::vector<fpmanager::UnitChoice> chosen;
    for (int i = 0; i < unitCount; ++i) {
        auto unit = std::make_unique<sim::FpUnitSimulator>();
        // If no loopback address can be bound, the run stops with status 1 before any download.
        if (!unit->listenOnFreeLoopback(sim::FpUnitSimulator::kDefaultPort, 100)) {
            std::fprintf(stderr, "no loopback address free\n");
            return 1;
        }
        unit->behaviour().templateQuietMs = 5;
        // grid.units and chosen describe the same unit with the same id, name and address. For
        // example, i = 1 gives id 20002, "Unit 2". chosen copies the name and address from the
        // entry just pushed, so the two lists cannot disagree.
        grid.units.push_back({20001 + i, QStringLiteral("Unit %1").arg(i + 1), unit->address().toString(), false});
        chosen.push_back({20001 + i, grid.units.back().name, grid.units.back().address});
        units.push_back(std::move(unit));
    }
    for (int i = 0; i < people; ++i) {
        fpmanager::StaffRow row;
        row.staffNumber = QString::number(10000 + i);
        // Zero-padded to four digits: person 7 gets "0007". From 10000 people on, the number is
        // longer than four digits, because rightJustified does not truncate by default.
        row.unitId = QString::number(i).rightJustified(4, QLatin1Char('0'));
        row.forename = QStringLiteral("Person");
        // Template indices 2i and 2i + 1 give each person two indices that no one else has. Person
        // 3, for example, gets 6 and 7.
        row.fingers = {sim::FpUnitSimulator::demoTemplate(2 * i), sim::FpUnitSimulator::demoTemplate(2 * i + 1)};
        // One access entry per unit, so every person is sent to every unit.
        row.access.assign(std::size_t(unitCount), fpmanager::kTimeAndAccess);
        grid.rows.push_back(std::move(row));
    }

    StderrNotifier notifier;
    fpmanager::UnitActivity activity(Settings(config.path()), notifier);
    fpmanager::FingerprintTransfer transfer(activity, grid);
    transfer.setPins({}, QStringLiteral("8461"));
    fpmanager::QuietProgress progress;
    QElapsedTimer timer;
    timer.start();
    // Only the download is timed; building the units and the grid is not.
    const auto outcomes = transfer.download(chosen, progress);
    const double seconds = double(timer.elapsed()) / 1000.0;

    bool complete = true;
    // The run counts as complete only if every simulator holds exactly `people` staff. One short
    // unit marks the whole run incomplete.
    for (const auto &unit : units)
        complete = complete && unit->staff().size() == people;
    QTextStream out(stdout);
    out << "people " << people << ", units " << unitCount << ", pause " << pause << " ms, settle " << settle << " ms\n";
    // With 200 people in 100 s this prints 2 people/s per unit.
    out << "elapsed " << seconds << " s, " << double(people) / seconds << " people/s per unit" << (complete ? "" : " (INCOMPLETE)") << '\n';
    // The floor is one person per five paused requests: with a 500 ms pause, 1000 / 2500 = 0.4
    // people/s. The line is skipped at pause 0, which would divide by zero.
    if (pause > 0)
        out << "floor set by the pause: " << 1000.0 / (5.0 * pause) << " people/s per unit\n";
    return complete ? 0 : 1;
}
