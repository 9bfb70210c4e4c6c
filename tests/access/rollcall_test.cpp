// The emergency roll-call: who counts as inside, the printout's pages, the
// printer list, `qoridctl roll-call`, and the live muster window.

#include "accessconfigsupport.h"

#include "access/muster.h"
#include "access/rollcall.h"
#include "access/rollcallprint.h"
#include "access/ui/rollcallwindow.h"
#include "platform/xlsxworkbook.h"
#include "support/cliharness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::accesscfg;

namespace {

// A fixed "now" at 09:00 keeps the printout and report tests reproducible. The muster window, the
// restricted-user print and the qoridctl tests take no time argument, so they clock relative to
// QDateTime::currentDateTime() instead.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0));

// today and yesterday build times on kNow's day and on the day before it. For example,
// yesterday(20) is 13 hours before kNow.
QDateTime today(int hour, int minute = 0) { return QDateTime(kNow.date(), QTime(hour, minute)); }
QDateTime yesterday(int hour, int minute = 0) { return QDateTime(kNow.date().addDays(-1), QTime(hour, minute)); }

// Installed printers that print into PDF files of a folder.
class PdfPrinters final : public PrinterCatalogue {
public:
    // Any name outside m_names counts as not installed, which is how a printer removed after it
    // was listed is simulated.
    PdfPrinters(QString folder, std::set<QString> names) : m_folder(std::move(folder)), m_names(std::move(names)) {}

    std::unique_ptr<QPrinter> installed(const QString &name) const override
    {
        if (m_names.count(name) == 0)
            return nullptr;
        // Each installed name gets a new high-resolution printer that writes a PDF named after the
        // printer into the folder. That PDF is what the print tests look for afterwards.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        return printer;
    }
    // There is no default printer, so nothing can fall back to one.
    std::unique_ptr<QPrinter> systemDefault() const override { return nullptr; }

private:
    QString m_folder;
    std::set<QString> m_names;
};

// Keeps what the printout draws, page by page.
class RecordingCanvas final : public RollCallCanvas {
public:
    // One drawn text, with the page that was current when it was drawn.
    struct Text {
        int page;
        int x;
        int y;
        QString text;
        TextStyle style;
    };

    // 2400 by 3300 dots at 300 dpi is an 8 by 11 inch page. The layout numbers the tests check are
    // derived from these values.
    QSize pageSize() const override { return {2400, 3300}; }
    int horizontalDpi() const override { return 300; }
    int verticalDpi() const override { return 300; }
    void drawText(int x, int y, const QString &text, TextStyle style) override { texts.push_back({pages, x, y, text, style}); }
    void drawBox(const QRect &box) override { boxes.push_back(box); }
    // A new page only moves the counter on, so later texts are tagged with the next page number.
    // It never fails.
    Status newPage() override
    {
        ++pages;
        return Status::success();
    }

    // The texts of one page that start with `prefix`.
    QStringList onPage(int page, const QString &prefix = {}) const
    {
        QStringList found;
        // Texts are returned in drawing order. With the default empty prefix, every text on the
        // page matches.
        for (const Text &text : texts) {
            if (text.page == page && text.text.startsWith(prefix))
                found << text.text;
        }
        return found;
    }

    // Starts at 1 because the first page exists before any newPage call, so after painting this
    // equals the number of pages.
    int pages = 1;
    std::vector<Text> texts;
    std::vector<QRect> boxes;
};

// Runs pdftotext with -layout and "-" as the output, so the extracted text comes back on stdout.
// It waits at most 30 seconds. If the tool cannot run, the result is empty, so callers first check
// that pdftotext is on the path.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// --- who is inside ------------------------------------------------------------

TEST(RollCallPresence, TheLastEntryAndExitDecideTheStatus)
{
    // The last entry and the last exit of the day are compared. An entry at 13:05 after an exit at
    // 12:30 means inside. An entry without an exit means inside. An exit alone, or no clocking at
    // all, means outside.
    const struct {
        std::optional<QTime> in;
        std::optional<QTime> out;
        bool inside;
    } cases[] = {
        {QTime(8, 0), QTime(12, 30), false}, // the Part's examples
        {QTime(13, 5), QTime(12, 30), true},  {QTime(8, 0), std::nullopt, true},
        {std::nullopt, QTime(12, 30), false}, {std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases) {
        // One presence row for card-holder 0042 that starts as not inside. settlePresence must set
        // the flag from the clockings alone.
        std::vector<PresenceRow> presence{{QStringLiteral("0042"), {}, {}, {}, {}, {}, {}, {}, false}};
        std::vector<RollCallClocking> clockings;
        // Only the times a case has become clockings: an In-type one at "Front In" and an Out-type
        // one at "Front Out".
        if (c.in)
            clockings.push_back({QStringLiteral("0042"), today(c.in->hour(), c.in->minute()), {}, {}, kInType, QStringLiteral("Front In")});
        if (c.out)
            clockings.push_back({QStringLiteral("0042"), today(c.out->hour(), c.out->minute()), {}, {}, kOutType, QStringLiteral("Front Out")});
        settlePresence(presence, clockings);
        // The failure message names the case as "entry / exit", with "-" for a missing time.
        EXPECT_EQ(presence[0].inside, c.inside) << (c.in ? c.in->toString().toStdString() : "-") << " / "
                                                << (c.out ? c.out->toString().toStdString() : "-");
    }
}

TEST(RollCallPresence, AnEarlierReportFromTheOtherSourceDoesNotHideALaterEntry)
{
    // The controller log (read first) has the 14:00 entry; a presentation of
    // 09:00 on an In unit, read later, must not replace it, and the 10:00
    // exit must not make the card-holder look outside.
    std::vector<PresenceRow> presence{{QStringLiteral("0042"), {}, {}, {}, {}, {}, {}, {}, false}};
    const std::vector<RollCallClocking> clockings{
        {QStringLiteral("0042"), today(14), {}, {}, kInType, QStringLiteral("Lab In")},
        {QStringLiteral("0042"), today(9), {}, {}, QStringLiteral("in"), QStringLiteral("Front In")},
        {QStringLiteral("0042"), today(10), {}, {}, kOutType, QStringLiteral("Front Out")},
        {QStringLiteral("0042"), today(15), {}, {}, QString(), QStringLiteral("Canteen")}, // no type: changes nothing
    };
    settlePresence(presence, clockings);
    EXPECT_EQ(presence[0].in, today(14));
    // The 10:00 exit is kept as the last exit. It is earlier than the 14:00 entry, so the holder
    // still counts as inside.
    EXPECT_EQ(presence[0].out, today(10));
    // The place follows the entry that was kept, so it is "Lab In" and not "Front In".
    EXPECT_EQ(presence[0].at, QStringLiteral("Lab In"));
    EXPECT_TRUE(presence[0].inside);
}

TEST(RollCallPresence, AUnitIsFoundByIdAndSideElseByIdAlone)
{
    // Both units share id 12 and differ only in side.
    const std::vector<RollCallUnit> units{{QStringLiteral("Gate A"), QStringLiteral("12"), QStringLiteral("1"), kInType},
                                          {QStringLiteral("Gate B"), QStringLiteral("12"), QStringLiteral("2"), kOutType}};
    // Id 12 with side 2 matches Gate B exactly. Id 12 with side 0 matches neither side, so the
    // lookup falls back to the id alone and gives Gate A. Id 13 matches nothing and gives nullptr.
    EXPECT_EQ(findRollCallUnit(units, QStringLiteral("12"), QStringLiteral("2"))->name, QStringLiteral("Gate B"));
    EXPECT_EQ(findRollCallUnit(units, QStringLiteral("12"), QStringLiteral("0"))->name, QStringLiteral("Gate A"));
    EXPECT_EQ(findRollCallUnit(units, QStringLiteral("13"), QStringLiteral("1")), nullptr);
}

// --- the printout -----------------------------------------------------------------

RollCallRow person(const char *staffNo, const char *division, const char *department)
{
    // The staff number doubles as the surname, so the printed name reads "Ann 1". The last-seen
    // text, "Gate In 08:00", is the same place and time as the entry, so no separate last-seen
    // line is printed for these rows.
    return {QString::fromLatin1(staffNo),  QStringLiteral("Ann"),           QString::fromLatin1(staffNo),
            QString::fromLatin1(division), QString::fromLatin1(department), QStringLiteral("10/03/2026 08:00"),
            QStringLiteral("Gate In"),     QStringLiteral("Gate In 08:00")};
}

// With groupByFirst set, the covering page is page 1, Sales goes on page 2 and Works on page 3.
// The two Sales departments share page 2 under their own headings.
TEST(RollCallPrintout, EachDivisionStartsANewPageAfterTheCoveringPage)
{
    RollCallSettings settings;
    settings.groupByFirst = true;
    settings.groupByBoth = false;
    settings.coveringPage = {QStringLiteral("Assemble at the car park."), QStringLiteral("Call 555.")};
    const std::vector<RollCallRow> rows{person("1", "Sales", "North"), person("2", "Sales", "South"), person("3", "Works", "North")};
    RecordingCanvas canvas;
    ASSERT_TRUE(paintRollCall(canvas, settings, rows, RollCallGeometry{}, kNow).ok());

    // Three pages, with the covering page holding only its two lines of text.
    EXPECT_EQ(canvas.pages, 3);
    EXPECT_EQ(canvas.onPage(1), (QStringList{QStringLiteral("Assemble at the car park."), QStringLiteral("Call 555.")}));
    // Page numbers count the covering page.
    EXPECT_EQ(canvas.onPage(2, QStringLiteral("Page")), QStringList{QStringLiteral("Page : 2   Printed at : 10/03/2026 09:00")});
    EXPECT_EQ(canvas.onPage(2, QStringLiteral("Division")), QStringList{QStringLiteral("Division: Sales")});
    // Within a division a new department gets its own heading line.
    EXPECT_EQ(canvas.onPage(2, QStringLiteral("Department")),
              (QStringList{QStringLiteral("Department: North"), QStringLiteral("Department: South")}));
    EXPECT_EQ(canvas.onPage(3, QStringLiteral("Division")), QStringList{QStringLiteral("Division: Works")});
    // One box is drawn per row, and there are three rows.
    EXPECT_EQ(canvas.boxes.size(), 3u);

    // 300 dpi over 96 gives 3 dots a pixel: margin 135, line 135, quarter 600.
    const auto row = std::find_if(canvas.texts.begin(), canvas.texts.end(), [](const auto &t) { return t.text == QStringLiteral("Ann 1"); });
    ASSERT_NE(row, canvas.texts.end());
    // The name starts 100 dots to the left of the second quarter plus the margin: 600 + 135 - 100
    // = 635. The row's box is 60 dots wide and 60 tall, starts 100 dots past the fourth quarter
    // plus the margin, and lies on the name's baseline y.
    EXPECT_EQ(row->x, 600 + 135 - 100);
    EXPECT_EQ(canvas.boxes[0], QRect(QPoint(3 * 600 + 135 + 100, row->y), QPoint(3 * 600 + 135 + 160, row->y + 60)));
}

// No grouping, so everything fits on one page. The title carries the count, and a total line
// follows the list.
TEST(RollCallPrintout, TheListHasATitleWithTheCountATotalAndWhereEachWasLastSeen)
{
    RollCallSettings settings;
    settings.groupByFirst = false;
    settings.groupByBoth = false;
    std::vector<RollCallRow> rows{person("1", "Sales", "North"), person("2", "Sales", "North"), person("3", "Works", "North")};
    // Only the second row is last seen somewhere other than its entry, so it alone gets a
    // last-seen line.
    rows[1].lastSeen = QStringLiteral("Laboratory 10:42");
    RecordingCanvas canvas;
    ASSERT_TRUE(paintRollCall(canvas, settings, rows, RollCallGeometry{}, kNow).ok());
    EXPECT_EQ(canvas.pages, 1);
    EXPECT_EQ(canvas.onPage(1, QStringLiteral("Emergency Roll-Call")),
              QStringList{QStringLiteral("Emergency Roll-Call 10/03/2026 09:00 - 3 people on site")});
    EXPECT_EQ(canvas.onPage(1, QStringLiteral("Total")), QStringList{QStringLiteral("Total on site: 3")});
    // Only someone seen elsewhere than where they came in gets the line.
    EXPECT_EQ(canvas.onPage(1, QStringLiteral("last seen")), QStringList{QStringLiteral("last seen Laboratory 10:42")});
    const auto second = std::find_if(canvas.texts.begin(), canvas.texts.end(), [](const auto &t) { return t.text == QStringLiteral("Ann 2"); });
    const auto seen =
        std::find_if(canvas.texts.begin(), canvas.texts.end(), [](const auto &t) { return t.text.startsWith(QStringLiteral("last seen")); });
    const auto third = std::find_if(canvas.texts.begin(), canvas.texts.end(), [](const auto &t) { return t.text == QStringLiteral("Ann 3"); });
    ASSERT_TRUE(second != canvas.texts.end() && seen != canvas.texts.end() && third != canvas.texts.end());
    // The last-seen line takes a row of its own, one line height (135 dots) below Ann 2. Ann 3
    // then follows a further line below.
    EXPECT_EQ(seen->y, second->y + 135);
    EXPECT_EQ(third->y, seen->y + 135);
}

// Staff 1's latest clocking of the day is 10:42 at the Laboratory. The 09:00 Canteen clocking is
// listed later but happened earlier. Type plays no part, so untyped readers count.
TEST(RollCallPresence, LastSeenIsTheLatestClockingOfTheDayAtAnyReader)
{
    const QDate day(2026, 3, 10);
    // Staff 2 clocked only on the previous day and is left out of the map. Staff 3's clocking has
    // no unit name, so the text is built from unit 77, side 2 and the time.
    const std::vector<RollCallClocking> clockings{
        {QStringLiteral("1"), QDateTime(day, QTime(8, 0)), QStringLiteral("12"), QStringLiteral("1"), kInType, QStringLiteral("Gate In")},
        {QStringLiteral("1"), QDateTime(day, QTime(10, 42)), QStringLiteral("30"), QStringLiteral("1"), {}, QStringLiteral("Laboratory")},
        {QStringLiteral("1"), QDateTime(day, QTime(9, 0)), QStringLiteral("20"), QStringLiteral("1"), {}, QStringLiteral("Canteen")},
        {QStringLiteral("2"), QDateTime(day.addDays(-1), QTime(22, 0)), QStringLiteral("12"), QStringLiteral("1"), kInType,
         QStringLiteral("Gate In")},
        {QStringLiteral("3"), QDateTime(day, QTime(7, 5)), QStringLiteral("77"), QStringLiteral("2"), {}, {}},
    };
    const auto seen = lastSeenOn(clockings, day);
    EXPECT_EQ(seen,
              (std::map<QString, QString>{{QStringLiteral("1"), QStringLiteral("Laboratory 10:42")},
                                          {QStringLiteral("3"), QStringLiteral("unit 77 side 2 07:05")}}));
}

// With printDateTime off, the page line has no "Printed at" part. Without grouping, no Division
// heading is drawn.
TEST(RollCallPrintout, WithoutGroupingOnePageHoldsEveryoneAndOmitsTheTimeWhenAsked)
{
    RollCallSettings settings;
    settings.groupByFirst = false;
    settings.groupByBoth = false;
    settings.printDateTime = false;
    const std::vector<RollCallRow> rows{person("1", "Sales", "North"), person("2", "Works", "North")};
    RecordingCanvas canvas;
    ASSERT_TRUE(paintRollCall(canvas, settings, rows, RollCallGeometry{}, kNow).ok());
    EXPECT_EQ(canvas.pages, 1);
    EXPECT_EQ(canvas.onPage(1, QStringLiteral("Page")), QStringList{QStringLiteral("Page : 1")});
    EXPECT_TRUE(canvas.onPage(1, QStringLiteral("Division")).isEmpty());
}

// A field with a comma or quotes is wrapped in quotes, and its quotes are doubled. A field with a
// line break is wrapped as well. Plain fields stay bare, and each record ends in CRLF.
TEST(RollCallExport, CsvFieldsAreQuotedWhereNeededAndAFailedWriteLeavesNoFile)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("missing.csv"));
    ASSERT_TRUE(writeCsvFile(path, {QStringLiteral("Emp. Num."), QStringLiteral("Surname")},
                             {{QStringLiteral("0042"), QStringLiteral("O'Neill, \"Jr\"")}, {QStringLiteral("0043"), QStringLiteral("Two\nLines")}})
                    .ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Emp. Num.,Surname\r\n0042,\"O'Neill, \"\"Jr\"\"\"\r\n0043,\"Two\nLines\"\r\n"));

    // Writing into a folder that does not exist fails. The error names the path, and no file is
    // left behind.
    const QString unwritable = out.filePath(QStringLiteral("no-such-folder/missing.csv"));
    const Status failed = writeCsvFile(unwritable, {QStringLiteral("Emp. Num.")}, {});
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(unwritable));
    EXPECT_FALSE(QFile::exists(unwritable));
}

// --- on the site ---------------------------------------------------------------------

class RollCallTest : public SharedConfigSiteTest {
protected:
    // Each test starts with no clockings from either source, no visitors, no unit types and an
    // empty printer list, whatever earlier tests on the site left behind.
    void SetUp() override
    {
        SharedConfigSiteTest::SetUp();
        // A fatal failure in the base SetUp ends this one too, so no data is written to a broken
        // site.
        if (HasFatalFailure())
            return;
        for (const char *table : {"EMPACC", "CONTROLLER_LOGIN_INFO"})
            site->execute(site->prod(), QStringLiteral("delete from %1").arg(QLatin1String(table)));
        site->execute(site->cardHolders(), QStringLiteral("delete from visitors"));
        QFile::remove(site->settings().globalFile(QStringLiteral("EmergencyAccess.ini")).resolvedPath());
        ASSERT_TRUE(writeEmergencyPrinters(site->settings(), {}).ok());

        // Gate 12: side 1 "In", side 2 "Out"; Canteen 20 without a type.
        site->addController(12, QStringLiteral("Gate"));
        site->addSide(9001, 12, 1, true, QStringLiteral("Gate In"));
        site->addSide(9002, 12, 2, true, QStringLiteral("Gate Out"));
        site->addController(20, QStringLiteral("Canteen"));
        site->addSide(9003, 20, 1, true, QStringLiteral("Canteen"));
        // Unit types live in EmergencyAccess.ini. The section is the unit id, the key is the side,
        // and the value is the type. Unit 20 gets no entry, so it has no type.
        const IniFile types = site->settings().globalFile(QStringLiteral("EmergencyAccess.ini"));
        ASSERT_TRUE(types.writeString(QStringLiteral("12"), QStringLiteral("1"), kInType).ok());
        ASSERT_TRUE(types.writeString(QStringLiteral("12"), QStringLiteral("2"), kOutType).ok());
        // Everyone is in one division and department: a stable order.
        ASSERT_TRUE(types.writeString(QStringLiteral("settings"), QStringLiteral("sort"), QStringLiteral("StaffNo")).ok());
    }

    AppContext &context() { return site->context(); }

    // The division is set afterwards with an update of master. A valid left date marks the holder
    // as a leaver.
    void addPerson(const char *staffNo, const char *surname, const char *division = "Sales", const QDate &left = {})
    {
        site->addCardHolder(QString::fromLatin1(staffNo), QStringLiteral("Ann"), QString::fromLatin1(surname), QStringLiteral("North"), left);
        site->execute(site->cardHolders(), QStringLiteral("update master set Division = ? where StaffNo = ?"),
                      {QString::fromLatin1(division), QString::fromLatin1(staffNo)});
    }
    // Adds a controller-log clocking in EMPACC, keyed by staff number. The side is stored as text.
    void clock(const char *staffNo, int unit, int side, const QDateTime &at)
    {
        site->execute(site->prod(), QStringLiteral("insert into EMPACC (STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DTIMESTAMP) values (?, ?, ?, ?)"),
                      {QString::fromLatin1(staffNo), unit, QString::number(side), at});
    }
    // Adds a card presentation in CONTROLLER_LOGIN_INFO, keyed by card number. It is matched to a
    // card-holder through the cards added with addCard.
    void present(const char *card, int unit, int side, const QDateTime &at)
    {
        site->execute(site->prod(),
                      QStringLiteral("insert into CONTROLLER_LOGIN_INFO (EMP_NUM, CONTROLLER_NUM, READER_SIDE, CONTROLLER_TS) values (?, ?, ?, ?)"),
                      {QString::fromLatin1(card), unit, QString::number(side), at});
    }

    // Loads the units the settings ask for, including the security ones when securityUnits is set,
    // and then builds the report. A failure to load the units is returned as the report's error.
    Result<RollCallReport> build(const RollCallSettings &settings, const QDateTime &now = kNow)
    {
        const RollCall rollCall(context());
        const auto units = rollCall.units(settings.securityUnits);
        if (!units)
            return makeError(units.error());
        return rollCall.build(settings, *units, now);
    }
    static QStringList staffNumbers(const std::vector<RollCallRow> &rows)
    {
        QStringList numbers;
        for (const RollCallRow &row : rows)
            numbers << row.staffNo;
        return numbers;
    }
};

// The entry at 20:00 the evening before is 780 minutes old at 09:00. A limit of 900 minutes keeps
// it. A limit of 720 drops it, and its clocking is also left out of the report.
TEST_P(RollCallTest, TheMinuteLimitDecidesWhetherLastNightsEntryStillCounts)
{
    addPerson("0001", "Evening");
    clock("0001", 12, 1, yesterday(20)); // 13 hours before 09:00
    RollCallSettings settings;
    settings.minuteLimit = 900;
    auto report = build(settings);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    EXPECT_EQ(staffNumbers(report->rollCall), QStringList{QStringLiteral("0001")});
    // The In column is formatted as day/month/year followed by hours and minutes.
    EXPECT_EQ(report->rollCall[0].in, QStringLiteral("09/03/2026 20:00"));
    EXPECT_EQ(report->rollCall[0].at, QStringLiteral("Gate In"));
    EXPECT_TRUE(report->rollCall[0].lastSeen.isEmpty()); // not seen today

    settings.minuteLimit = 720;
    report = build(settings);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->rollCall.empty());
    EXPECT_TRUE(report->clockings.empty());
}

// 0001 entered at 08:00, so they are inside. 0002 left at 08:30 after entering, so they are out.
// 0003 counts through their card presented on Gate In. 0005 only clocked at the untyped Canteen.
// 0006 left three days ago. The visitor and 0004's presentation on unit -3 appear only in the
// second run.
TEST_P(RollCallTest, BothSourcesSecurityReadersVisitorsAndLeaversAreTakenIntoAccount)
{
    addPerson("0001", "Morning");
    addPerson("0002", "Lunch");
    addPerson("0003", "Card");
    addPerson("0004", "Guard");
    addPerson("0005", "Canteen");
    addPerson("0006", "Leaver", "Sales", kNow.date().addDays(-3));
    site->addCard(QStringLiteral("00000003"), QStringLiteral("0003"));
    site->addCard(QStringLiteral("00000004"), QStringLiteral("0004"));
    clock("0001", 12, 1, today(8));
    clock("0002", 12, 1, today(8));
    clock("0002", 12, 2, today(8, 30));
    present("00000003", 12, 1, today(7));
    present("00000004", -3, 0, today(6));
    clock("0005", 20, 1, today(8)); // a unit without a type
    clock("0006", 12, 1, today(8));
    site->execute(site->cardHolders(), QStringLiteral("insert into visitors (staffno, aforename, asurname, lInUse, dfrom) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("V001"), QStringLiteral("Vic"), QStringLiteral("Visitor"), QStringLiteral("True"), today(7, 45)});

    RollCallSettings settings;
    // Even with a limit of 0, the 08:00 entries of an hour ago still count.
    settings.minuteLimit = 0;
    settings.sort = QStringLiteral("StaffNo");
    auto report = build(settings);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    EXPECT_EQ(staffNumbers(report->rollCall), (QStringList{QStringLiteral("0001"), QStringLiteral("0003")}));

    // Security units add 0004 with the place "Security In", and visitors add V001 at the end.
    settings.securityUnits = true;
    settings.visitors = true;
    report = build(settings);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(staffNumbers(report->rollCall),
              (QStringList{QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("0004"), QStringLiteral("V001")}));
    const RollCallRow &visitor = report->rollCall.back();
    // A visitor row repeats "Visitor" as both display columns and as the place, and has no
    // last-seen text.
    EXPECT_EQ(visitor,
              (RollCallRow{QStringLiteral("V001"), QStringLiteral("Vic"), QStringLiteral("Visitor"), QStringLiteral("Visitor"),
                           QStringLiteral("Visitor"), QStringLiteral("10/03/2026 07:45"), QStringLiteral("Visitor"), QString()}));
    EXPECT_EQ(report->rollCall[2].at, QStringLiteral("Security In"));
}

// A column name from the settings file is accepted only if it is a column of master. Anything else
// is replaced by the default and reported in the notes.
TEST_P(RollCallTest, ColumnNamesFromTheSettingsFileMustBeColumnsOfMaster)
{
    addPerson("0001", "Zed", "Works");
    addPerson("0002", "Abe", "Sales");
    clock("0001", 12, 1, today(8));
    clock("0002", 12, 1, today(8));
    RollCallSettings settings;
    settings.minuteLimit = 0;
    // Surnames sorted descending put Zed (0001) before Abe (0002). A valid sort adds no note.
    settings.sort = QStringLiteral("surname desc");
    auto report = build(settings);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    EXPECT_EQ(staffNumbers(report->rollCall), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    EXPECT_TRUE(report->notes.isEmpty());

    settings.display1 = QStringLiteral("(select 1)");
    settings.sort = QStringLiteral("1; delete from master");
    // The subquery for display1 and the sort containing a statement each add one note, so there
    // are two notes.
    report = build(settings);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    EXPECT_EQ(report->notes.size(), 2);
    // The defaults apply: by division, Sales first.
    EXPECT_EQ(staffNumbers(report->rollCall), (QStringList{QStringLiteral("0002"), QStringLiteral("0001")}));
    EXPECT_EQ(report->rollCall[0].display1, QStringLiteral("Sales"));
    // master still holds both rows, so the text after the semicolon was never executed.
    EXPECT_EQ(site->scalarText(site->cardHolders(), QStringLiteral("select count(*) from master")), QStringLiteral("2"));
}

TEST_P(RollCallTest, TheSavedPrinterListIsTheOneReadNextTime)
{
    // Each write replaces the whole list, so after the second write only Gatehouse remains.
    ASSERT_TRUE(writeEmergencyPrinters(site->settings(), {QStringLiteral("Front Desk"), QStringLiteral("Gatehouse")}).ok());
    EXPECT_EQ(readEmergencyPrinters(site->settings()), (QStringList{QStringLiteral("Front Desk"), QStringLiteral("Gatehouse")}));
    ASSERT_TRUE(writeEmergencyPrinters(site->settings(), {QStringLiteral("Gatehouse")}).ok());
    EXPECT_EQ(readEmergencyPrinters(site->settings()), QStringList{QStringLiteral("Gatehouse")});

    // A workstation without QorWork.ini still finds the list it kept in
    // EmergencyAccess.ini.
    const QString work = site->settings().qorWorkIni().resolvedPath();
    // QorWork.ini is moved away, so readEmergencyPrinters must fall back to the Printer-Emergency
    // section of EmergencyAccess.ini.
    ASSERT_TRUE(QFile::rename(work, work + QStringLiteral(".away")));
    ASSERT_TRUE(site->settings()
                    .globalFile(QStringLiteral("EmergencyAccess.ini"))
                    .writeString(QStringLiteral("Printer-Emergency"), QStringLiteral("0"), QStringLiteral("Old Printer"))
                    .ok());
    const QStringList fallback = readEmergencyPrinters(site->settings());
    // The result is stored and the file restored before the expectation is checked, so a failed
    // check still leaves QorWork.ini in place for later tests.
    ASSERT_TRUE(QFile::rename(work + QStringLiteral(".away"), work));
    EXPECT_EQ(fallback, QStringList{QStringLiteral("Old Printer")});
}

TEST_P(RollCallTest, APrinterRemovedSinceItWasListedIsNamedAndTheOthersStillPrint)
{
    QTemporaryDir out;
    const PdfPrinters printers(out.path(), {QStringLiteral("Desk"), QStringLiteral("Gatehouse")});
    const std::vector<RollCallRow> rows{person("1", "Sales", "North")};
    // "Gone" is listed but not installed. It is reported as one problem that names it, and Desk
    // and Gatehouse still print into their PDFs.
    const RollCallPrintRun run = printRollCall(rows, RollCallSettings{}, RollCallGeometry{},
                                               {QStringLiteral("Desk"), QStringLiteral("Gone"), QStringLiteral("Gatehouse")}, printers, kNow);
    EXPECT_EQ(run.printed, (QStringList{QStringLiteral("Desk"), QStringLiteral("Gatehouse")}));
    ASSERT_EQ(run.problems.size(), 1);
    EXPECT_TRUE(run.problems[0].contains(QStringLiteral("\"Gone\" is no longer installed"))) << run.problems[0].toStdString();
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("Desk.pdf"))));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("Gatehouse.pdf"))));

    // An empty printer list prints nothing.
    EXPECT_TRUE(printRollCall(rows, RollCallSettings{}, RollCallGeometry{}, {}, printers, kNow).printed.isEmpty());
}

TEST_P(RollCallTest, ARestrictedUserGetsTheRollCallPrintedAtOnce)
{
    addPerson("0001", "Inside");
    // The clocking is one minute before the real clock, because the calls below take no time of
    // their own.
    clock("0001", 12, 1, QDateTime::currentDateTime().addSecs(-60));
    // Sets the Res flag in the ADMIN section of wsres.ini, which the test name calls a restricted
    // user.
    ASSERT_TRUE(site->settings().globalFile(QStringLiteral("wsres.ini")).writeBool(QStringLiteral("ADMIN"), QStringLiteral("Res"), true).ok());

    // With no printer listed the user is told so, and no window opens.
    openRollCall(context(), nullptr);
    EXPECT_EQ(site->notifier().informed, QStringList{kNoEmergencyPrinters});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTemporaryDir out;
    ASSERT_TRUE(writeEmergencyPrinters(site->settings(), {QStringLiteral("Desk")}).ok());
    // Prints at once on the one listed printer. The last message names the printers used.
    printRollCallNow(context(), nullptr, PdfPrinters(out.path(), {QStringLiteral("Desk")}));
    EXPECT_TRUE(site->notifier().informed.last().contains(QStringLiteral("printed on: Desk"))) << site->notifier().informed.last().toStdString();
    // The PDF content is checked only where pdftotext is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_TRUE(pdfText(out.filePath(QStringLiteral("Desk.pdf"))).contains(QStringLiteral("Ann Inside")));
    }
}

// 0001 entered an hour ago. 0002 entered an hour ago and left 10 minutes ago. 0003 never clocked.
// Only 0001 is on site.
TEST_P(RollCallTest, QoridctlRollCallListsExactlyThePeopleOnSite)
{
    addPerson("0001", "Inside");
    addPerson("0002", "Left");
    addPerson("0003", "Never");
    const QDateTime now = QDateTime::currentDateTime();
    clock("0001", 12, 1, now.addSecs(-3600));
    clock("0002", 12, 1, now.addSecs(-3600));
    clock("0002", 12, 2, now.addSecs(-600));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("rollcall.pdf"));
    const QStringList login{QStringLiteral("--config-dir"),    site->configDir(),   QStringLiteral("--user"), kTestAdmin,
                            QStringLiteral("--password-file"), site->passwordFile()};
    // The PDF target prints to a file, and stdout lists the staff numbers on site, one per line.
    const CliRun run = runQoridctl(login + QStringList{QStringLiteral("roll-call"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList{QStringLiteral("0001")});
    ASSERT_TRUE(QFile::exists(pdf));
    // No ".part" file is left beside the finished PDF.
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Ann Inside"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Emergency Roll-Call"))) << text.toStdString();
        // One person gets the singular "person".
        EXPECT_TRUE(text.contains(QStringLiteral("1 person on site"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Total on site: 1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Ann Left")));
    }

    // Into a workbook: the In/Out grid the window exports; stdout keeps the
    // people on site, the range goes to stderr.
    const QString workbook = out.filePath(QStringLiteral("rollcall.xlsx"));
    const CliRun exported = runQoridctl(login
                                        + QStringList{QStringLiteral("roll-call"), QStringLiteral("--xlsx"), workbook, QStringLiteral("--start"),
                                                      QStringLiteral("B2"), QStringLiteral("--sheet"), QStringLiteral("Muster")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.outLines(), QStringList{QStringLiteral("0001")});
    // Starting at B2, the grid's nine columns run from B to J. The range is reported on stderr so
    // that stdout holds only the people on site.
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Muster!B2:J"))) << exported.err.toStdString();
    const auto muster = readWorkbookSheet(workbook, QStringLiteral("Muster"));
    ASSERT_TRUE(muster) << qPrintable(muster.error());
    EXPECT_EQ(muster->cell(1, 1)->text, QStringLiteral("Emp. Num."));
    EXPECT_EQ(muster->cell(1, 9)->text, QStringLiteral("At"));
    QStringList staff;
    // Reads rows until the first one with no staff number. Column 8 holds IN or OUT.
    for (int row = 2; muster->cell(row, 1); ++row)
        staff << muster->cell(row, 1)->text + u' ' + muster->cell(row, 8)->text;
    EXPECT_TRUE(staff.contains(QStringLiteral("0001 IN"))) << staff.join(u',').toStdString();
    // Unlike stdout, the grid also lists 0002, who has clocked out.
    EXPECT_TRUE(staff.contains(QStringLiteral("0002 OUT"))) << staff.join(u',').toStdString();

    // With no output target, or with both a PDF and a workbook, the command exits with 2.
    EXPECT_EQ(runQoridctl(login + QStringList{QStringLiteral("roll-call")}).exitCode, 2);
    EXPECT_EQ(
        runQoridctl(login + QStringList{QStringLiteral("roll-call"), QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), workbook}).exitCode, 2);
    // An unknown printer makes the command exit with 1 and name the printer on stderr.
    const CliRun missing =
        runQoridctl(login + QStringList{QStringLiteral("roll-call"), QStringLiteral("--printer"), QStringLiteral("No Such Printer")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No Such Printer")));
}

// --- the live muster ----------------------------------------------------------------

void clickCheckBox(QTableWidget *grid, int row, int column)
{
    // Asks the style where it draws the check indicator inside the cell, so the click lands on the
    // box itself and toggles it.
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualItemRect(grid->item(row, column));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// Every row must have an item in that column.
QStringList column(const QTableWidget *grid, int index)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->item(row, index)->text();
    return texts;
}

TEST_P(RollCallTest, TheMarshalMarksPeopleSafeAndTheMusterFollowsTheClockings)
{
    addPerson("0001", "Scanned");
    addPerson("0002", "Clicked");
    addPerson("0003", "Late");
    site->addCard(QStringLiteral("00004711"), QStringLiteral("0001"));
    const QDateTime now = QDateTime::currentDateTime();
    clock("0001", 12, 1, now.addSecs(-3600));
    clock("0002", 12, 1, now.addSecs(-3600));

    RollCallWindow window(context());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget *grid = window.rollCallGrid();
    // 0003 has not clocked yet, so only two people are listed and both are missing.
    ASSERT_EQ(column(grid, 0), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    EXPECT_TRUE(window.musterLabel()->text().startsWith(QStringLiteral("Missing: 2 of 2")));
    EXPECT_EQ(grid->horizontalHeaderItem(7)->text(), QStringLiteral("Last seen"));
    // "Last seen" looks at today's clockings only: in the first hour of the
    // day the clocking an hour ago was yesterday's.
    const QDateTime hourAgo = now.addSecs(-3600);
    // Column 7 holds the last-seen text.
    EXPECT_EQ(column(grid, 7).value(0),
              hourAgo.date() == now.date() ? QStringLiteral("Gate In ") + hourAgo.toString(QStringLiteral("HH:mm")) : QString());

    // A card reader types the card number and Return.
    QTest::keyClicks(window.scanEdit(), QStringLiteral("00004711"));
    // Return submits the typed card. Card 00004711 belongs to 0001, who is marked Safe, and the
    // edit is cleared for the next scan.
    QTest::keyClick(window.scanEdit(), Qt::Key_Return);
    EXPECT_EQ(window.muster().find(QStringLiteral("0001"))->state, MusterState::Safe);
    EXPECT_TRUE(window.scanEdit()->text().isEmpty());

    // Column 8 holds the safe check box, so ticking row 1 marks 0002 Safe and leaves nobody
    // missing.
    clickCheckBox(grid, 1, 8);
    EXPECT_EQ(window.muster().find(QStringLiteral("0002"))->state, MusterState::Safe);
    EXPECT_TRUE(window.musterLabel()->text().startsWith(QStringLiteral("Missing: 0 of 2")));

    // Someone comes in, someone safe clocks out: the next poll shows it.
    clock("0003", 12, 1, now.addSecs(-30));
    clock("0002", 12, 2, now.addSecs(-20));
    window.refresh();
    // After the refresh 0002 is still listed and still Safe, even though they clocked out. 0003 is
    // added as Missing.
    ASSERT_EQ(column(grid, 0), (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    EXPECT_EQ(window.muster().find(QStringLiteral("0002"))->state, MusterState::Safe);
    EXPECT_EQ(window.muster().find(QStringLiteral("0003"))->state, MusterState::Missing);
    EXPECT_TRUE(window.musterLabel()->text().startsWith(QStringLiteral("Missing: 1 of 3")));
    // The refresh timer is still running after a manual refresh.
    EXPECT_TRUE(window.refreshTimer()->isActive());

    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("missing.csv"));
    // Only the missing people are exported, so the file has the header and one line for 0003. Its
    // last-seen text is Gate In at the time of the 30-second-old clocking.
    ASSERT_TRUE(window.exportMissing(csv).ok());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Emp. Num.,Forenames,Surname,Division,Department,In,At,Last seen"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0003,Ann,Late,Sales,North,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",Gate In ") + now.addSecs(-30).toString(QStringLiteral("HH:mm")))) << lines[1].toStdString();

    // Exit saves the printer list and the settings.
    window.addPrinter(QStringLiteral("Gatehouse"));
    // The printer list compares names ignoring case, so "gatehouse" is refused with a message and
    // only one entry remains.
    window.addPrinter(QStringLiteral("gatehouse"));
    EXPECT_EQ(site->notifier().informed, QStringList{QStringLiteral("Printer already exists in list")});
    // Closing the dialog saves the printer list, and the Hours key of the Printer section, in
    // EmergencyAccess.ini.
    window.reject();
    EXPECT_EQ(readEmergencyPrinters(site->settings()), QStringList{QStringLiteral("Gatehouse")});
    EXPECT_TRUE(site->settings().globalFile(QStringLiteral("EmergencyAccess.ini")).valueExists(QStringLiteral("Printer"), QStringLiteral("Hours")));
    EXPECT_TRUE(site->notifier().errors.isEmpty()) << site->notifier().errors.join(QLatin1Char('\n')).toStdString();
}

// Runs every RollCallTest once for each available backend, and names each instance after its
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, RollCallTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
