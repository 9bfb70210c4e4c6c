// Edits a shared settings file as another workstation would, for the tests
// of shared settings files and issue numbers.
//   ini_editor write FILE SECTION KEY_PREFIX COUNT
//       COUNT edits of FILE (a shared file), edit i writing KEY_PREFIX + i = i
//   ini_editor take-issue CONFIG_DIR TEMPLATE COUNT
//       takes COUNT issue numbers of TEMPLATE and prints them, one per line
//   ini_editor hold FILE
//       holds the lock of FILE, prints "held", and keeps it until stdin closes
//   ini_editor write-unprivileged FILE SECTION KEY VALUE
//       one edit of FILE, run as user "nobody" when started as root
// Errors go to stderr and give exit status 1; usage errors 2.

#include "frame/settings.h"
#include "platform/inifile.h"
#include "printing/issuenumbers.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

int writeKeys(const QStringList &args)
{
    const qorid::IniFile file(args[2], qorid::IniSharing::Shared);
    const int count = args[5].toInt();
    for (int i = 0; i < count; ++i) {
        if (qorid::Status written = file.writeString(args[3], args[4] + QString::number(i), QString::number(i)); !written)
            return fail(written.error());
    }
    return 0;
}

int takeIssueNumbers(const QStringList &args)
{
    const qorid::Settings settings(args[2]);
    QTextStream out(stdout);
    const int count = args[4].toInt();
    for (int i = 0; i < count; ++i) {
        const auto number = qorid::takeIssueNumber(settings, args[3]);
        if (!number)
            return fail(number.error());
        out << *number << '\n';
    }
    return 0;
}

int hold(const QStringList &args)
{
    QLockFile lock(qorid::IniFile(args[2], qorid::IniSharing::Shared).lockPath());
    if (!lock.tryLock(10000))
        return fail(QStringLiteral("cannot take the lock"));
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {}
    return 0;
}

int writeUnprivileged(const QStringList &args)
{
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return fail(QStringLiteral("cannot become user nobody"));
    const qorid::IniFile file(args[2], qorid::IniSharing::Shared);
    if (qorid::Status written = file.writeString(args[3], args[4], args[5]); !written)
        return fail(written.error());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("write") && args.size() == 6)
        return writeKeys(args);
    if (mode == QLatin1String("take-issue") && args.size() == 5)
        return takeIssueNumbers(args);
    if (mode == QLatin1String("hold") && args.size() == 3)
        return hold(args);
    if (mode == QLatin1String("write-unprivileged") && args.size() == 6)
        return writeUnprivileged(args);
    return 2;
}
