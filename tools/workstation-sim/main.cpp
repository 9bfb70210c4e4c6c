// One workstation of a busy site: logs in, then does one kind of operation
// that touches state several workstations share, COUNT times, printing one
// line per operation. Several of these run at once against one site to show
// that nothing is handed out twice or lost (sharedsiterun.h starts them and
// checks the site afterwards).
//
//   qorid-workstation-sim CONFIG_DIR USER PASSWORD_FILE OPERATION COUNT TAG
//
// OPERATION and what a line holds:
//   counter   a number taken from the "iUnique" counter
//   issue     an issue number taken for the template "Main"
//   unit      the number of a fingerprint unit registered
//   terminal  the number of a biometric terminal registered
//   unitid    "STAFFNO UNITID" for each fingerprint record created when
//             the staff grid is loaded (run on a site whose card-holders
//             have none yet)
//   bioid     "STAFFNO BIOID ok|refused": the card-holder numbered TAG in
//             staff-number order is given the Bio IDs 1..COUNT in turn
//   settings  "TAG-I": keys I-a, I-b, I-c of section TAG saved together in
//             sharedsite.ini of the global system directory
// Exit 0 when every operation ran (a refused Bio ID counts as run), 1 at the
// first failure (its message on stderr), 2 on wrong arguments.

#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/terminals/terminalregister.h"
#include "frame/appcontext.h"
#include "printing/issuenumbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <functional>
#include <map>

using namespace qorid;

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

struct Workstation {
    AppContext &context;
    int count = 0;
    QString tag;

    const Database &db(ConnectionId id) const { return context.global().connection(id); }
};

// Nobody answers: what the logic would tell goes to stderr, questions are
// answered no.
class StderrNotifier final : public Notifier {
public:
    void inform(const QString &text) override { err << text << '\n'; }
    bool ask(const QString &text) override
    {
        inform(text);
        return false;
    }
    void reportError(const QString &text) override { inform(text); }
};

using Operation = std::function<Status(Workstation &)>;

Status takeCounters(Workstation &station)
{
    for (int i = 0; i < station.count; ++i) {
        const auto number = station.context.records().nextNumber(QStringLiteral("iUnique"));
        if (!number)
            return makeError(number.error());
        out << *number << '\n';
    }
    return Status::success();
}

Status takeIssueNumbers(Workstation &station)
{
    for (int i = 0; i < station.count; ++i) {
        const auto number = takeIssueNumber(station.context.settings(), QStringLiteral("Main"));
        if (!number)
            return makeError(number.error());
        out << *number << '\n';
    }
    return Status::success();
}

Status registerUnits(Workstation &station)
{
    const fpmanager::UnitRegistry registry(station.db(ConnectionId::GlobalIDHR));
    for (int i = 0; i < station.count; ++i) {
        const fpmanager::UnitDetails details{QStringLiteral("127.0.1.%1").arg(i % 250 + 1), QStringLiteral("5010"),
                                             QStringLiteral("%1 unit %2").arg(station.tag).arg(i)};
        const auto number = registry.add(details);
        if (!number)
            return makeError(number.error());
        out << *number << '\n';
    }
    return Status::success();
}

Status registerTerminals(Workstation &station)
{
    const terminals::TerminalRegister terminalRegister(station.db(ConnectionId::GlobalProd));
    for (int i = 0; i < station.count; ++i) {
        terminals::TerminalDetails details;
        details.address = QStringLiteral("127.0.2.%1").arg(i % 250 + 1);
        details.name = QStringLiteral("%1 terminal %2").arg(station.tag).arg(i);
        const auto number = terminalRegister.add(details);
        if (!number)
            return makeError(number.error());
        out << *number << '\n';
    }
    return Status::success();
}

// Loading the staff grid gives every listed card-holder without a
// fingerprint record a record and a unit ID.
Status createUnitIds(Workstation &station)
{
    fpmanager::StaffFingerprints staff(station.db(ConnectionId::GlobalIDHR), station.db(ConnectionId::EmployeeID),
                                       station.db(ConnectionId::GlobalProd), station.context.notifier());
    for (int i = 0; i < station.count; ++i) {
        fpmanager::StaffGrid grid;
        if (Status loaded = staff.load(grid, fpmanager::StaffFilter{}, {}); !loaded)
            return loaded;
    }
    auto records = station.db(ConnectionId::GlobalIDHR).query(SqlQuery(QStringLiteral("select staffno, aID from fpAnviz")));
    if (!records)
        return makeError(records.error());
    while (records->next())
        out << records->value(0).toString().trimmed() << ' ' << records->value(1).toString().trimmed() << '\n';
    return Status::success();
}

Status giveBioIds(Workstation &station)
{
    const Database &controller = station.db(ConnectionId::GlobalProd);
    auto staff = station.db(ConnectionId::EmployeeID).query(SqlQuery(QStringLiteral("select StaffNo from master order by StaffNo")));
    if (!staff)
        return makeError(staff.error());
    const int index = station.tag.toInt();
    for (int skipped = 0; skipped <= index; ++skipped) {
        if (!staff->next())
            return makeError(QStringLiteral("no card-holder number %1").arg(index));
    }
    const QString staffNo = staff->value(0).toString();
    for (int i = 1; i <= station.count; ++i) {
        const QString bioId = terminals::checkedBioId(QString::number(i)).value();
        // The window checks against the rows it shows; a second workstation's
        // rows are not among them, so the database must refuse the loser.
        const Status stored = terminals::storeBioId(controller, terminals::EmployeeFingerprintGrid{}, staffNo, bioId);
        if (!stored && stored.error() != terminals::kIdInUseMessage)
            return stored;
        out << staffNo << ' ' << bioId << (stored ? " ok" : " refused") << '\n';
    }
    return Status::success();
}

Status saveSettings(Workstation &station)
{
    const IniFile shared = station.context.settings().globalFile(QStringLiteral("sharedsite.ini"));
    for (int i = 0; i < station.count; ++i) {
        const QString prefix = QString::number(i);
        const Status saved = shared.edit([&](IniDocument &edit) {
            for (const char *suffix : {"-a", "-b", "-c"})
                edit.writeString(station.tag, prefix + QLatin1String(suffix), station.tag);
        });
        if (!saved)
            return saved;
        out << station.tag << '-' << i << '\n';
    }
    return Status::success();
}

const std::map<QString, Operation> &operations()
{
    static const std::map<QString, Operation> table{
        {QStringLiteral("counter"), takeCounters},       {QStringLiteral("issue"), takeIssueNumbers}, {QStringLiteral("unit"), registerUnits},
        {QStringLiteral("terminal"), registerTerminals}, {QStringLiteral("unitid"), createUnitIds},   {QStringLiteral("bioid"), giveBioIds},
        {QStringLiteral("settings"), saveSettings},
    };
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 || !operations().count(args[4]))
        return 2;
    QFile passwordFile(args[3]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    const QString password = QString::fromUtf8(passwordFile.readLine()).trimmed();
    const Settings settings(args[1]);
    const auto user = checkLogin(settings, args[2], password);
    if (!user) {
        err << user.error() << '\n';
        return 1;
    }
    StderrNotifier notifier;
    AppContext context(settings, notifier, *user);
    if (Status created = context.createDataModules(); !created) {
        err << created.error() << '\n';
        return 1;
    }
    Workstation station{context, args[5].toInt(), args[6]};
    const Status done = operations().at(args[4])(station);
    out.flush();
    if (!done) {
        err << done.error() << '\n';
        return 1;
    }
    return 0;
}
