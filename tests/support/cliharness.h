#pragma once
// Runs qoridctl's commands in-process and keeps what they print.

#include <QString>
#include <QStringList>

namespace qorid::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const;
};

CliRun runQoridctl(const QStringList &arguments);

} // namespace qorid::test
