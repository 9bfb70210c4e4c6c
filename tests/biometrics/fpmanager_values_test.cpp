// The fingerprint manager's rules on plain values: the template text
// encoding, unit IDs, unit numbers, addresses, backup file names and the
// unit report lines.

#include "biometrics/fpmanager/staffgrid.h"
#include "biometrics/fpmanager/templatebackup.h"
#include "biometrics/fpmanager/templatetext.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/fpunit/unitinfo.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::fpmanager {
namespace {

// Builds a byte array from ints, each cut to a char, so byte values above 127 such as 0xC0 can be
// written as plain numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result += char(value);
    return result;
}

TEST(TemplateText, EncodesEachByteAsThreeDigits)
{
    // Each byte is written as its unsigned value in three decimal digits: 0xC0 becomes "192" and 5
    // becomes "005"; no bytes give an empty string.
    EXPECT_EQ(encodeTemplateText({}), QString());
    EXPECT_EQ(encodeTemplateText(bytes({7})), QStringLiteral("007"));
    EXPECT_EQ(encodeTemplateText(bytes({0xC0, 5, 0, 255})), QStringLiteral("192005000255"));
}

TEST(TemplateText, DecodesGroupsOfThreeFromTheStart)
{
    // Decoding reads the text three characters at a time from the start: "1920050" gives 192 and
    // 5, and its seventh character is dropped; a final pair is still read, and a group over 255
    // keeps its low byte, so 999 gives 231.
    const struct {
        const char *text;
        QByteArray expected;
    } cases[] = {
        {"", {}},
        {"1920050", bytes({192, 5})}, // a trailing single character is ignored
        {"19200", bytes({192, 0})},   // a trailing pair is read
        {"1", {}},
        {"999", bytes({999 & 0xFF})}, // the low eight bits
        {"000", bytes({0})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTemplateText(QString::fromLatin1(c.text)), c.expected) << c.text;
    // A non-digit in a group makes the whole decode fail rather than skipping that group.
    EXPECT_FALSE(decodeTemplateText(QStringLiteral("19a")).has_value());
}

TEST(TemplateText, AnyTemplateSurvivesTheRoundTrip)
{
    // All 256 byte values in one array, so every three-digit form from 000 to 255 is checked both
    // ways.
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    EXPECT_EQ(decodeTemplateText(encodeTemplateText(all)), all);
}

TEST(UnitIds, ComeFromTheStaffNumberOrTheFirstFreeNumber)
{
    // The last four characters of the staff number are used when they are digits and free, padded
    // with zeros when shorter; otherwise the lowest free four-digit ID is taken, here 0002 because
    // 0000 and 0001 are in use. So "A12345" asks for 2345, finds it taken and gets 0002, while
    // "B98765" gets 8765.
    const QSet<QString> taken{QStringLiteral("2345"), QStringLiteral("0000"), QStringLiteral("0001")};
    const struct {
        const char *staffNumber;
        const char *expected;
    } cases[] = {
        {"12", "0012"},     {"A12345", "0002"},                    // 2345 is taken: the first free
        {"B98765", "8765"}, {"123", "0123"},    {"ABCDE", "0002"}, // not digits
        {"", "0002"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextUnitAid(QString::fromLatin1(c.staffNumber), taken), QString::fromLatin1(c.expected)) << c.staffNumber;
}

TEST(UnitIds, AreNeverHandedOutTwiceWhenAllAreTaken)
{
    QSet<QString> taken;
    // With every ID from 0000 to 9999 taken there is nothing to hand out; freeing 9999 makes it
    // the answer even though 1234 was asked for.
    for (int i = 0; i < 10000; ++i)
        taken.insert(QString::number(i).rightJustified(4, QLatin1Char('0')));
    EXPECT_FALSE(nextUnitAid(QStringLiteral("1234"), taken).has_value());
    taken.remove(QStringLiteral("9999"));
    EXPECT_EQ(nextUnitAid(QStringLiteral("1234"), taken), QStringLiteral("9999"));
}

TEST(UnitIds, TypedIdsAreCheckedAsSetIdNumberDoes)
{
    const struct {
        const char *typed;
        const char *id;
        QString problem;
    } cases[] = {
        {"12", "0012", {}},          {"0", "0000", {}},
        {"9999", "9999", {}},        {"12345", "", kInvalidIdMessage},
        {"-5", "", kIdRangeMessage}, {"abc", "", kIdRangeMessage},
        {"", "", kIdRangeMessage},   {"1.5", "", kIdRangeMessage},
    };
    // A typed number from 0 to 9999 is padded to four digits; five digits give kInvalidIdMessage,
    // while negative, non-numeric, empty or fractional input gives kIdRangeMessage, and no ID
    // comes back with either problem.
    for (const auto &c : cases) {
        const UnitIdInput input = checkUnitIdInput(QString::fromLatin1(c.typed));
        EXPECT_EQ(input.unitId.value_or(QString()), QString::fromLatin1(c.id)) << c.typed;
        EXPECT_EQ(input.problem, c.problem) << c.typed;
    }
}

TEST(UnitNumbers, StartAt20001)
{
    // Unit numbers run from 20001 up: as the cases show, 0 gives 20001 and 5 gives 20006, while
    // 20005 and 30000 simply go up by one.
    EXPECT_EQ(nextUnitNumber(0), 20001);
    EXPECT_EQ(nextUnitNumber(20005), 20006);
    EXPECT_EQ(nextUnitNumber(5), 20006);
    EXPECT_EQ(nextUnitNumber(30000), 30001);
}

TEST(UnitStates, AreReadWithoutRegardToCase)
{
    // The stored value says whether the unit is offline, so "False" in any case means Online,
    // "mast" means Master, and "True" or an empty value means Offline.
    EXPECT_EQ(unitStateOf(QStringLiteral("False")), UnitState::Online);
    EXPECT_EQ(unitStateOf(QStringLiteral("FALSE")), UnitState::Online);
    EXPECT_EQ(unitStateOf(QStringLiteral("mast")), UnitState::Master);
    EXPECT_EQ(unitStateOf(QStringLiteral("True")), UnitState::Offline);
    EXPECT_EQ(unitStateOf(QString()), UnitState::Offline);
    EXPECT_EQ(onlineCaption(UnitState::Master), QStringLiteral("Master"));
    EXPECT_EQ(onlineCaption(UnitState::Offline), QStringLiteral("No"));
}

TEST(UnitAddresses, FollowTheAddressTest)
{
    // An address must be four dot-separated decimal parts from 0 to 255, with a first part other
    // than 0 and nothing around them; leading zeros pass only as 00 or 000, so 01 and 0255 fail.
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"192.168.0.219", true}, {"192.168.0.256", false}, {"0.1.2.3", false},  {"10.01.0.1", false},  {"10.0.0.1", true},
        {"10.0.0.", false},      {"1.2.3.4.5", false},     {"1.2.3", false},    {"1.2.3.a", false},    {"10.00.0.1", true},
        {"1.2.3.0255", false},   {"1.2.3.000", true},      {" 1.2.3.4", false}, {"1000.2.3.4", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUnitAddress(QString::fromLatin1(c.address)), c.valid) << c.address;
}

TEST(AccessValues, DecideTheAccessFlag)
{
    // Door access comes with Time & Access and Access Only but not Time Only; "No Access" is
    // matched ignoring case and surrounding spaces, and an empty value does not count as no
    // access.
    EXPECT_TRUE(allowsDoorAccess(kTimeAndAccess));
    EXPECT_TRUE(allowsDoorAccess(kAccessOnly));
    EXPECT_FALSE(allowsDoorAccess(kTimeOnly));
    EXPECT_FALSE(allowsDoorAccess(QStringLiteral("no access")));
    EXPECT_TRUE(isNoAccess(QStringLiteral(" NO ACCESS ")));
    EXPECT_FALSE(isNoAccess(QString()));
}

// Each test gets a fresh temporary folder whose QorWork.ini points the global system directory at
// its fpdata subfolder, where the backups are written.
class BackupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(IniFile(dir.filePath(QStringLiteral("QorWork.ini")))
                        .writeString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"), dir.filePath(QStringLiteral("fpdata")))
                        .ok());
    }
    QString path(const QString &relative) const { return dir.filePath(QStringLiteral("fpdata/") + relative); }
    // A file that cannot be opened reads as "<missing>", so a missing backup fails against any
    // expected content, including the empty file checked below.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    Settings settings{dir.path()};
    const QDate day{2024, 3, 15};
};

TEST_F(BackupFiles, AreNamedByDayUnitIdAndFinger)
{
    // Backups go under fp/<month>/<day>/ and are named by the unit ID without leading zeros and
    // the finger, so 0042 with finger 1 is 42_1.anv and 0000 becomes "_0.anv".
    EXPECT_EQ(backupFilePath(settings, QStringLiteral("0042"), 1, day).value(), path(QStringLiteral("fp/03/15/42_1.anv")));
    EXPECT_EQ(backupFilePath(settings, QStringLiteral("0000"), 0, day).value(), path(QStringLiteral("fp/03/15/_0.anv")));
    // Only digits may come into a file name.
    EXPECT_FALSE(backupFilePath(settings, QStringLiteral("../x"), 0, day).ok());
    // Finger 2 is refused too.
    EXPECT_FALSE(backupFilePath(settings, QStringLiteral("0042"), 2, day).ok());
}

TEST_F(BackupFiles, EarlierBackupsOfTheDayMoveIntoTheBackupFolder)
{
    // Three writes on the same day: the newest stays at the day's path, and each earlier one is
    // numbered in the backup subfolder in the order it was moved.
    for (const char *content : {"first", "second", "third"})
        ASSERT_TRUE(writeTemplateBackup(settings, QStringLiteral("0042"), 1, QByteArray(content), day).ok());
    EXPECT_EQ(read(path(QStringLiteral("fp/03/15/42_1.anv"))), QByteArray("third"));
    EXPECT_EQ(read(path(QStringLiteral("fp/03/15/backup/42_1_1.anv"))), QByteArray("first"));
    EXPECT_EQ(read(path(QStringLiteral("fp/03/15/backup/42_1_2.anv"))), QByteArray("second"));
}

TEST_F(BackupFiles, AnEmptyTemplateGivesAnEmptyFile)
{
    ASSERT_TRUE(writeTemplateBackup(settings, QStringLiteral("0000"), 0, {}, day).ok());
    EXPECT_EQ(read(path(QStringLiteral("fp/03/15/_0.anv"))), QByteArray());
}

TEST_F(BackupFiles, NeedTheFingerprintDirectory)
{
    // With the directory setting emptied, writing has no folder to go to and fails.
    ASSERT_TRUE(IniFile(dir.filePath(QStringLiteral("QorWork.ini")))
                    .writeString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"), {})
                    .ok());
    EXPECT_FALSE(writeTemplateBackup(settings, QStringLiteral("0042"), 0, "x", day).ok());
}

TEST(BackupFileNames, TellTheUnitIdAndFinger)
{
    const struct {
        const char *name;
        const char *unitId;
        int finger;
        QString problem;
    } cases[] = {
        {"/x/fp/03/15/42_1.anv", "0042", 1, {}},         {"_0.anv", "0000", 0, {}},
        {"42_2.anv", "0042", 0, kNoFingerNumberMessage}, {"42_1_1.anv", "0042", 0, kNoFingerNumberMessage}, // a file of the backup folder
        {"42.anv", "", 0, kIncorrectFormatMessage},      {"42_1", "", 0, kIncorrectFormatMessage},
    };
    // A full path and a bare name are read the same way; finger 2, or a backup-folder name with a
    // copy number, gives kNoFingerNumberMessage, and a name without an underscore or without .anv
    // gives kIncorrectFormatMessage. Unit ID and finger are compared only when no problem is
    // reported.
    for (const auto &c : cases) {
        const BackupFileName parsed = parseBackupFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(parsed.problem, c.problem) << c.name;
        if (c.problem.isEmpty()) {
            EXPECT_EQ(parsed.unitId, QString::fromLatin1(c.unitId)) << c.name;
            EXPECT_EQ(parsed.finger, c.finger) << c.name;
        }
    }
}

TEST(UnitReport, LeavesOutWhatAShortReplyLacks)
{
    using namespace fpunit;
    // Network lines skip the command, its name and the ok field, then label the remaining fields
    // by position; a reply that stops early simply yields fewer lines.
    EXPECT_EQ(
        networkInfoLines(QStringLiteral("(cmd,syslan,ok,T1.30,192.168.0.219,192.168.0.1,255.255.255.0,00.0B,0,0,0,1,0)\r\n")),
        (QStringList{QStringLiteral("TCP/IP module firmware version: T1.30"), QStringLiteral("IP address: 192.168.0.219"),
                     QStringLiteral("Default gateway: 192.168.0.1"), QStringLiteral("Subnet mask: 255.255.255.0"),
                     QStringLiteral("MAC address: 00.0B"), QStringLiteral("Baud rate 57600bps: 1"), QStringLiteral("Software flow control: 0")}));
    EXPECT_EQ(networkInfoLines(QStringLiteral("(cmd,syslan,ok,T1.30,10.0.0.1)")),
              (QStringList{QStringLiteral("TCP/IP module firmware version: T1.30"), QStringLiteral("IP address: 10.0.0.1")}));
    // Text before the opening bracket is ignored, but a reply with no closing bracket gives no
    // lines.
    EXPECT_EQ(lockDelayLines(QStringLiteral("junk(cmd,getlockdelay,ok,3)")), QStringList{QStringLiteral("Lock Open time: 3")});
    EXPECT_EQ(lockDelayLines(QStringLiteral("(cmd,getlockdelay,ok")), QStringList());
    EXPECT_EQ(systemInfoLines(QStringLiteral("(sysinfo,SIM1,0)")),
              (QStringList{QStringLiteral("Serial Number: SIM1"), QStringLiteral("Password: 0")}));
    EXPECT_EQ(firmwareLines(QStringLiteral("(software,V2.08)\r\n")), QStringList{QStringLiteral("FirmWare Version: V2.08")});
    UnitStaffList staff;
    staff.people = {{QStringLiteral("0042"), true}, {QStringLiteral("0007"), false}};
    // Before count is set no Staff Records line is written; once it is set, that line comes first,
    // ahead of one line per person.
    EXPECT_EQ(staffInfoLines(staff), (QStringList{QStringLiteral("ID No :0042 access allowed"), QStringLiteral("ID No :0007 access barred")}));
    staff.count = 2;
    EXPECT_EQ(staffInfoLines(staff).front(), QStringLiteral("Staff Records: 2"));
}

} // namespace
} // namespace qorid::fpmanager
