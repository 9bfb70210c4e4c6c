/*
 * Runs qoridctl's command handler in-process over text streams backed by the result's strings,
 * flushing both before returning so out and err hold everything printed.
 */
#include "support/cliharness.h"

#include "cli/cli.h"

#include <QTextStream>

namespace qorid::test {

QStringList CliRun::outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

CliRun runQoridctl(const QStringList &arguments)
{
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exitCode = qorid::cli::runCli(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace qorid::test
