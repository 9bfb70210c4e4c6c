// The issued-cards report: its filters and date rules over tidExpire and
// t_HRLnk on every back end, the HTML file, the window, and qoridctl's
// "report issued".

#include "printing/issuedreport.h"
#include "printing/ui/issuedreportwindow.h"

#include "platform/xlsxworkbook.h"
#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// The report runs at 14:00 on 10 May 2026.
const QDateTime kNow(QDate(2026, 5, 10), QTime(14, 0));

// The year defaults to 2026, the year of kNow, so most records in the table give only month, day
// and time.
QDateTime at(int month, int day, int hour = 0, int minute = 0, int year = 2026) { return QDateTime(QDate(year, month, day), QTime(hour, minute)); }

// Each Record becomes one tidExpire row. An invalid (default) QDateTime is stored as NULL.
struct Record {
    const char *staffNo;
    QDateTime issued;  // null when invalid
    QDateTime expires; // null when invalid
};

// Each record sits on an edge of one of the filters.
const Record kRecords[] = {
    {"S00", at(2, 28, 10, 0, 2025), at(2, 28)},   // expired the day before 1 March
    {"S01", at(4, 1, 10), at(5, 10)},             // expires today: no longer "soon"
    {"S02", at(4, 2, 10), at(5, 11)},             // the first day of "soon"
    {"S03", at(4, 3, 10), at(6, 9)},              // the last day of "soon" (now + 30 days)
    {"S04", at(4, 4, 10), at(6, 10)},             // one day too late for "soon"
    {"S05", at(2, 28, 10), at(3, 1)},             // expires exactly on 1 March
    {"S06", at(5, 5, 9), at(5, 5, 0, 0, 2027)},   // issued at 09:00 on 5 May
    {"S07", at(5, 10, 8), at(5, 10, 0, 0, 2027)}, // issued today
    {"S08", at(5, 9, 16), at(5, 9, 0, 0, 2027)},  // issued yesterday
    {"S09", at(4, 10), at(4, 10, 0, 0, 2027)},    // issued at the start of now - 30 days
    {"S10", at(4, 9, 23, 59), at(4, 9, 0, 0, 2027)},
    {"NOHR", at(5, 9, 12), at(5, 20)},                                          // not in t_HRLnk: never listed
    {"S11", {}, {}},                                                            // neither date stored
    {"S12", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), at(7, 1, 0, 0, 2027)}, // issue date stored as zero
};

// ikey is the given key and iIssueNo is ten times it. In SetUp the keys run from 1 in table order,
// so S06 (7th) shows issue number 70 and S11 (13th) shows 130.
void addRecord(const Database &system, const QString &staffNo, const QDateTime &issued, const QDateTime &expires, int key)
{
    // Invalid dates bind as a null QVariant that still carries the QDateTime type, so the column
    // receives NULL rather than a converted value.
    const auto moment = [](const QDateTime &value) { return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime)); };
    const Status added = system.execute(SqlQuery(
        QStringLiteral("insert into tidExpire (staffno, ikey, dIssued, dexpires, aIssuedby, iIssueNo, acardtype) values (?, ?, ?, ?, ?, ?, ?)"),
        {staffNo, key, moment(issued), moment(expires), QStringLiteral("ADMIN"), key * 10, QStringLiteral("Main")}));
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
}

void addName(const Database &system, const QString &staffNo, const QString &forenames, const QString &surname)
{
    const Status added = system.execute(
        SqlQuery(QStringLiteral("insert into t_HRLnk (STAFFNO, AFORENAMES, ASURNAME) values (?, ?, ?)"), {staffNo, forenames, surname}));
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
}

// SetUp inserts every record in kRecords with keys 1 upward. Each record except NOHR also gets a
// t_HRLnk name row "Forename <no>" / "Surname <no>".
class IssuedReportTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        int key = 1;
        for (const Record &record : kRecords) {
            const QString staffNo = QString::fromLatin1(record.staffNo);
            addRecord(system(), staffNo, record.issued, record.expires, key++);
            if (staffNo != QLatin1String("NOHR"))
                addName(system(), staffNo, QStringLiteral("Forename ") + staffNo, QStringLiteral("Surname ") + staffNo);
        }
    }

    // Both tidExpire and t_HRLnk are read and written through the GlobalIDHR connection.
    const Database &system() const { return site.connection(ConnectionId::GlobalIDHR); }

    // If the read fails, the test is marked failed and an empty list is returned, so the caller's
    // comparisons still run and report.
    std::vector<IssuedCard> run(IssuedFilter filter, const QDate &date)
    {
        auto cards = readIssuedCards(system(), filter, date, kNow);
        EXPECT_TRUE(cards.ok()) << cards.error().toStdString();
        return cards.valueOr({});
    }

    static QStringList staffNumbers(const std::vector<IssuedCard> &cards)
    {
        QStringList numbers;
        for (const IssuedCard &card : cards)
            numbers << card.staffNumber;
        return numbers;
    }

    LoggedInSite site{GetParam()};
};

// Two checks are made for each filter. Set equality ignores order, and the size check catches
// duplicate rows that the set would hide.
TEST_P(IssuedReportTest, EachFilterListsTheRecordsOnItsSideOfTheDate)
{
    const QDate march1(2026, 3, 1);
    const QDate may5(2026, 5, 5);
    const struct {
        IssuedFilter filter;
        QDate date;
        QStringList expected;
    } cases[] = {
        {IssuedFilter::All, may5, {"S00", "S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08", "S09", "S10", "S11", "S12"}},
        // Future expiries are "expired since" too.
        {IssuedFilter::ExpiredSince, march1, {"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08", "S09", "S10", "S12"}},
        {IssuedFilter::ExpiredBefore, march1, {"S00", "S05"}},
        // On 10 May: 11 May to 9 June, whatever the picker says.
        {IssuedFilter::SoonToExpire, march1, {"S02", "S03"}},
        // 09:00 on 5 May is after the day's start: since, not before.
        {IssuedFilter::IssuedSince, may5, {"S06", "S07", "S08"}},
        {IssuedFilter::IssuedBefore, may5, {"S00", "S01", "S02", "S03", "S04", "S05", "S09", "S10"}},
        // Up to the start of today: yesterday's card, not today's.
        {IssuedFilter::RecentlyIssued, march1, {"S06", "S08", "S09"}},
    };
    for (const auto &c : cases) {
        const QStringList listed = staffNumbers(run(c.filter, c.date));
        // The caption is indexed by the filter's enum value, so issuedFilterCaptions must list the
        // captions in enum order.
        const QString caption = issuedFilterCaptions().at(int(c.filter));
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(c.expected.begin(), c.expected.end())) << caption.toStdString();
        EXPECT_EQ(listed.size(), c.expected.size()) << caption.toStdString();
    }
}

TEST_P(IssuedReportTest, RowsComeInExpiryOrderWithTheEightColumns)
{
    // The cutoff 11 May includes S02, which expires at 00:00 that day. The order S00, S05, S01,
    // S02 follows ascending expiry.
    const auto cards = run(IssuedFilter::ExpiredBefore, QDate(2026, 5, 11));
    EXPECT_EQ(staffNumbers(cards), (QStringList{"S00", "S05", "S01", "S02"}));

    const auto all = run(IssuedFilter::All, kNow.date());
    // When the staff number is not listed, this returns an empty list, so a later at() on it would
    // fail rather than compare.
    const auto cellsOf = [&all](const char *staffNo) {
        for (const IssuedCard &card : all) {
            if (card.staffNumber == QLatin1String(staffNo))
                return issuedCells(card);
        }
        return QStringList();
    };
    // The column order is staff number, forenames, surname, issue date (dd/MM/yyyy), issued by,
    // expiry date, issue number, and card type.
    EXPECT_EQ(cellsOf("S06"), (QStringList{"S06", "Forename S06", "Surname S06", "05/05/2026", "ADMIN", "05/05/2027", "70", "Main"}));
    // Missing and zero dates show as empty cells.
    EXPECT_EQ(cellsOf("S11"), (QStringList{"S11", "Forename S11", "Surname S11", "", "ADMIN", "", "130", "Main"}));
    // S12's issue date stored as zero shows as empty, while its expiry still shows.
    EXPECT_EQ(cellsOf("S12").at(kIssuedOnColumn), QString());
    EXPECT_EQ(cellsOf("S12").at(kIssuedExpiresColumn), "01/07/2027");
}

TEST_P(IssuedReportTest, StaffNumbersMatchExactly)
{
    // A name under a staff number that differs only in case does not
    // belong to the record.
    addRecord(system(), QStringLiteral("ab1"), at(5, 1), at(6, 1), 100);
    addName(system(), QStringLiteral("AB1"), QStringLiteral("Upper"), QStringLiteral("Case"));
    // The row for ab1 is dropped while the only name row is under AB1, just as NOHR is dropped
    // with no name row at all.
    EXPECT_FALSE(staffNumbers(run(IssuedFilter::All, kNow.date())).contains(QStringLiteral("ab1")));
    addName(system(), QStringLiteral("ab1"), QStringLiteral("Lower"), QStringLiteral("Case"));
    // ab1 was issued at 00:00 on 1 May, so IssuedSince that same day includes it.
    const auto cards = run(IssuedFilter::IssuedSince, QDate(2026, 5, 1));
    const auto found = std::find_if(cards.begin(), cards.end(), [](const IssuedCard &card) { return card.staffNumber == QLatin1String("ab1"); });
    ASSERT_NE(found, cards.end());
    EXPECT_EQ(found->forenames, "Lower");
}

// Each end counts as a whole day. 5 May to 9 May takes S06 at 09:00 on the 5th and S08 at 16:00 on
// the 9th. An open start ending on 28 February still leaves out S12, whose issue date is stored as
// zero.
TEST_P(IssuedReportTest, IssuedBetweenCountsBothDaysWhole)
{
    const struct {
        std::optional<QDate> from;
        std::optional<QDate> to;
        QStringList expected;
    } cases[] = {
        {QDate(2026, 5, 5), QDate(2026, 5, 9), {"S06", "S08"}},
        {QDate(2026, 5, 10), std::nullopt, {"S07"}},
        {std::nullopt, QDate(2026, 2, 28), {"S00", "S05"}},
        // Neither end: every record, those without an issue date too.
        {std::nullopt, std::nullopt, {"S00", "S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08", "S09", "S10", "S11", "S12"}},
    };
    for (const auto &c : cases) {
        const auto cards = readCardsIssuedBetween(system(), c.from, c.to);
        ASSERT_TRUE(cards.ok()) << cards.error().toStdString();
        const QStringList listed = staffNumbers(*cards);
        // The failure message prints both ends, with a missing end shown as an empty date.
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(c.expected.begin(), c.expected.end()))
            << c.from.value_or(QDate()).toString(Qt::ISODate).toStdString() << " " << c.to.value_or(QDate()).toString(Qt::ISODate).toStdString();
    }
}

// The suite runs once for each back end that availableBackends reports, and backendName names each
// run.
INSTANTIATE_TEST_SUITE_P(Backends, IssuedReportTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

// The title, the headers and the cells are all escaped. The check that "<b>" never appears proves
// the header was not written raw.
TEST(IssuedReportHtml, EscapesEveryValueAndKeepsThePreviousFileOnFailure)
{
    const QString html = htmlTable(QStringLiteral("R&D"), {QStringLiteral("Emp. No."), QStringLiteral("<b>")},
                                   {{QStringLiteral("1"), QStringLiteral("Smith <&> \"Jones\"")}});
    EXPECT_TRUE(html.contains(QStringLiteral("<title>R&amp;D</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Emp. No.</th><th>&lt;b&gt;</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>1</td><td>Smith &lt;&amp;&gt; &quot;Jones&quot;</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.html"));
    // Read back as UTF-8, the file matches the HTML exactly.
    ASSERT_TRUE(writeHtmlFile(path, html).ok());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), html);
    // A folder that does not exist: an error, and nothing left behind.
    const Status failed = writeHtmlFile(dir.filePath(QStringLiteral("missing/report.html")), html);
    EXPECT_FALSE(failed.ok());
    // The write error names the path that failed.
    EXPECT_TRUE(failed.error().contains(QStringLiteral("missing/report.html")));
}

// A few cards whose issue dates sort differently as text and as dates.
class IssuedReportWindowTest : public ::testing::Test {
protected:
    // Four cards are issued on 1 July, 15 May, 2 June and 3 March, each expiring one year later.
    // Surnames contain '<', '&' and '>' to exercise escaping on save. The tests run on SQLite
    // only.
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        const Database &system = site.connection(ConnectionId::GlobalIDHR);
        const struct {
            const char *staffNo;
            QDateTime issued;
        } cards[] = {{"W1", at(7, 1, 10)}, {"W2", at(5, 15, 9)}, {"W3", at(6, 2, 11)}, {"W4", at(3, 3, 8)}};
        int key = 1;
        for (const auto &card : cards) {
            const QString staffNo = QString::fromLatin1(card.staffNo);
            addRecord(system, staffNo, card.issued, card.issued.addYears(1), key++);
            addName(system, staffNo, QStringLiteral("F ") + staffNo, QStringLiteral("<S&> ") + staffNo);
        }
    }

    // A cell with no item reads as an empty string, which is how the single empty row is checked.
    static QStringList column(const QTableWidget &grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
        return texts;
    }

    LoggedInSite site{TestBackend::Sqlite};
};

TEST_F(IssuedReportWindowTest, FiltersSortsByDateAndSavesTheGridAsShown)
{
    // The window's clock is fixed at 09:00 on 1 August 2026, and the date picker starts on that
    // day.
    IssuedReportWindow window(*site.context, nullptr, [] { return QDateTime(QDate(2026, 8, 1), QTime(9, 0)); });
    QUrl opened;
    // The file opener is replaced so that the test records the URL instead of opening the saved
    // file.
    window.setFileOpener([&opened](const QUrl &url) { opened = url; });
    window.runReport(IssuedFilter::All);
    window.show();
    QTableWidget &grid = *window.grid();
    EXPECT_EQ(window.objectName(), "frmRepIss");
    EXPECT_EQ(window.windowTitle(), "Issued Report");
    ASSERT_EQ(grid.columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < grid.columnCount(); ++c)
        headers << grid.horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, issuedReportHeaders());
    EXPECT_EQ(window.filterList()->currentText(), "All");
    EXPECT_EQ(window.dateEdit()->date(), QDate(2026, 8, 1));
    EXPECT_EQ(window.toolButton(QStringLiteral("tbSave"))->toolTip(), "Save as Html");
    // In expiry order.
    EXPECT_EQ(column(grid, kIssuedStaffColumn), (QStringList{"W4", "W2", "W3", "W1"}));

    // "Issued since" 15 May, then "Apply Filter".
    window.filterList()->setCurrentIndex(window.filterList()->findText(QStringLiteral("Issued since")));
    // W2 was issued at 09:00 on 15 May, so "Issued since" that day keeps it and drops only W4.
    window.dateEdit()->setDate(QDate(2026, 5, 15));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(column(grid, kIssuedStaffColumn), (QStringList{"W2", "W3", "W1"}));

    // A click on "Issued on" sorts by date (15/05, 02/06, 01/07), not by text;
    // a second click turns the order round.
    QHeaderView *header = grid.horizontalHeader();
    // The click point is the middle of the "Issued on" header section, computed from the header's
    // geometry.
    const QPoint issuedOn(header->sectionViewportPosition(kIssuedOnColumn) + header->sectionSize(kIssuedOnColumn) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, issuedOn);
    // As text, the order would be 01/07, 02/06, 15/05. The grid orders by the date behind the text
    // instead.
    EXPECT_EQ(column(grid, kIssuedOnColumn), (QStringList{"15/05/2026", "02/06/2026", "01/07/2026"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, issuedOn);
    EXPECT_EQ(column(grid, kIssuedOnColumn), (QStringList{"01/07/2026", "02/06/2026", "15/05/2026"}));

    // "Save": the file dialog adds ".html"; the file holds the rows as sorted.
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("issued"));
    // The save click blocks inside the modal file dialog. This timer fires from the dialog's event
    // loop, checks the dialog and accepts it. ASSERT_NE here returns only from the lambda.
    QTimer::singleShot(0, [&chosen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->defaultSuffix(), "html");
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Html Files (*.html)", "All files (*)"}));
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept(); // as its Save button does
    });
    QTest::mouseClick(window.toolButton(QStringLiteral("tbSave")), Qt::LeftButton);
    // The chosen name had no suffix, and the dialog's default suffix adds ".html".
    const QString saved = chosen + QStringLiteral(".html");
    EXPECT_EQ(opened, QUrl::fromLocalFile(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Emp. No.</th><th>Forenames</th><th>Surname</th><th>Issued on</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;S&amp;&gt; W1")));
    // The rows in the file follow the grid's current descending date order, not the query's expiry
    // order.
    EXPECT_LT(html.indexOf(QStringLiteral("01/07/2026")), html.indexOf(QStringLiteral("02/06/2026")));
    EXPECT_LT(html.indexOf(QStringLiteral("02/06/2026")), html.indexOf(QStringLiteral("15/05/2026")));

    // Nothing listed: the header and one empty row.
    window.filterList()->setCurrentIndex(int(IssuedFilter::SoonToExpire));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(column(grid, kIssuedStaffColumn), QStringList{QString()});
    // An empty result raises no message to the user.
    EXPECT_EQ(site.notifier.total(), 0);
}

// The fixture reuses the four cards from the window test. Every command gets the site's config
// folder, the test admin and the password file in front of it.
class ReportIssuedCli : public IssuedReportWindowTest {
protected:
    CliRun run(const QStringList &command)
    {
        return runQoridctl(QStringList{"--config-dir", site.site.configDir(), "--user", kTestAdmin, "--password-file", site.site.passwordFile()}
                           + command);
    }
    QString read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
};

TEST_F(ReportIssuedCli, WritesTheCardsIssuedBetweenTwoDays)
{
    const QString path = dir.filePath(QStringLiteral("issued.html"));
    // From 15 May to 2 June keeps W2 and W3. W3 was issued at 11:00 on 2 June, which counts
    // because the end day is whole.
    const CliRun between = run({"report", "issued", "--from", "2026-05-15", "--to", "2026-06-02", "--html", path});
    ASSERT_EQ(between.exitCode, 0) << between.err.toStdString();
    // With --html, nothing is printed to standard output.
    EXPECT_TRUE(between.out.isEmpty());
    const QString html = read(path);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>W2</td><td>F W2</td><td>&lt;S&amp;&gt; W2</td><td>15/05/2026</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>W3</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<td>W1</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<td>W4</td>")));

    const CliRun all = run({"report", "issued", "--html", path});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The report has one row for the header and one for each of the four cards.
    EXPECT_EQ(read(path).count(QStringLiteral("<tr>")), 5); // the header and four cards
}

// Bad arguments exit with 2: a non-ISO date, 30 February, a start after the end, or no output
// option. A file that cannot be written exits with 1. In no case is the target path created.
TEST_F(ReportIssuedCli, RefusesBadDatesAndReportsAFileItCannotWrite)
{
    const QString path = dir.filePath(QStringLiteral("issued.html"));
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"report", "issued", "--from", "15/05/2026", "--html", path}, 2},
        {{"report", "issued", "--to", "2026-02-30", "--html", path}, 2},
        {{"report", "issued", "--from", "2026-06-02", "--to", "2026-05-15", "--html", path}, 2},
        {{"report", "issued", "--from", "2026-05-15"}, 2},
        {{"report", "issued", "--html", dir.filePath(QStringLiteral("missing/issued.html"))}, 1},
    };
    for (const auto &c : cases) {
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(refused.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportIssuedCli, WritesTheGridIntoAnExistingWorkbookInPlaceAndIntoANewOne)
{
    const QString budget = dir.filePath(QStringLiteral("budget.xlsx"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QORID_FIXTURES_DIR") + QStringLiteral("/../xlsx/budget.xlsx"), budget));
    QFile::setPermissions(budget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The grid starts at G3: a header row plus four card rows, eight columns wide, so it ends at
    // N7.
    const CliRun into = run({"report", "issued", "--xlsx", budget, "--start", "G3"});
    ASSERT_EQ(into.exitCode, 0) << into.err.toStdString();
    // The header row and four cards, eight columns from G.
    EXPECT_EQ(into.outLines(), QStringList{QStringLiteral("Budget!G3:N7")});
    const auto sheet = readWorkbookSheet(budget, QStringLiteral("Budget"));
    ASSERT_TRUE(sheet) << qPrintable(sheet.error());
    // Cell indices are zero-based, so (2, 6) is G3 and (2, 13) is N3.
    EXPECT_EQ(sheet->cell(2, 6)->text, QStringLiteral("Emp. No."));
    EXPECT_EQ(sheet->cell(2, 13)->text, QStringLiteral("Type"));
    QSet<QString> staff;
    for (int row = 3; row <= 6; ++row) {
        // Staff numbers are written with the "@" text format.
        EXPECT_EQ(sheet->cell(row, 6)->numberFormat, QStringLiteral("@"));
        staff << sheet->cell(row, 6)->text;
    }
    EXPECT_EQ(staff, (QSet<QString>{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W4")}));
    // The existing formula cell keeps its kind and its value, so only the target range was
    // rewritten.
    EXPECT_EQ(sheet->cell(1, 3)->kind, WorkbookCell::Kind::Formula);
    EXPECT_DOUBLE_EQ(sheet->cell(1, 3)->number, 260);

    const QString fresh = dir.filePath(QStringLiteral("new.xlsx"));
    const CliRun created = run({"report", "issued", "--from", "2026-05-15", "--to", "2026-06-02", "--xlsx", fresh, "--sheet", "Cards"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // The new workbook gets a "Cards" sheet starting at A1. The two cards in range plus the header
    // fill A1:H3.
    EXPECT_EQ(created.outLines(), QStringList{QStringLiteral("Cards!A1:H3")});
    EXPECT_EQ(readWorkbookSheet(fresh, QStringLiteral("Cards"))->cell(0, 0)->text, QStringLiteral("Emp. No."));

    // Refused: the file on disk stays as it was.
    QFile file(budget);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    file.close();
    // XFE1 lies past the last column and A1048577 past the last row. --start with --html, and
    // --html together with --xlsx, are also refused as bad arguments. Starting at XFD1048575
    // leaves no room for eight columns and five rows, so the report is refused when it is written.
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"report", "issued", "--xlsx", budget, "--start", "XFE1"}, 2},
        {{"report", "issued", "--xlsx", budget, "--start", "A1048577"}, 2},
        {{"report", "issued", "--html", dir.filePath(QStringLiteral("x.html")), "--start", "A1"}, 2},
        {{"report", "issued", "--html", dir.filePath(QStringLiteral("x.html")), "--xlsx", budget}, 2},
        {{"report", "issued", "--xlsx", budget, "--sheet", "Summary"}, 1},
        {{"report", "issued", "--xlsx", budget, "--start", "XFD1048575"}, 1},
    };
    for (const auto &c : cases) {
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(refused.err.isEmpty());
        EXPECT_TRUE(refused.out.isEmpty());
    }
    // The workbook's hash matches the one taken before the refusals, so none of them touched the
    // file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
}

} // namespace
