#pragma once
// Several workstations working on one site at once, and what the site holds
// afterwards. Each run starts PROCESSES workstation programs together (or
// qoridctl batch printers), waits for them, then reads the site to count the
// numbers handed out twice and the changes that were lost.

#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid::workstationsim {

// How a workstation logs in to the site.
struct SiteLogin {
    QString configDir;
    QString user;
    QString passwordFile;
};

// The operations of qorid-workstation-sim, and "print": a qoridctl
// print-batch of every card-holder with the template "Main" to a PDF file.
inline const QStringList kOperations{QStringLiteral("counter"), QStringLiteral("issue"), QStringLiteral("unit"),     QStringLiteral("terminal"),
                                     QStringLiteral("unitid"),  QStringLiteral("bioid"), QStringLiteral("settings"), QStringLiteral("print")};

struct RunFigures {
    QString operation;
    int processes = 0;
    int operations = 0; // done by all processes together
    double seconds = 0;
    int duplicates = 0;   // numbers (or keys) held twice
    int lost = 0;         // changes asked for that the site does not hold
    QStringList failures; // processes that failed, with their messages

    double perSecond() const { return seconds > 0 ? operations / seconds : 0; }
};

struct Programs {
    QString workstation; // qorid-workstation-sim
    QString qoridctl;
};

// `count` operations per process (for "print": the whole card-holder list
// once per process; for "bioid" at most as many processes as card-holders;
// "unitid" first removes every fingerprint record, so that the workstations
// create them).
// An error means the site could not be read before or after the run.
Result<RunFigures> runTogether(const Programs &programs, const SiteLogin &login, const QString &operation, int processes, int count);

// "operation  processes  operations  seconds  ops/s  duplicates  lost".
QString figuresLine(const RunFigures &figures);

} // namespace qorid::workstationsim
