// Takes COUNT numbers from a SYSNO counter of a site and prints them, one
// per line, as one workstation would.
//   counter_taker CONFIG_DIR USER PASSWORD_FILE COUNTER COUNT

#include "frame/appcontext.h"
#include "frame/recordservices.h"
#include "support/recordingnotifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    QFile passwordFile(args[3]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    const QString password = QString::fromUtf8(passwordFile.readLine()).trimmed();
    const qorid::Settings settings(args[1]);
    const auto user = qorid::checkLogin(settings, args[2], password);
    if (!user)
        return 1;
    qorid::test::RecordingNotifier notifier;
    qorid::AppContext context(settings, notifier, *user);
    if (!context.createDataModules())
        return 1;
    qorid::RecordServices services(context.global(), notifier, context.user());
    QTextStream out(stdout);
    const int count = args[5].toInt();
    for (int i = 0; i < count; ++i) {
        const auto number = services.nextNumber(args[4]);
        if (!number)
            return 1;
        out << *number << '\n';
    }
    QTextStream(stderr) << notifier.informed.size() << " conflicts\n";
    return 0;
}
