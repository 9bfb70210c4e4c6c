// The Access import without its window: accimp.ini, the import list's
// filter, pictures inside OLE objects, and importing into master on every
// back end (Northwind's employees, refused values, generated staff numbers,
// Empty Table with its audit lines, cancelling, ten thousand rows).

#include "cardholders/accessimport.h"

#include "cardholders/olepicture.h"
#include "frame/auditlog.h"
#include "support/loggedinsite.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Fixture paths come from QORID_FIXTURES_DIR; when that variable is unset the path becomes "/"
// followed by the name.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

// The same query text is handed to AccessPictureReader, so the rows and their pictures are read
// through one query.
const QString kEmployees = QStringLiteral("select EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, Photo from Employees");

// Writing four SQL lines and then three must leave no key "3" in the SQL section, so shorter lists
// remove the old extra lines; a reopened settings object must read back exactly what was written.
TEST(AccessImportSettingsTest, KeepsTheSqlLinesAndTheTranslations)
{
    TestSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const AccessImportSettings settings(site.settings());
    const QStringList three{QStringLiteral("select LastName, FirstName"), QStringLiteral("  from [Employees]"), QStringLiteral("'Mr'")};
    ASSERT_TRUE(settings.setSqlLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}).ok());
    ASSERT_TRUE(settings.setSqlLines(three).ok());
    ASSERT_TRUE(settings.setFileName(QStringLiteral("/data/hr.mdb")).ok());
    const AccessImportSettings reopened(site.settings());
    // Indentation and quotes at both ends come back as they were typed.
    EXPECT_EQ(reopened.sqlLines(), three);
    EXPECT_FALSE(site.settings().globalFile(QStringLiteral("accimp.ini")).valueExists(QStringLiteral("SQL"), QStringLiteral("3")));
    EXPECT_EQ(reopened.fileName(), QStringLiteral("/data/hr.mdb"));

    ASSERT_TRUE(settings
                    .saveTranslations({{QStringLiteral("LastName"), true, QStringLiteral("Surname"), QStringLiteral("Surname")},
                                       {QStringLiteral("Order Details"), false, QStringLiteral("Department"), QStringLiteral("Department")}})
                    .ok());
    // The lookup uses a lowercase name, so translations are found whatever the case.
    const Translation surname = reopened.translationFor(QStringLiteral("lastname"));
    EXPECT_TRUE(surname.import);
    EXPECT_EQ(surname.fieldName, QStringLiteral("Surname"));
    // An unticked translation comes back with import false and no caption, yet its section is
    // still written with a Fieldname key.
    const Translation unticked = reopened.translationFor(QStringLiteral("Order Details"));
    EXPECT_FALSE(unticked.import);
    EXPECT_TRUE(unticked.caption.isEmpty());
    EXPECT_TRUE(site.settings().globalFile(QStringLiteral("accimp.ini")).valueExists(QStringLiteral("Order Details"), QStringLiteral("Fieldname")));
}

TEST(ImportListTest, TheFilterTicksEveryCaseOfTheValueAndUnticksNothing)
{
    // Row n gets the department and a date n days after 1 January 2020; only Finance (row 3)
    // starts ticked.
    const auto row = [](int n, const char *department, bool ticked = false) {
        return ImportRow{n, ticked, {QString::fromUtf8(department), QDateTime(QDate(2020, 1, n + 1), QTime(0, 0))}};
    };
    std::vector<ImportRow> rows{row(0, "Sales"), row(1, "SALES"), row(2, "sales team"), row(3, "Finance", true), row(4, ""), row(5, "SaLeS")};
    // distinctValues keeps each spelling in row order, treats spellings that differ only in case
    // as separate values, and leaves out the empty department.
    EXPECT_EQ(distinctValues(rows, 0),
              (QStringList{QStringLiteral("Sales"), QStringLiteral("SALES"), QStringLiteral("sales team"), QStringLiteral("Finance"),
                           QStringLiteral("SaLeS")}));
    // Dates come back as day/month/year text.
    EXPECT_EQ(distinctValues(rows, 1).front(), QStringLiteral("01/01/2020"));
    // Matching is on the whole value and ignores case: "sales team" and the empty row stay
    // unticked, and Finance keeps the tick it already had.
    tickMatching(rows, 0, QStringLiteral("sales"));
    std::vector<bool> ticks;
    for (const ImportRow &r : rows)
        ticks.push_back(r.ticked);
    EXPECT_EQ(ticks, (std::vector<bool>{true, true, false, true, false, true}));
}

QByteArray pictureBytes(const char *format)
{
    // Encodes a 24×16 dark-cyan picture in the given format, so each case can check that the
    // decoded size survives extraction.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An Access OLE object: Access's header, then an OLE 1.0 object of `className`
// whose native data is `native`.
QByteArray oleObject(const QByteArray &className, const QByteArray &native)
{
    // A 20-byte Access header: a fixed 16-bit value, then the header's own length as a 16-bit
    // value (20), the rest zero.
    QByteArray header(20, '\0');
    qToLittleEndian<quint16>(0x1c15, header.data());
    qToLittleEndian<quint16>(quint16(header.size()), header.data() + 2);
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<quint32>(value, bytes.data());
        return bytes;
    };
    // After the header come two 32-bit values, the class name's length counting its terminating
    // zero (7 for "PBrush"), the name with that zero, two zero words, the native data's length,
    // the data itself, and twelve trailing 0x01 bytes.
    return header + u32(0x0501) + u32(2) + u32(quint32(className.size() + 1)) + className + '\0' + u32(0) + u32(0) + u32(quint32(native.size()))
        + native + QByteArray(12, '\x01');
}

TEST(OlePictureTest, FindsThePictureInsideEachKindOfValue)
{
    const QByteArray png = pictureBytes("PNG");
    const QByteArray bmp = pictureBytes("BMP");
    const QByteArray dib = bmp.mid(14); // a bitmap without its file header
    const struct {
        const char *what;
        QByteArray value;
        const char *format;
    } cases[] = {
        {"a picture file in a binary column", png, "png"},
        {"Paint's bitmap", oleObject("PBrush", bmp), "bmp"},
        {"a bare device-independent bitmap", oleObject("DIB", dib), "bmp"},
        {"a JPEG inside a package", oleObject("Package", QByteArray("\x02\x00photo.jpg\0C:\\photo.jpg\0", 24) + pictureBytes("JPEG")), "jpeg"},
    };
    // Every case must report the stated format and decode back to 24×16.
    for (const auto &c : cases) {
        const auto picture = pictureFromAccessValue(c.value, QStringLiteral("row 1"));
        ASSERT_TRUE(picture.ok()) << c.what << ": " << picture.error().toStdString();
        EXPECT_EQ(picture->format, QByteArray(c.format)) << c.what;
        EXPECT_EQ(QImage::fromData(picture->data).size(), QSize(24, 16)) << c.what;
    }
    // A Word document holds no picture, so the call fails, and its message names the row label
    // that was passed in.
    const auto none = pictureFromAccessValue(oleObject("Word.Document", QByteArray(300, 'w')), QStringLiteral("row 7"));
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().contains(QStringLiteral("row 7")));
}

// Runs once per available back end on a logged-in site with no card-holders, so every count starts
// at zero.
class AccessImportTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    AccessImportTest() : LoggedInSite(GetParam(), SiteContent::Empty) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }
    // Card-holders live on the EmployeeID connection; the link table T_HRLNK is read through
    // GlobalIDHR.
    const Database &cardHolders() { return connection(ConnectionId::EmployeeID); }
    const Database &system() { return connection(ConnectionId::GlobalIDHR); }
    QVariant scalar(const Database &db, const QString &sql, const QVariantList &bindings = {}) { return db.scalar(SqlQuery(sql, bindings)).value(); }
    int masterCount() { return scalar(cardHolders(), QStringLiteral("select count(*) from master")).toInt(); }
    // Gives an empty list when the audit file cannot be read, so tests can compare the lines one
    // run adds.
    QStringList auditRecords() const
    {
        const auto file = readAuditFile(auditFilePath(site.settings()));
        return file ? file->records : QStringList();
    }
    // A trigger that makes deleting card-holder 5 fail, after the rows
    // before it have gone, within the same statement.
    void refuseDeletingStaffNumber5()
    {
        QStringList statements;
        // SQLite aborts the statement with raise(); Firebird needs a named exception created
        // before the trigger that raises it, so its two statements run in this order.
        if (GetParam() == TestBackend::Sqlite) {
            statements << QStringLiteral("create trigger keep_five before delete on master when old.StaffNo = '5' "
                                         "begin select raise(abort, 'card-holder 5 is held'); end");
        } else {
            statements << QStringLiteral("create exception held_card_holder 'card-holder 5 is held'")
                       << QStringLiteral("create trigger keep_five for master before delete as begin "
                                         "if (old.StaffNo = '5') then exception held_card_holder; end");
        }
        for (const QString &statement : statements) {
            const Status made = cardHolders().execute(SqlQuery(statement));
            ASSERT_TRUE(made.ok()) << made.error().toStdString();
        }
    }

    // Northwind's employees read as the form reads them, every row ticked.
    void readEmployees(std::vector<ImportColumn> &columns, std::vector<ImportRow> &rows)
    {
        AccessDatabase source;
        ASSERT_TRUE(source.open(fixture("nwind.mdb")).ok());
        ASSERT_TRUE(source.execute(kEmployees).ok());
        // The Photo translation also points at Surname, yet importColumns leaves it out: seven
        // translations give six columns.
        const std::vector<Translation> translations{
            {QStringLiteral("EmployeeID"), true, QStringLiteral("Employee Number"), QStringLiteral("StaffNo")},
            {QStringLiteral("LastName"), true, QStringLiteral("Surname"), QStringLiteral("Surname")},
            {QStringLiteral("FirstName"), true, QStringLiteral("Forenames"), QStringLiteral("Forenames")},
            {QStringLiteral("Title"), true, QStringLiteral("Job Title"), QStringLiteral("JobTitle")},
            {QStringLiteral("BirthDate"), true, QStringLiteral("Date of Birth"), QStringLiteral("DOB")},
            {QStringLiteral("HireDate"), true, QStringLiteral("Date Joined"), QStringLiteral("DateofJoin")},
            {QStringLiteral("Photo"), true, QStringLiteral("Surname"), QStringLiteral("Surname")}, // pictures never feed a field
        };
        columns = importColumns(translations, source.columns());
        ASSERT_EQ(columns.size(), 6u);
        rows = readImportRows(source, columns);
        // Every row is ticked, since only ticked rows are imported.
        for (ImportRow &row : rows)
            row.ticked = true;
    }

    ImportOutcome importEmployees(bool withPhotographs)
    {
        std::vector<ImportColumn> columns;
        std::vector<ImportRow> rows;
        readEmployees(columns, rows);
        // The reader gets the file, the query, the import columns and the name of the picture
        // column.
        AccessPictureReader reader(fixture("nwind.mdb"), kEmployees, columns, QStringLiteral("Photo"));
        ImportOptions options;
        // Without photographs options.pictures stays unset; the lambda holds the local reader by
        // reference, which lives until run returns.
        if (withPhotographs)
            options.pictures = [&reader](const ImportRow &row) { return reader.pictureOf(row); };
        const auto outcome = CardHolderImport(*context).run(columns, rows, options);
        EXPECT_TRUE(outcome.ok()) << outcome.error().toStdString();
        // A failed run has already been reported; an empty outcome makes the caller's count checks
        // fail instead of reading an error value.
        return outcome.ok() ? *outcome : ImportOutcome{};
    }

    // Three columns, each with its position in a row's values, 0 to 2: StaffNo, Surname and DOB.
    static std::vector<ImportColumn> staffSurnameBirth()
    {
        return {{QStringLiteral("ID"), QStringLiteral("Employee Number"), QStringLiteral("StaffNo"), 0},
                {QStringLiteral("Name"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1},
                {QStringLiteral("Born"), QStringLiteral("Date of Birth"), QStringLiteral("DOB"), 2}};
    }
};

TEST_P(AccessImportTest, NorthwindsEmployeesBecomeCardHoldersAndASecondImportUpdatesThem)
{
    // The first run inserts all nine employees, each with a photograph stored stretched, and
    // writes an "RI," audit line and a link row for each.
    const ImportOutcome first = importEmployees(true);
    EXPECT_EQ(first.inserted, 9);
    EXPECT_EQ(first.updated, 0);
    EXPECT_TRUE(first.skipped.empty());
    EXPECT_EQ(first.photographs, 9);
    EXPECT_TRUE(first.notes.isEmpty()) << first.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(masterCount(), 9);
    auto nancy = cardHolders().query(SqlQuery(QStringLiteral("select * from master where StaffNo = '1'"))).value();
    ASSERT_TRUE(nancy.next());
    // PostName is the forename and the surname joined by a space.
    EXPECT_EQ(nancy.value(QStringLiteral("PostName")).toString(), QStringLiteral("Nancy Davolio"));
    EXPECT_EQ(nancy.value(QStringLiteral("JobTitle")).toString(), QStringLiteral("Sales Representative"));
    EXPECT_EQ(nancy.value(QStringLiteral("DOB")).toDateTime().date(), QDate(1948, 12, 8));
    EXPECT_EQ(nancy.value(QStringLiteral("absClass")).toString(), QStringLiteral("Current"));
    EXPECT_EQ(scalar(system(), QStringLiteral("select ASURNAME from T_HRLNK where STAFFNO = '9'")).toString(), QStringLiteral("Dodsworth"));
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select count(*) from images where upper(Stretch) = 'TRUE'")).toInt(), 9);
    const QByteArray photo = scalar(cardHolders(), QStringLiteral("select GImage from images where StaffNo = '2'")).toByteArray();
    EXPECT_FALSE(QImage::fromData(photo).isNull());
    const auto audit = readAuditFile(auditFilePath(site.settings())).value().records;
    EXPECT_EQ(audit.filter(QStringLiteral("frmAccImp,tblMaster")).size(), 9);
    EXPECT_TRUE(audit.filter(QStringLiteral("frmAccImp,tblMaster")).front().startsWith(QStringLiteral("RI,")));

    // Staff numbers are kept; the same pictures are not stored twice.
    ASSERT_TRUE(cardHolders().execute(SqlQuery(QStringLiteral("update master set JobTitle = 'Changed' where StaffNo = '1'"))).ok());
    // The second run keeps the staff numbers, overwrites the changed job title from the source and
    // adds no picture: images still holds nine rows.
    const ImportOutcome second = importEmployees(true);
    EXPECT_EQ(second.inserted, 0);
    EXPECT_EQ(second.updated, 9);
    EXPECT_EQ(second.photographs, 0);
    EXPECT_EQ(masterCount(), 9);
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select JobTitle from master where StaffNo = '1'")).toString(),
              QStringLiteral("Sales Representative"));
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select count(*) from images")).toInt(), 9);
    EXPECT_EQ(scalar(system(), QStringLiteral("select count(*) from T_HRLNK")).toInt(), 9);
}

TEST_P(AccessImportTest, RowsWithValuesTheirFieldsRefuseAreSkippedAndListed)
{
    // Generation is turned off, so a row without a staff number is refused instead of being given
    // one.
    ASSERT_TRUE(
        site.settings().globalFile(QStringLiteral("global.ini")).writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), false).ok());
    const QDateTime born(QDate(1980, 5, 17), QTime(0, 0));
    // In order: a valid row, a 60-character surname, an impossible date, no staff number, an
    // unticked row, a quoted surname with a date as text, and a 21-digit staff number.
    std::vector<ImportRow> rows{
        {0, true, {QStringLiteral("A1"), QStringLiteral("Able"), born}},
        {1, true, {QStringLiteral("A2"), QString(60, QLatin1Char('x')), born}},
        {2, true, {QStringLiteral("A3"), QStringLiteral("Cole"), QStringLiteral("1900-01-00 00:00:00")}},
        {3, true, {QVariant(), QStringLiteral("Nobody"), born}},
        {4, false, {QStringLiteral("A5"), QStringLiteral("Unticked"), born}},
        {5, true, {QStringLiteral("A6"), QStringLiteral("O'Hara \"Jr\""), QStringLiteral("17/05/1980")}},
        {6, true, {QString(21, QLatin1Char('9')), QStringLiteral("Long Number"), born}},
    };
    const auto outcome = CardHolderImport(*context).run(staffSurnameBirth(), rows, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error().toStdString();
    EXPECT_EQ(outcome->inserted, 2);
    // Skips are reported by 1-based row: the long surname is row 2, the bad date row 3, the
    // missing number row 4 and the 21-digit number row 7; the unticked row 5 is not listed.
    ASSERT_EQ(outcome->skipped.size(), 4u);
    EXPECT_EQ(outcome->skipped[0].row, 2);
    EXPECT_TRUE(outcome->skipped[0].reason.contains(QStringLiteral("longer than the 50 characters of Surname")))
        << outcome->skipped[0].reason.toStdString();
    EXPECT_EQ(outcome->skipped[1].row, 3);
    EXPECT_TRUE(outcome->skipped[1].reason.contains(QStringLiteral("\"1900-01-00 00:00:00\" is not a date")));
    EXPECT_EQ(outcome->skipped[2].row, 4);
    EXPECT_TRUE(outcome->skipped[2].reason.contains(QStringLiteral("GenerateStaffNo")));
    EXPECT_EQ(outcome->skipped[3].row, 7);
    EXPECT_EQ(masterCount(), 2);
    // The text date "17/05/1980" is read as day/month/year.
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select DOB from master where StaffNo = 'A6'")).toDateTime().date(), QDate(1980, 5, 17));
    // With no forename column, PostName is a space before the surname, with its quotes kept.
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select PostName from master where StaffNo = 'A6'")).toString(), QStringLiteral(" O'Hara \"Jr\""));
    EXPECT_EQ(scalar(system(), QStringLiteral("select count(*) from T_HRLNK")).toInt(), 2);
}

TEST_P(AccessImportTest, RowsWithoutAStaffNumberGetGeneratedOnesAndRepeatedNumbersUpdate)
{
    const IniFile global = site.settings().globalFile(QStringLiteral("global.ini"));
    ASSERT_TRUE(global.writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true).ok());
    // With padding 5, a generated staff number must have five characters.
    ASSERT_TRUE(global.writeInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), 5).ok());
    const QDateTime born(QDate(1990, 1, 1), QTime(0, 0));
    // Rows 1 and 2 share B1, so the second updates the first; a staff number of one space counts
    // as missing and gets a generated one.
    std::vector<ImportRow> rows{
        {0, true, {QVariant(), QStringLiteral("First"), born}},
        {1, true, {QStringLiteral("B1"), QStringLiteral("Before"), born}},
        {2, true, {QStringLiteral("B1"), QStringLiteral("After"), born}},
        {3, true, {QStringLiteral(" "), QStringLiteral("Second"), born}},
    };
    const auto outcome = CardHolderImport(*context).run(staffSurnameBirth(), rows, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error().toStdString();
    // Three inserts (First, B1 and Second) and one update (the repeated B1).
    EXPECT_EQ(outcome->inserted, 3);
    EXPECT_EQ(outcome->updated, 1);
    EXPECT_EQ(scalar(cardHolders(), QStringLiteral("select Surname from master where StaffNo = 'B1'")).toString(), QStringLiteral("After"));
    const QString first = scalar(cardHolders(), QStringLiteral("select StaffNo from master where Surname = 'First'")).toString();
    const QString second = scalar(cardHolders(), QStringLiteral("select StaffNo from master where Surname = 'Second'")).toString();
    EXPECT_EQ(first.size(), 5);
    EXPECT_NE(first, second);
    // With no forename column, the link row's AFORENAMES is empty.
    EXPECT_EQ(scalar(system(), QStringLiteral("select AFORENAMES from T_HRLNK where STAFFNO = ?"), {second}).toString(), QString());
}

// A column mapped to a field master lacks fails the whole run before Empty Table removes anything:
// the error names the column "Name" and the KEEP row stays.
TEST_P(AccessImportTest, AColumnMappedToNoFieldChangesNothingEvenWithEmptyTable)
{
    std::vector<ImportColumn> columns = staffSurnameBirth();
    columns[1].fieldName = QStringLiteral("NoSuchField");
    const std::vector<ImportRow> rows{{0, true, {QStringLiteral("C1"), QStringLiteral("Cole"), QVariant()}}};
    ASSERT_TRUE(cardHolders().execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname) values ('KEEP', 'Kept')"))).ok());
    ImportOptions options;
    options.emptyTable = true;
    const auto outcome = CardHolderImport(*context).run(columns, rows, options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error().contains(QStringLiteral("Name"))) << outcome.error().toStdString();
    EXPECT_EQ(masterCount(), 1);
}

TEST_P(AccessImportTest, EmptyTableRemovesEveryCardHolderWithOneAuditedLineEach)
{
    std::vector<ImportColumn> columns;
    std::vector<ImportRow> rows;
    readEmployees(columns, rows);
    // Nine card-holders are imported first; then every row is unticked, so the second run only
    // empties the table.
    ASSERT_EQ(CardHolderImport(*context).run(columns, rows, {}).value().inserted, 9);
    const QStringList before = auditRecords();
    for (ImportRow &row : rows)
        row.ticked = false;
    ImportOptions options;
    options.emptyTable = true;
    const auto outcome = CardHolderImport(*context).run(columns, rows, options);
    ASSERT_TRUE(outcome.ok()) << outcome.error().toStdString();
    EXPECT_EQ(outcome->emptied, 9);
    EXPECT_EQ(outcome->inserted + outcome->updated, 0);
    EXPECT_TRUE(outcome->notes.isEmpty()) << outcome->notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(masterCount(), 0);
    EXPECT_EQ(scalar(system(), QStringLiteral("select count(*) from T_HRLNK")).toInt(), 0);

    // One RD line per card-holder removed, with the values it had.
    const QStringList added = auditRecords().mid(before.size());
    ASSERT_EQ(added.size(), 9);
    QStringList removed;
    // Each audit line is comma-separated: field 0 the action RD, field 3 the user, fields 5 and 6
    // the form and table, 7 the key column and 8 the staff number removed.
    for (const QString &line : added) {
        const QStringList fields = line.split(QLatin1Char(','));
        ASSERT_GE(fields.size(), 9) << line.toStdString();
        EXPECT_EQ(fields[0], QStringLiteral("RD"));
        EXPECT_EQ(fields[3], kTestAdmin);
        EXPECT_EQ(fields[5] + QLatin1Char(',') + fields[6], QStringLiteral("frmAccImp,tblMaster"));
        EXPECT_EQ(fields[7].toUpper(), QStringLiteral("STAFFNO"));
        removed << fields[8];
    }
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The removed values are written into the lines, so Davolio's surname appears in exactly one
    // of them.
    EXPECT_TRUE(added.filter(QStringLiteral("Davolio")).size() == 1);
}

// The trigger makes the delete fail partway, so the whole emptying must roll back: master and
// T_HRLNK keep nine rows, and no audit line is written or left queued.
TEST_P(AccessImportTest, ARemovalFailingHalfWayLeavesMasterTheLinksAndTheAuditFileUnchanged)
{
    std::vector<ImportColumn> columns;
    std::vector<ImportRow> rows;
    readEmployees(columns, rows);
    ASSERT_EQ(CardHolderImport(*context).run(columns, rows, {}).value().inserted, 9);
    refuseDeletingStaffNumber5();
    const QStringList before = auditRecords();
    ImportOptions options;
    options.emptyTable = true;
    const auto outcome = CardHolderImport(*context).run(columns, rows, options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error().contains(QStringLiteral("could not be removed"))) << outcome.error().toStdString();
    EXPECT_EQ(masterCount(), 9);
    EXPECT_EQ(scalar(system(), QStringLiteral("select count(*) from T_HRLNK")).toInt(), 9);
    EXPECT_EQ(auditRecords(), before);
    EXPECT_TRUE(context->auditLog().pendingLines().isEmpty());
}

TEST_P(AccessImportTest, CancellingKeepsTheRowsImportedSoFar)
{
    std::vector<ImportRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i, true, {QStringLiteral("D%1").arg(i), QStringLiteral("Person %1").arg(i), QVariant()}});
    int calls = 0;
    // Each call reports progress; the 150th call is the first where done reaches 150, and it
    // returns false, so exactly 150 calls are made and 150 rows are kept.
    const auto outcome = CardHolderImport(*context).run(staffSurnameBirth(), rows, {}, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 300);
        return done < 150;
    });
    ASSERT_TRUE(outcome.ok()) << outcome.error().toStdString();
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_EQ(calls, 150);
    EXPECT_EQ(outcome->inserted, 150);
    EXPECT_EQ(masterCount(), 150);
}

// One instance per back end that is available, each named after its back end.
INSTANTIATE_TEST_SUITE_P(Backends, AccessImportTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

TEST(AccessImportVolume, TenThousandRowsAreImported)
{
    // Uses LoggedInSite's default back end and content; staff numbers 100000 to 109999 keep every
    // row distinct.
    LoggedInSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const std::vector<ImportColumn> columns{{QStringLiteral("ID"), QStringLiteral("Employee Number"), QStringLiteral("StaffNo"), 0},
                                            {QStringLiteral("Name"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1}};
    std::vector<ImportRow> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({i, true, {QString::number(100000 + i), QStringLiteral("Surname %1").arg(i)}});
    const auto outcome = CardHolderImport(*site.context).run(columns, rows, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error().toStdString();
    EXPECT_EQ(outcome->inserted, 10000);
    EXPECT_EQ(site.connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select count(*) from master"))).value().toInt(), 10000);
}

} // namespace
