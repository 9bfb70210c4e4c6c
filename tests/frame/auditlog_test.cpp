// The audit file format, the audit lines and appending records under the
// file lock.

#include "frame/auditlog.h"

#include "support/heldlock.h"
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qorid;
using namespace std::chrono_literals;

using qorid::test::HeldLock;

namespace {

// Returns the whole file, or empty bytes when it cannot be opened, so a missing file reads the
// same as an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's contents with the given bytes. If the file cannot be opened, the ASSERT
// fails the test and returns early.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// XORs every byte with 0x6A, the scrambling the tests expect on record bodies. Applying it twice
// gives back the plain bytes.
QByteArray xored(const QByteArray &plain)
{
    QByteArray bytes = plain;
    for (char &byte : bytes)
        byte = char(byte ^ 0x6A);
    return bytes;
}

// Lengths up to 999999 fill a six-character field padded on the left, with 65535 and 65536 showing
// no 16-bit limit. At 1000000 the field widens to seven digits instead of being cut, so a record's
// size is always the field width plus the body length.
TEST(AuditRecord, LengthFieldIsSixCharactersRightAligned)
{
    const struct {
        qsizetype bodyLength;
        QByteArray field;
    } cases[] = {
        {0, "     0"}, {12, "    12"}, {65535, " 65535"}, {65536, " 65536"}, {999999, "999999"}, {1000000, "1000000"},
    };
    for (const auto &c : cases) {
        // The body is all ASCII 'a', so its byte count equals the character count.
        const QByteArray record = encodeAuditRecord(QString(c.bodyLength, QLatin1Char('a')));
        EXPECT_EQ(record.size(), c.field.size() + c.bodyLength) << c.bodyLength;
        EXPECT_EQ(record.left(c.field.size()), c.field) << c.bodyLength;
    }
}

TEST(AuditRecord, TwelveCharacterBodyIsFourSpacesTwelveAndTheScrambledLine)
{
    const QByteArray record = encodeAuditRecord(QStringLiteral("RI,ab,cd,\"e\""));
    // Low eight bits of 618 are 0x6A: 'R' becomes '8', ',' becomes 'F'.
    EXPECT_EQ(record, QByteArray("    12") + xored("RI,ab,cd,\"e\""));
    // Bytes 6 to 8 are the first three body bytes, "RI," scrambled.
    EXPECT_EQ(record.mid(6, 3), QByteArray("8#F"));
}

// The length counts UTF-8 bytes: "RM,José" is seven characters, but é takes two bytes, so the
// field reads 8.
TEST(AuditRecord, AsciiCountsCharactersOtherTextIsUtf8AndCountsBytes)
{
    EXPECT_EQ(encodeAuditRecord(QStringLiteral("RM,Jose")), QByteArray("     7") + xored("RM,Jose"));
    EXPECT_EQ(encodeAuditRecord(QStringLiteral("RM,José")), QByteArray("     8") + xored("RM,Jos\xC3\xA9"));
}

// Round-trips awkward lines: an empty line (a bare "     0" record), CR LF, a backslash, quotes
// and commas, non-Latin text, and a 70003-character line. Each line must come back unchanged.
TEST(AuditRecord, RecordsReadBackAsWritten)
{
    const QStringList lines{
        QStringLiteral("RI,01/02/2024,10:11:12,ADMIN,Main,dmEmpdts,qryEmpImg,StaffNo,1001"),
        QString(),
        QStringLiteral("RM,line\r\nbreak,back\\slash,\"quoted, comma\""),
        QStringLiteral("RD,Zoë,€ 12,漢字"),
        QStringLiteral("RI,") + QString(70000, QLatin1Char('m')), // beyond 16-bit counting
        QStringLiteral("RI,last"),
    };
    // Records are simply concatenated, with no separator between them.
    QByteArray file;
    for (const QString &line : lines)
        file += encodeAuditRecord(line);
    const DecodedAuditFile decoded = decodeAuditRecords(file);
    EXPECT_FALSE(decoded.error.has_value()) << decoded.error->describe().toStdString();
    EXPECT_EQ(decoded.records, lines);
}

TEST(AuditRecord, MillionByteBodyWithLongerLengthFieldReadsBack)
{
    // A scrambled "R" is the digit '8', so the seven-digit field runs straight
    // into a digit; the reader must still find where the record ends.
    const QStringList lines{QStringLiteral("RM,") + QString(1000000, QLatin1Char('n')), QStringLiteral("RI,after"),
                            QStringLiteral("RI,") + QString(999996, QLatin1Char('k')), QStringLiteral("RD,end")};
    QByteArray file;
    for (const QString &line : lines)
        file += encodeAuditRecord(line);
    // 3 + 1000000 = 1000003 fills seven digits with no padding, and the scrambled 'R' follows
    // directly. The later 3 + 999996 = 999999 is the largest length that still fits in six
    // characters.
    EXPECT_EQ(file.left(7), QByteArray("1000003"));
    const DecodedAuditFile decoded = decodeAuditRecords(file);
    EXPECT_FALSE(decoded.error.has_value());
    EXPECT_EQ(decoded.records, lines);
}

TEST(AuditRecord, BodyThatIsNotUtf8ReadsAsLatin1)
{
    // As a file written by an older program holds accented names.
    const DecodedAuditFile decoded = decodeAuditRecords(QByteArray("     6") + xored("RI,Jo\xE9"));
    EXPECT_EQ(decoded.records, QStringList{QStringLiteral("RI,Joé")});
}

// Each bad tail follows two good records. The decoder keeps those two and reports record 3, at an
// offset equal to the size of the good records, which is where the bad record starts.
TEST(AuditRecord, FileThatGoesWrongKeepsTheRecordsBeforeAndSaysWhere)
{
    const QByteArray good = encodeAuditRecord(QStringLiteral("RI,one")) + encodeAuditRecord(QStringLiteral("RI,two"));
    const struct {
        const char *name;
        QByteArray tail;
        QString reasonStart;
    } cases[] = {
        {"truncated body", QByteArray("    20") + xored("RI,short"), QStringLiteral("the record is cut short")},
        {"letter in length", QByteArray("  1x2") + xored("RI,abcdefghijkl"), QStringLiteral("the length field \"  1x2")},
        {"blank length", QByteArray("      ") + xored("RI"), QStringLiteral("the length field \"      \" is not a number")},
        {"sign in length", QByteArray("    -1") + xored("R"), QStringLiteral("the length field \"    -1\"")},
        {"ends inside length", QByteArray("   "), QStringLiteral("the file ends inside a length field")},
    };
    for (const auto &c : cases) {
        const DecodedAuditFile decoded = decodeAuditRecords(good + c.tail);
        EXPECT_EQ(decoded.records, (QStringList{QStringLiteral("RI,one"), QStringLiteral("RI,two")})) << c.name;
        ASSERT_TRUE(decoded.error.has_value()) << c.name;
        EXPECT_EQ(decoded.error->recordNumber, 3) << c.name;
        EXPECT_EQ(decoded.error->offset, good.size()) << c.name;
        EXPECT_TRUE(decoded.error->reason.startsWith(c.reasonStart)) << c.name << ": " << decoded.error->reason.toStdString();
    }
}

// A value containing a comma is wrapped in quotes, with its inner quotes doubled. Quotes or line
// breaks without a comma are written as they are, and an empty value stays empty.
TEST(AuditLine, QuotingRule)
{
    const struct {
        QString value;
        QString written;
    } cases[] = {
        {QStringLiteral("Front, cropped"), QStringLiteral("\"Front, cropped\"")},
        {QStringLiteral("5\" wide, \"new\""), QStringLiteral("\"5\"\" wide, \"\"new\"\"\"")},
        {QStringLiteral("5\" wide"), QStringLiteral("5\" wide")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("two\r\nlines")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoteAuditValue(c.value), c.written) << c.value.toStdString();
}

// Null values and null strings give empty text, and booleans give "True". Dates are
// day/month/year, and a date-time at midnight shows only the date, otherwise the date plus
// hh:mm:ss. Byte arrays are read as text.
TEST(AuditLine, ValuesAsText)
{
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {QVariant(), QString()},
        {QVariant(QMetaType::fromType<QString>()), QString()},
        {QStringLiteral("Smith"), QStringLiteral("Smith")},
        {42, QStringLiteral("42")},
        {qlonglong(1234567890123), QStringLiteral("1234567890123")},
        {2.5, QStringLiteral("2.5")},
        {true, QStringLiteral("True")},
        {QDate(2024, 3, 5), QStringLiteral("05/03/2024")},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("05/03/2024")},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QStringLiteral("05/03/2024 14:07:09")},
        {QByteArray("memo text"), QStringLiteral("memo text")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(auditValueText(c.value), c.text) << c.value.toString().toStdString();
}

// Each line starts with the kind tag, date, time, user, template name and the two data-set names.
// Inserts then list name and new value, modifies list name, old and new, and deletes list name and
// old. The picture field appears in none, and a null old value writes as an empty slot.
TEST(AuditLine, LayoutsOfTheThreeKinds)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const DataSetName images{QStringLiteral("dmEmpdts"), QStringLiteral("qryEmpImg")};
    const std::vector<FieldChange> fields{
        {QStringLiteral("StaffNo"), FieldKind::Plain, QStringLiteral("1001"), QStringLiteral("1001")},
        {QStringLiteral("GImage"), FieldKind::Picture, QByteArray("old"), QByteArray("new")},
        {QStringLiteral("ADescription"), FieldKind::Plain, QVariant(), QStringLiteral("Front, cropped")},
        {QStringLiteral("mNotes"), FieldKind::Memo, QStringLiteral("said \"hi\""), QStringLiteral("two\nlines")},
    };
    const QString start = QStringLiteral("05/03/2024,14:07:09,ADMIN,Main,dmEmpdts,qryEmpImg,");
    EXPECT_EQ(buildAuditLine(ChangeKind::Insert, when, QStringLiteral("ADMIN"), QStringLiteral("Main"), images, fields),
              QStringLiteral("RI,") + start + QStringLiteral("StaffNo,1001,ADescription,\"Front, cropped\",mNotes,two\nlines"));
    EXPECT_EQ(buildAuditLine(ChangeKind::Modify, when, QStringLiteral("ADMIN"), QStringLiteral("Main"), images, fields),
              QStringLiteral("RM,") + start + QStringLiteral("StaffNo,1001,1001,ADescription,,\"Front, cropped\",mNotes,said \"hi\",two\nlines"));
    EXPECT_EQ(buildAuditLine(ChangeKind::Delete, when, QStringLiteral("ADMIN"), QStringLiteral("Main"), images, fields),
              QStringLiteral("RD,") + start + QStringLiteral("StaffNo,1001,ADescription,,mNotes,said \"hi\""));
}

TEST(AuditLine, CommaInNamesIsQuotedToo)
{
    // Commas in the user and template names get quoted like values. With no fields, the line ends
    // after the query name.
    const QString line = buildAuditLine(ChangeKind::Delete, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QStringLiteral("A,B"),
                                        QStringLiteral("Site, North"), {QStringLiteral("dm"), QStringLiteral("qry")}, {});
    EXPECT_EQ(line, QStringLiteral("RD,02/01/2024,03:04:05,\"A,B\",\"Site, North\",dm,qry"));
}

// Each test gets a fresh temporary folder and a log that waits 150 ms for the file lock.
class AuditLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fixed clock gives every logged line the date and time that lineFor expects.
        log.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    }

    // Queues one insert per staff number with a null old value, so only the new value appears, as
    // lineFor spells out.
    void logRows(const QStringList &staffNumbers)
    {
        for (const QString &staffNo : staffNumbers) {
            const std::vector<FieldChange> fields{{QStringLiteral("StaffNo"), FieldKind::Plain, {}, staffNo}};
            log.logRowChange(ChangeKind::Insert, QStringLiteral("ADMIN"), {QStringLiteral("dmEmpdts"), QStringLiteral("qryEmpImg")}, fields,
                             QStringLiteral("Main"));
        }
    }

    static QString lineFor(const QString &staffNo)
    {
        return QStringLiteral("RI,05/03/2024,14:07:09,ADMIN,Main,dmEmpdts,qryEmpImg,StaffNo,") + staffNo;
    }

    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists before path uses it, and path before
    // log.
    QString path = dir.filePath(QStringLiteral("audit.qrl"));
    AuditLog log{path, 150ms};
};

// Lines wait in the pending list until writePendingLines, which empties it. A second write appends
// to the file rather than replacing it.
TEST_F(AuditLogTest, WritesPendingLinesInOrderAndAppendsToExistingFile)
{
    logRows({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(log.pendingLines(), (QStringList{lineFor(QStringLiteral("1")), lineFor(QStringLiteral("2"))}));
    ASSERT_TRUE(log.writePendingLines().ok());
    EXPECT_TRUE(log.pendingLines().isEmpty());
    logRows({QStringLiteral("3")});
    ASSERT_TRUE(log.writePendingLines().ok());

    QByteArray expected;
    for (const char *staffNo : {"1", "2", "3"})
        expected += encodeAuditRecord(lineFor(QString::fromLatin1(staffNo)));
    EXPECT_EQ(fileBytes(path), expected);
}

// After a discard, the write succeeds with nothing to do, and the file is never created.
TEST_F(AuditLogTest, DiscardEmptiesTheListAndWritesNothing)
{
    logRows({QStringLiteral("1")});
    log.discardPendingLines();
    EXPECT_TRUE(log.pendingLines().isEmpty());
    EXPECT_TRUE(log.writePendingLines().ok());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AuditLogTest, WriteFailingPartWayKeepsOnlyUnwrittenLinesAndCutsThePartialRecord)
{
    logRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const QByteArray first = encodeAuditRecord(lineFor(QStringLiteral("1")));

    // Let the file grow only a few bytes past the first record: the second
    // record's write stops part-way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(first.size() + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status failed = log.writePendingLines();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(path)) << failed.error().toStdString();
    EXPECT_EQ(fileBytes(path), first);
    EXPECT_EQ(log.pendingLines(), (QStringList{lineFor(QStringLiteral("2")), lineFor(QStringLiteral("3"))}));

    // Once the limit is lifted, the retry writes the two remaining lines, and the file decodes
    // cleanly to all three.
    ASSERT_TRUE(log.writePendingLines().ok());
    const DecodedAuditFile decoded = decodeAuditRecords(fileBytes(path));
    EXPECT_FALSE(decoded.error.has_value());
    EXPECT_EQ(decoded.records, (QStringList{lineFor(QStringLiteral("1")), lineFor(QStringLiteral("2")), lineFor(QStringLiteral("3"))}));
}

TEST_F(AuditLogTest, UnopenableFileKeepsEveryLinePending)
{
    // Points the log into a folder that does not exist, so opening the file fails.
    log.setLogFileName(dir.filePath(QStringLiteral("no-such-folder/audit.qrl")));
    logRows({QStringLiteral("1"), QStringLiteral("2")});
    const Status failed = log.writePendingLines();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("Cannot open the audit file"))) << failed.error().toStdString();
    EXPECT_EQ(log.pendingLines().size(), 2);
}

// While another holder keeps the lock, the write gives up after the 150 ms wait with "stayed
// locked". The existing file is left untouched and the line stays pending. After release, the
// retry appends after the earlier record.
TEST_F(AuditLogTest, FileLockedByAnotherOpenFailsAfterTheWaitAndLeavesTheFileAlone)
{
    writeBytes(path, encodeAuditRecord(QStringLiteral("RI,before")));
    const QByteArray before = fileBytes(path);
    HeldLock other(path);
    ASSERT_TRUE(other.locked());

    logRows({QStringLiteral("1")});
    const Status failed = log.writePendingLines();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(QStringLiteral("stayed locked"))) << failed.error().toStdString();
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(log.pendingLines().size(), 1);

    other.release();
    ASSERT_TRUE(log.writePendingLines().ok());
    EXPECT_EQ(fileBytes(path), before + encodeAuditRecord(lineFor(QStringLiteral("1"))));
}

// With a 10 s wait and the lock released after about 100 ms, the write succeeds within its wait.
// The join happens before the assertions, so the thread never outlives the lock holder it
// releases.
TEST_F(AuditLogTest, WriterWaitsForALockReleasedDuringItsWait)
{
    AuditLog patient(path, 10s);
    HeldLock other(path);
    ASSERT_TRUE(other.locked());
    std::thread releaser([&other] {
        std::this_thread::sleep_for(100ms);
        other.release();
    });
    patient.logRowChange(ChangeKind::Delete, QStringLiteral("ADMIN"), {QStringLiteral("dm"), QStringLiteral("qry")}, {}, QStringLiteral("Main"));
    const Status written = patient.writePendingLines();
    releaser.join();
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(decodeAuditRecords(fileBytes(path)).records.size(), 1);
}

TEST_F(AuditLogTest, ReadingAMissingFileIsAnError)
{
    // Reading a path that does not exist returns this exact error message, naming the path.
    const auto read = readAuditFile(path, 100ms);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), QStringLiteral("The audit file %1 does not exist").arg(path));
}

} // namespace
