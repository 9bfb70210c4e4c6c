// Appends numbered records to an audit file through AuditLog, one record per
// write, so that tests can run several writers at once.
//
//   audit_writer FILE TAG COUNT START_MS
//
// The writer sleeps until START_MS (milliseconds since the epoch) so that
// writers started one after the other begin together. Each record is an RI
// line of the data set "writer" whose fields are Tag = TAG and Seq = 1..COUNT.

#include "frame/auditlog.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace qorid;

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: audit_writer FILE TAG COUNT START_MS\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLatin1(argv[3]).toInt();
    const qint64 startAt = QString::fromLatin1(argv[4]).toLongLong();

    const qint64 delay = startAt - QDateTime::currentMSecsSinceEpoch();
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    AuditLog log(path);
    // A long value makes each record several writes' worth of bytes apart.
    const QString filler(300, QLatin1Char('x'));
    for (int seq = 1; seq <= count; ++seq) {
        const std::vector<FieldChange> fields{{QStringLiteral("Tag"), FieldKind::Plain, {}, tag},
                                              {QStringLiteral("Seq"), FieldKind::Plain, {}, seq},
                                              {QStringLiteral("Filler"), FieldKind::Memo, {}, filler}};
        log.logRowChange(ChangeKind::Insert, QStringLiteral("WRITER"), {QStringLiteral("test"), QStringLiteral("writer")}, fields,
                         QStringLiteral("Audit"));
        if (Status written = log.writePendingLines(); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
        // A breath between records, as between two saves, lets the other
        // writers' records fall between this one's.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
}
