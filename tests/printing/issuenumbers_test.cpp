// Issue numbers and expiry dates from "wissue.ini", and issue records in
// tidExpire.

#include "frame/dateformat.h"
#include "printing/cardprint.h"
#include "printing/issuenumbers.h"

#include "design/designtestsupport.h"

#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A settings folder whose global system directory is a temporary folder.
class IssueSettingsFolder {
public:
    // Writes a QorID.Ini into the temporary folder whose GlobalSystemDirectory points at its
    // "system" subfolder, so settings().globalFile() finds the issue settings file inside this
    // folder and every test starts with no issue settings at all.
    IssueSettingsFolder()
    {
        EXPECT_TRUE(IniFile(m_dir.path() + QStringLiteral("/QorID.Ini"))
                        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), m_dir.path() + QStringLiteral("/system"))
                        .ok());
    }

    // A new Settings is built from the folder path on each call.
    Settings settings() const { return Settings(m_dir.path()); }
    QString configDir() const { return m_dir.path(); }
    IniFile issueFile() const { return settings().globalFile(kIssueSettingsFile); }
    // ASSERT_TRUE in a void helper ends only this helper on failure; the calling test goes on
    // running, with the failure recorded.
    void write(const QString &section, const QString &key, const QString &value) const
    {
        ASSERT_TRUE(issueFile().writeString(section, key, value).ok());
    }

private:
    // QTemporaryDir deletes the folder and everything written under it when the fixture object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Captures the moment by value, so every call returns the same instant and computed dates do not
// depend on when the test runs.
Clock fixedClock(const QDateTime &moment)
{
    return [moment] { return moment; };
}

// The time of day is kept: issue records store it in dIssued, while expiry dates come out as whole
// days.
const QDateTime kMarch15(QDate(2024, 3, 15), QTime(17, 0));

// Each case writes "expires" and "Type" and reads the short expiry text; Type "0" counts days and
// anything else counts months, e.g. 14 months from 15/03/2024 is month 17, that is 15/05/2025.
TEST(IssueNumbers, ExpiryInMonthsAndDays)
{
    IssueSettingsFolder folder;
    const struct {
        const char *expires;
        const char *type;
        const char *expected;
    } cases[] = {
        {"12", "1", "15/03/2025"}, {"14", "1", "15/05/2025"}, {"10", "1", "15/01/2025"}, // month 13 wraps into the next year
        {"24", "1", "15/03/2026"}, {"30", "0", "14/04/2024"},                            // 30 days from 17:00 on 15 March
        {"0", "0", "15/03/2024"},  {"1", "7", "15/04/2024"},                             // any type but 0 counts months
    };
    // The same two keys are overwritten on each pass, so no case depends on leftovers from the one
    // before.
    for (const auto &c : cases) {
        folder.write("Main", "expires", QString::fromLatin1(c.expires));
        folder.write("Main", "Type", QString::fromLatin1(c.type));
        // A fresh IssueNumbers is built per case over the same folder, with the fixed clock.
        const IssueNumbers numbers(folder.settings(), QStringLiteral("Main"), fixedClock(kMarch15));
        EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::ShortDate), QString::fromLatin1(c.expected)) << c.expires << " " << c.type;
    }
}

// When the target month is shorter, the day is clamped to its last day: 31/01/2024 plus one month
// is 29/02/2024 in the leap year and 28/02/2025 otherwise; 31/08/2024 plus 18 months lands in
// February 2026, so 28/02/2026; a negative count goes back across the year boundary.
TEST(IssueNumbers, ADayTheTargetMonthLacksBecomesItsLastDay)
{
    EXPECT_EQ(addExpiryMonths(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
    EXPECT_EQ(addExpiryMonths(QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
    EXPECT_EQ(addExpiryMonths(QDate(2024, 3, 31), 1), QDate(2024, 4, 30));
    EXPECT_EQ(addExpiryMonths(QDate(2024, 8, 31), 18), QDate(2026, 2, 28));
    EXPECT_EQ(addExpiryMonths(QDate(2024, 12, 15), 1), QDate(2025, 1, 15));
    EXPECT_EQ(addExpiryMonths(QDate(2024, 3, 15), -3), QDate(2023, 12, 15));
}

// ExpireType "0" selects the stored expiredate, so the 3-month period in "expires" has no effect.
TEST(IssueNumbers, AFixedExpiryDateWinsWhateverThePeriod)
{
    IssueSettingsFolder folder;
    folder.write("Main", "ExpireType", "0");
    folder.write("Main", "expiredate", "31/12/2026");
    folder.write("Main", "expires", "3");
    const IssueNumbers numbers(folder.settings(), QStringLiteral("Main"), fixedClock(kMarch15));
    EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::ShortDate), "31/12/2026");
}

// The template formats use tokens such as mmmm (full month name), mmm (short name), d and yy;
// ShortDate always gives dd/mm/yyyy whatever Expireformat says.
TEST(IssueNumbers, TheTemplateFormatShowsOnTheCardAndTheRecordKeepsTheFullDate)
{
    IssueSettingsFolder folder;
    folder.write("Main", "Expireformat", "mmmm yyyy");
    folder.write("Main", "Issueformat", "d mmm yy");
    const IssueNumbers numbers(folder.settings(), QStringLiteral("Main"), fixedClock(kMarch15));
    EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::TemplateFormat), "March 2025");
    EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::ShortDate), "15/03/2025");
    EXPECT_EQ(numbers.issueDateText(), "15 Mar 24");

    // IssueType "0" means the stored issuedate is used instead of today; the same numbers object
    // shows the new date, so the issue settings are read when the text is asked for, not when
    // IssueNumbers is built.
    folder.write("Main", "IssueType", "0");
    folder.write("Main", "issuedate", "01/02/2023");
    EXPECT_EQ(numbers.issueDateText(), "1 Feb 23");
}

// With no issue file at all the next number is "1", the issue date is today and expiry is 12
// months on, all in dd/mm/yyyy.
TEST(IssueNumbers, MissingOrJunkSettingsGiveTheDefaults)
{
    IssueSettingsFolder folder;
    const IssueNumbers numbers(folder.settings(), QStringLiteral("Main"), fixedClock(kMarch15));
    EXPECT_EQ(numbers.nextIssueNumber(), "1");
    EXPECT_EQ(numbers.issueDateText(), "15/03/2024");
    EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::TemplateFormat), "15/03/2025");

    // Every numeric and type key gets unparsable text; the expected values below show each falls
    // back to its default.
    for (const char *key : {"IssueNo", "IssueType", "expires", "Type", "ExpireType"})
        folder.write("Main", QString::fromLatin1(key), QStringLiteral("junk"));
    // 31/02/2024 is not a real date, so it is refused like "someday" and both dates fall back to
    // the date passed to readIssueSettings.
    folder.write("Main", "expiredate", "31/02/2024");
    folder.write("Main", "issuedate", "someday");
    const IssueSettings values = readIssueSettings(folder.settings(), QStringLiteral("Main"), QDate(2024, 3, 15));
    EXPECT_EQ(values.issueNo, 0);
    EXPECT_TRUE(values.issueDatedToday);
    EXPECT_EQ(values.expires, 12);
    EXPECT_EQ(values.unit, ExpiryUnit::Months);
    EXPECT_TRUE(values.expiryComputed);
    EXPECT_EQ(values.expireDate, QDate(2024, 3, 15));
    EXPECT_EQ(values.issueDate, QDate(2024, 3, 15));
    EXPECT_EQ(numbers.nextIssueNumber(), "1");
    EXPECT_EQ(numbers.expiryDateText(ExpiryTextForm::ShortDate), "15/03/2025");
}

// Each template name is its own section in the issue file; a name with no section, like a template
// that was renamed, starts numbering at 1.
TEST(IssueNumbers, TemplatesKeepSeparateNumbersAndARenamedTemplateStartsAgain)
{
    IssueSettingsFolder folder;
    folder.write("Main", "IssueNo", "41");
    folder.write("Visitors", "IssueNo", "7");
    EXPECT_EQ(IssueNumbers(folder.settings(), QStringLiteral("Main")).nextIssueNumber(), "42");
    EXPECT_EQ(IssueNumbers(folder.settings(), QStringLiteral("Visitors")).nextIssueNumber(), "8");
    EXPECT_EQ(IssueNumbers(folder.settings(), QStringLiteral("Staff")).nextIssueNumber(), "1");
}

// Writes a full set of values and checks the key order in the section, then reads them back with a
// different today (2024-01-01) so that the dates can only come from the file.
TEST(IssueNumbers, SettingsAreWrittenInTheDialogsOrderAndReadBack)
{
    IssueSettingsFolder folder;
    IssueSettings values;
    values.issueNo = 99;
    values.issueFormat = QStringLiteral("yyyy");
    values.issueDatedToday = false;
    values.issueDate = QDate(2023, 4, 1);
    values.expireFormat = QStringLiteral("mmm yy");
    values.expires = 30;
    values.unit = ExpiryUnit::Days;
    values.expiryComputed = false;
    values.expireDate = QDate(2027, 6, 30);
    ASSERT_TRUE(writeIssueSettings(folder.settings(), QStringLiteral("Main"), values).ok());
    EXPECT_EQ(folder.issueFile().keyNames(QStringLiteral("Main")),
              (QStringList{"Issueformat", "Expireformat", "expires", "IssueNo", "Type", "IssueType", "ExpireType", "expiredate", "issuedate"}));
    // issueDatedToday false is stored as IssueType "0", the same value that selects a fixed issue
    // date when reading.
    EXPECT_EQ(folder.issueFile().readString("Main", "IssueType"), "0");
    EXPECT_EQ(folder.issueFile().readString("Main", "expiredate"), "30/06/2027");
    const IssueSettings back = readIssueSettings(folder.settings(), QStringLiteral("Main"), QDate(2024, 1, 1));
    EXPECT_EQ(back.issueNo, 99);
    EXPECT_EQ(back.issueDate, QDate(2023, 4, 1));
    EXPECT_EQ(back.unit, ExpiryUnit::Days);
    EXPECT_FALSE(back.expiryComputed);
    EXPECT_EQ(back.expireDate, QDate(2027, 6, 30));
}

// The -1 default tells a missing IssueNo apart from any stored number.
int storedIssueNumber(const IssueSettingsFolder &folder, const QString &idName)
{
    return folder.issueFile().readInteger(idName, QStringLiteral("IssueNo"), -1);
}

// takeIssueNumber adds one to the stored IssueNo, writes it and returns it; nextIssueNumber shows
// stored plus one without writing; returnIssueNumber lowers the stored value by one only when the
// number handed back is the stored one.
TEST(IssueNumbers, ACardTakesTheNextNumberAndOnlyTheLastTakenGoesBack)
{
    IssueSettingsFolder folder;
    folder.write("Main", "IssueNo", "41");
    folder.write("Main", "Issueformat", "yyyy");
    const Settings settings = folder.settings();
    EXPECT_EQ(takeIssueNumber(settings, QStringLiteral("Main")).valueOr(0), 42);
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), 42);
    // The screen shows the next number without taking it.
    EXPECT_EQ(IssueNumbers(settings, QStringLiteral("Main")).nextIssueNumber(), "43");
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), 42);
    EXPECT_EQ(takeIssueNumber(settings, QStringLiteral("Main")).valueOr(0), 43);

    // 42 went to another card since: it cannot come back. 43 can.
    ASSERT_TRUE(returnIssueNumber(settings, QStringLiteral("Main"), 42).ok());
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), 43);
    ASSERT_TRUE(returnIssueNumber(settings, QStringLiteral("Main"), 43).ok());
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), 42);
    // The template's other settings are kept; a new template starts at 1.
    EXPECT_EQ(folder.issueFile().readString("Main", "Issueformat"), "yyyy");
    EXPECT_EQ(takeIssueNumber(settings, QStringLiteral("Visitors")).valueOr(0), 1);
}

// At INT_MAX there is no next number: the take fails with an error naming the template instead of
// wrapping, and the stored value stays as it was.
TEST(IssueNumbers, NumbersThatAreUsedUpAreRefusedAndTheFileStays)
{
    IssueSettingsFolder folder;
    folder.write("Main", "IssueNo", QString::number(std::numeric_limits<int>::max()));
    const auto taken = takeIssueNumber(folder.settings(), QStringLiteral("Main"));
    ASSERT_FALSE(taken.ok());
    EXPECT_TRUE(taken.error().contains(QStringLiteral("\"Main\" are used up"))) << taken.error().toStdString();
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), std::numeric_limits<int>::max());
}

// Starts three helper processes at once, each taking 25 numbers from the same file and printing
// one per line; the sorted union must be exactly 101..175, so no number is handed out twice or
// skipped, and the file must end at 175.
TEST(IssueNumbers, ThreeProgramsTakingNumbersAtOnceGetDistinctConsecutiveOnes)
{
    IssueSettingsFolder folder;
    folder.write("Main", "IssueNo", "100");
    constexpr int kEach = 25;
    // The helper program is found through the QORID_TEST_TOOLS_DIR environment variable.
    const QString editor = qEnvironmentVariable("QORID_TEST_TOOLS_DIR") + QStringLiteral("/ini_editor");
    QProcess takers[3];
    for (QProcess &taker : takers)
        taker.start(editor, {QStringLiteral("take-issue"), folder.configDir(), QStringLiteral("Main"), QString::number(kEach)});
    QList<int> numbers;
    for (QProcess &taker : takers) {
        // Allows up to two minutes per helper before the test fails.
        ASSERT_TRUE(taker.waitForFinished(120000));
        ASSERT_EQ(taker.exitCode(), 0) << taker.readAllStandardError().toStdString();
        // Splitting on '\n' leaves an empty piece after the last newline, which the empty check
        // skips.
        for (const QByteArray &line : taker.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                numbers << line.toInt();
        }
    }
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    for (int n = 101; n <= 100 + 3 * kEach; ++n)
        expected << n;
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(storedIssueNumber(folder, QStringLiteral("Main")), 100 + 3 * kEach);
}

// Runs each record test once per database backend from availableBackends(); SiteContext is built
// from that backend and SetUp stops the test if it could not be set up.
class IssueRecordTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.problem.toStdString(); }

    // Returns every tidExpire row ordered by DEXPIRES; a failed query records a non-fatal failure
    // and gives an empty vector.
    std::vector<QSqlRecord> records()
    {
        std::vector<QSqlRecord> rows;
        auto query = site.system().query(SqlQuery(QStringLiteral("select * from tidExpire\norder by DEXPIRES")));
        EXPECT_TRUE(query.ok()) << query.error().toStdString();
        while (query.ok() && query->next())
            rows.push_back(query->record());
        return rows;
    }

    SiteContext site{GetParam()};
};

// Sets IssueNo to 41, composes a card showing 42 and records it with Advance, which stores 42 so
// the next card would show 43.
TEST_P(IssueRecordTest, ARecordAdvancesTheIssueNumber)
{
    const Settings settings = site.context->settings();
    ASSERT_TRUE(settings.globalFile(kIssueSettingsFile).writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 41).ok());
    const IssueNumbers numbers(settings, QStringLiteral("Main"), fixedClock(kMarch15));
    const QString next = numbers.nextIssueNumber();
    EXPECT_EQ(next, "42");
    // Composing again shows the same number until a card is recorded.
    EXPECT_EQ(numbers.nextIssueNumber(), "42");

    // The expiry passes as dd/mm/yyyy text and the issue number as the text shown on the card;
    // writeIssueRecord parses both into the row.
    const IssueRecordRequest request{QStringLiteral("000123"), numbers.expiryDateText(ExpiryTextForm::ShortDate), IssueNumberWriteBack::Advance, next,
                                     numbers.issueDateText()};
    const Status written = writeIssueRecord(*site.context, QStringLiteral("Main"), request, fixedClock(kMarch15));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(settings.globalFile(kIssueSettingsFile).readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0), 42);
    EXPECT_EQ(numbers.nextIssueNumber(), "43");

    const auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    const QSqlRecord &row = rows.front();
    EXPECT_EQ(row.value("staffno").toString(), "000123");
    EXPECT_GT(row.value("ikey").toLongLong(), 156351);
    // dIssued keeps the clock's full time, 17:00, while dexpires is the parsed expiry day at
    // midnight.
    EXPECT_EQ(row.value("dIssued").toDateTime(), kMarch15);
    EXPECT_EQ(row.value("dexpires").toDateTime(), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(row.value("aIssuedby").toString(), kTestAdmin);
    EXPECT_EQ(row.value("iIssueNo").toInt(), 42);
    EXPECT_EQ(row.value("acardtype").toString(), "Main");
    // Issue records produce no audit lines.
    EXPECT_TRUE(site.context->auditLog().pendingLines().isEmpty());
}

// Advance stores the larger of the stored number and the recorded one: 42 against 50 leaves 50, 60
// raises it to 60, and 59 afterwards leaves 60; every request still adds a row, hence three.
TEST_P(IssueRecordTest, WritingBackRaisesTheIssueNumberAndNeverLowersIt)
{
    const IniFile ini = site.context->settings().globalFile(kIssueSettingsFile);
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 50).ok());
    const struct {
        const char *number;
        int stored;
    } cases[] = {{"42", 50}, {"60", 60}, {"59", 60}};
    for (const auto &c : cases) {
        const IssueRecordRequest request{QStringLiteral("000123"), QStringLiteral("15/03/2025"), IssueNumberWriteBack::Advance,
                                         QString::fromLatin1(c.number), QString()};
        ASSERT_TRUE(writeIssueRecord(*site.context, QStringLiteral("Main"), request, fixedClock(kMarch15)).ok());
        EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("IssueNo"), 0), c.stored) << c.number;
    }
    EXPECT_EQ(records().size(), 3u);
}

// Text that does not parse still gives a row: "March 2025" becomes a null dexpires and "forty" an
// issue number of 0; with Keep no IssueNo key is created.
TEST_P(IssueRecordTest, TextsThatAreNotDatesOrNumbersStillWriteTheRecord)
{
    const IssueRecordRequest request{QStringLiteral("7"), QStringLiteral("March 2025"), IssueNumberWriteBack::Keep, QStringLiteral("forty"),
                                     QString()};
    ASSERT_TRUE(writeIssueRecord(*site.context, QStringLiteral("Visitors"), request).ok());
    const auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front().value("dexpires").isNull());
    EXPECT_EQ(rows.front().value("iIssueNo").toInt(), 0);
    EXPECT_EQ(rows.front().value("acardtype").toString(), "Visitors");
    // Not written back: the number stays where it was.
    EXPECT_FALSE(site.context->settings().globalFile(kIssueSettingsFile).valueExists(QStringLiteral("Visitors"), QStringLiteral("IssueNo")));
}

// The cards of one sheet (or one file) are recorded in one transaction, with
// keys taken from the counter in one step.
TEST_P(IssueRecordTest, CardsThatCameOutTogetherAreRecordedTogetherOrNotAtAll)
{
    // Reads the key counter in SYSNO; value() is used directly, so the query is expected to
    // succeed.
    const auto counter = [&] { return site.system().scalar(SqlQuery(QStringLiteral("select iUnique from SYSNO"))).value().toLongLong(); };
    const qint64 before = counter();
    const std::vector<NumberedCard> sheet{{QStringLiteral("A1"), 7}, {QStringLiteral("A2"), 8}, {QStringLiteral("A3"), 9}};
    const Status written = recordCardIssues(*site.context, QStringLiteral("Main"), sheet, fixedClock(kMarch15));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // One call advances the counter by exactly the number of cards, and the keys run before+1,
    // before+2, before+3 in sheet order.
    EXPECT_EQ(counter(), before + 3);
    auto rows = records();
    ASSERT_EQ(rows.size(), 3u);
    std::sort(rows.begin(), rows.end(),
              [](const QSqlRecord &a, const QSqlRecord &b) { return a.value("ikey").toLongLong() < b.value("ikey").toLongLong(); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value("ikey").toLongLong(), before + 1 + qint64(i));
        EXPECT_EQ(rows[i].value("staffno").toString(), sheet[i].staffNumber);
        EXPECT_EQ(rows[i].value("iIssueNo").toInt(), sheet[i].issueNumber);
        EXPECT_EQ(rows[i].value("dIssued").toDateTime(), kMarch15);
    }

    // A row the database refuses (here a key another workstation stored
    // first) leaves none of the sheet's rows.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("create unique index tidExpireKeyOnce on tidExpire (ikey)"))).ok());
    ASSERT_TRUE(
        site.system()
            .execute(SqlQuery(QStringLiteral("insert into tidExpire (staffno, ikey) values (?, ?)"), {QStringLiteral("OTHER"), counter() + 2}))
            .ok());
    const Status refused = recordCardIssues(*site.context, QStringLiteral("Main"), sheet, fixedClock(kMarch15));
    EXPECT_FALSE(refused.ok());
    // Four rows remain: the first sheet's three plus the OTHER row, and none from the refused
    // sheet.
    EXPECT_EQ(records().size(), 4u);
}

// Names each instance after its backend through backendName().
INSTANTIATE_TEST_SUITE_P(Backends, IssueRecordTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
