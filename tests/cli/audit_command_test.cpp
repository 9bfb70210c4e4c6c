// qoridctl audit dump: reading the audit file as another tool would, and two
// workstations appending to it at once.

#include "frame/auditlog.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace qorid;
using namespace qorid::test;

namespace {

// Truncates the file and writes the bytes. The file is closed when QFile goes out of scope. A
// failed open only returns from this helper.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AuditDump, OneRecordPerLineWithLineBreaksAndBackslashesEscaped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit.qrl"));
    // Three records: a plain one, one with CR LF, backslashes and a non-ASCII letter, and an empty
    // one.
    writeBytes(path,
               encodeAuditRecord(QStringLiteral("RI,01/02/2024,10:11:12,ADMIN,Main,dmEmpdts,qryEmpImg,StaffNo,1001"))
                   + encodeAuditRecord(QStringLiteral("RM,two\r\nlines,C:\\photos\\1001.jpg,Zoë")) + encodeAuditRecord(QString()));
    const CliRun run = runQoridctl({QStringLiteral("audit"), QStringLiteral("dump"), path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each record gives one line. CR and LF print as \r and \n, each backslash is doubled, "Zoë"
    // is unchanged, and the empty record prints an empty line.
    EXPECT_EQ(run.out,
              QStringLiteral("RI,01/02/2024,10:11:12,ADMIN,Main,dmEmpdts,qryEmpImg,StaffNo,1001\n"
                             "RM,two\\r\\nlines,C:\\\\photos\\\\1001.jpg,Zoë\n"
                             "\n"));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(AuditDump, WithoutAFileReadsTheSitesAuditFileWithoutLoggingIn)
{
    TestSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QString path = auditFilePath(site.settings());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("audit.qrl"));
    // globalSystemDirectory() ends in "/", so the audit file sits directly in that folder.
    EXPECT_EQ(QFileInfo(path).absolutePath() + QLatin1Char('/'), site.settings().globalSystemDirectory());
    writeBytes(path, encodeAuditRecord(QStringLiteral("RD,site")));
    // Only the config directory is given, with no user or password file, so the dump has to work
    // without a log-in.
    const CliRun run = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("audit"), QStringLiteral("dump")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("RD,site\n"));
}

TEST(AuditDump, FileThatGoesWrongPrintsWhatItCanAndSaysWhere)
{
    QTemporaryDir dir;
    // Two whole records, followed by a third record damaged in a different way in each case.
    const QByteArray good = encodeAuditRecord(QStringLiteral("RI,one")) + encodeAuditRecord(QStringLiteral("RI,two"));
    const struct {
        const char *name;
        QByteArray tail;
    } cases[] = {
        {"truncated record", encodeAuditRecord(QStringLiteral("RI,three")).chopped(3)},
        {"non-digit length", QByteArray("   1O") + encodeAuditRecord(QStringLiteral("RI,three")).mid(6)},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, good + c.tail);
        const CliRun run = runQoridctl({QStringLiteral("audit"), QStringLiteral("dump"), path});
        // The run fails with exit code 1, yet the two good records are still printed.
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, QStringLiteral("RI,one\nRI,two\n")) << c.name;
        // good.size() is the byte offset where the bad third record begins. The error has to name
        // that record and offset, on exactly one line.
        EXPECT_TRUE(run.err.contains(QStringLiteral("record 3 at byte %1").arg(good.size()))) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << c.name;
    }
}

TEST(AuditDump, MissingFileOrNoSiteIsAFailureAndTooManyArgumentsAUsageError)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("audit.qrl"));
    const CliRun run = runQoridctl({QStringLiteral("audit"), QStringLiteral("dump"), missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, QStringLiteral("The audit file %1 does not exist\n").arg(missing));

    // A config directory with no site in it: the command has no audit file to read, so it fails
    // with 1 and asks for the file.
    const CliRun noSite = runQoridctl({QStringLiteral("--config-dir"), dir.path(), QStringLiteral("audit"), QStringLiteral("dump")});
    EXPECT_EQ(noSite.exitCode, 1);
    EXPECT_TRUE(noSite.err.contains(QStringLiteral("give the audit file"))) << noSite.err.toStdString();

    // Two file arguments are a usage error, code 2, which is kept apart from the code 1 used for
    // failures.
    EXPECT_EQ(runQoridctl({QStringLiteral("audit"), QStringLiteral("dump"), missing, missing}).exitCode, 2);
}

TEST(AuditDump, TwoProcessesAppendingAtOnceGiveEveryRecordWhole)
{
    // The writer tool is found through QORID_TEST_TOOLS_DIR, or else in ../tools beside the test
    // binary.
    const QString toolsDir = qEnvironmentVariable("QORID_TEST_TOOLS_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../tools"));
    const QString writer = toolsDir + QStringLiteral("/audit_writer");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit.qrl"));
    constexpr int kEach = 500;
    // Both start writing at the same moment, shortly after both are running.
    const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 300);
    QProcess first;
    QProcess second;
    // Arguments: the shared file, the writer's tag (A or B), the number of records, and the start
    // time.
    first.start(writer, {path, QStringLiteral("A"), QString::number(kEach), startAt});
    second.start(writer, {path, QStringLiteral("B"), QString::number(kEach), startAt});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const CliRun run = runQoridctl({QStringLiteral("audit"), QStringLiteral("dump"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList records = run.outLines();
    // 1000 lines: no record was lost, and none was merged with another.
    ASSERT_EQ(records.size(), 2 * kEach);
    const QString filler(300, QLatin1Char('x'));
    std::map<QString, int> lastSeq{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}};
    for (const QString &record : records) {
        const QStringList fields = record.split(QLatin1Char(','));
        // Each record needs exactly 13 fields, and field 12 the full 300-character filler. A
        // record cut short or mixed with another would fail one of these checks.
        ASSERT_EQ(fields.size(), 13) << record.toStdString();
        // Fields 0 and 3 to 6 are the same in every record.
        EXPECT_EQ(
            fields.mid(0, 1) + fields.mid(3, 4),
            (QStringList{QStringLiteral("RI"), QStringLiteral("WRITER"), QStringLiteral("Audit"), QStringLiteral("test"), QStringLiteral("writer")}));
        EXPECT_EQ(fields[7], QStringLiteral("Tag"));
        // Field 8 is the writer's tag. An unknown tag stops the test here, before operator[] would
        // add it to the map.
        ASSERT_TRUE(lastSeq.count(fields[8])) << record.toStdString();
        // Each writer's records come in the order it wrote them.
        EXPECT_EQ(fields[10].toInt(), ++lastSeq[fields[8]]) << record.toStdString();
        EXPECT_EQ(fields[12], filler);
    }
    // Each tag ends at 500, so every record of both writers is present.
    EXPECT_EQ(lastSeq[QStringLiteral("A")], kEach);
    EXPECT_EQ(lastSeq[QStringLiteral("B")], kEach);
}

} // namespace
