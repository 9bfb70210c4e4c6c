// The spreadsheet export: where grid cells land, that they arrive as text,
// that an existing workbook keeps its other cells and sheets, the question
// before values are overwritten, the sheet chosen, and what is refused
// without touching the file.

#include "frame/spreadsheetexport.h"
#include "platform/xlsxworkbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace qorid;

namespace {

// Builds a grid from rows of plain text in the order given, with every cell not bold; a test that
// needs a bold cell sets it afterwards on grid.rows, as the existing-workbook test does for row 1,
// column 1.
ExportGrid gridOf(std::vector<std::vector<QString>> rows)
{
    ExportGrid grid;
    for (const auto &row : rows) {
        std::vector<ExportCell> cells;
        for (const QString &text : row)
            cells.push_back({text, false});
        grid.rows.push_back(cells);
    }
    return grid;
}

// Row 0 is the header row.
ExportGrid sampleGrid()
{
    // Three rows of two columns. With the header off only the last two rows are written, so a
    // start at C5 fills C5:D6. The leading zero of "0042" is what the text checks below look for.
    return gridOf({{QStringLiteral("Emp. Num."), QStringLiteral("Surname")},
                   {QStringLiteral("0042"), QStringLiteral("Smith")},
                   {QStringLiteral("0043"), QStringLiteral("Jones")}});
}

// Searches only the active sheet, comparing each stored place by its A1-style name from
// spreadsheetCellName. Place is a zero-based (row, column) pair: C5 is (4, 2), as sheet.cell(4, 2)
// in the other tests shows. Returns null when the cell was never written, so a test can assert
// that nothing landed there.
const WorkbookCell *cellAt(const Workbook &book, const char *name)
{
    const QString cell = QString::fromLatin1(name);
    const WorkbookSheet &sheet = book.sheets[std::size_t(book.activeSheet)];
    for (const auto &[place, value] : sheet.cells) {
        if (spreadsheetCellName(place.first, place.second) == cell)
            return &value;
    }
    return nullptr;
}

// A workbook made by another writer: text, a number, a formula, a bold cell,
// a column width and a second sheet.
void writeForeignWorkbook(const QString &path)
{
    // Writes through libxlsxwriter rather than the code under test. Rows and columns here are
    // zero-based: A1 is bold, B2 holds 3.5, C5 holds "old" (which the export replaces), D6 sits
    // under an empty grid cell, D7 holds a formula with cached result 7, and column A is 30 wide.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(book, "Staff");
    lxw_worksheet *second = workbook_add_worksheet(book, "Other");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_string(first, 0, 0, "Keep me", bold);
    worksheet_write_number(first, 1, 1, 3.5, nullptr);
    worksheet_write_string(first, 4, 2, "old", nullptr);
    worksheet_write_string(first, 5, 3, "stays under an empty cell", nullptr);
    worksheet_write_formula_num(first, 6, 3, "=B2*2", nullptr, 7);
    worksheet_set_column(first, 0, 0, 30, nullptr);
    worksheet_write_string(second, 0, 0, "x", nullptr);
    // workbook_close is what writes the file. ASSERT_EQ inside a void helper returns only from
    // this helper, not from the calling test.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Each test gets a fresh QTemporaryDir, which is removed when the fixture is destroyed, so file
// names can repeat between tests.
class SpreadsheetExportTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A copy of the workbook LibreOffice wrote (sheets "Budget", active, and
    // "Notes"; Budget holds A1:E4 and A6).
    QString budgetCopy() const
    {
        const QString copy = path("budget.xlsx");
        // The result of the copy is not checked here; a missing fixture only shows up later as a
        // failed read.
        QFile::copy(qEnvironmentVariable("QORID_FIXTURES_DIR") + QStringLiteral("/../xlsx/budget.xlsx"), copy);
        // Gives the owner read and write access so the export is able to rewrite the copy.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return copy;
    }
    // SHA-256 of the whole file, or an empty array if it cannot be opened. Comparing a checksum
    // taken before with one taken after shows that a refused or declined export left every byte as
    // it was.
    static QByteArray checksum(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST(SpreadsheetColumns, ListRunsFromAToZzWithEntryIAsSheetColumnIPlusOne)
{
    const QStringList names = exportColumnNames();
    // 702 = 26 one-letter names + 26 × 26 two-letter names.
    ASSERT_EQ(names.size(), 702);
    // Worked indexes: 26 is the first two-letter name, AA; 51 = 26 + 25 is AZ; 52 starts the B
    // run; 701 = 26 + 676 − 1 is the last name, ZZ.
    const std::vector<std::pair<int, const char *>> cases{{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}};
    for (const auto &[index, letters] : cases) {
        EXPECT_EQ(names.at(index), QString::fromLatin1(letters)) << index;
        EXPECT_EQ(spreadsheetColumnLetters(index), QString::fromLatin1(letters)) << index;
    }
}

TEST_F(SpreadsheetExportTest, CellZeroFortyTwoArrivesAsTextInC5AndTheCellBelowInC6)
{
    const QString file = path("report.xlsx");
    // The options are file, show header, start row (1-based), start column (0-based) and sheet
    // name. With the header off, grid row 1 goes to row 5, and column index 2 is C, so the first
    // value lands in C5.
    ASSERT_TRUE(exportGridToWorkbook(sampleGrid(), {file, false, 5, 2, QString()}).ok());
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book) << qPrintable(book.error());
    const WorkbookCell *c5 = cellAt(*book, "C5");
    ASSERT_NE(c5, nullptr);
    EXPECT_EQ(c5->kind, WorkbookCell::Kind::Text);
    EXPECT_EQ(c5->text, QStringLiteral("0042"));
    // "@" is the text number format, which keeps the value "0042" as text rather than the number
    // 42.
    EXPECT_EQ(c5->numberFormat, QStringLiteral("@"));
    ASSERT_NE(cellAt(*book, "C6"), nullptr);
    EXPECT_EQ(cellAt(*book, "C6")->text, QStringLiteral("0043"));
    EXPECT_EQ(cellAt(*book, "D5")->text, QStringLiteral("Smith"));
}

TEST_F(SpreadsheetExportTest, ShowHeaderPutsTheCaptionsAtTheStartCell)
{
    const QString file = path("header.xlsx");
    // With the header shown, grid row 0 takes the start cell and every data row moves down by one.
    ASSERT_TRUE(exportGridToWorkbook(sampleGrid(), {file, true, 5, 2, QString()}).ok());
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(cellAt(*book, "C5")->text, QStringLiteral("Emp. Num."));
    EXPECT_EQ(cellAt(*book, "C6")->text, QStringLiteral("0042"));
}

TEST_F(SpreadsheetExportTest, ColumnAaIsSheetColumnTwentySeven)
{
    const QString file = path("aa.xlsx");
    ASSERT_TRUE(exportGridToWorkbook(sampleGrid(), {file, false, 1, 26, QString()}).ok());
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book);
    // cell(0, 26) is row 1, column index 26, that is AA1. Start column 26 therefore means sheet
    // column 27.
    ASSERT_NE(book->sheets[0].cell(0, 26), nullptr);
    EXPECT_EQ(book->sheets[0].cell(0, 26)->text, QStringLiteral("0042"));
}

TEST_F(SpreadsheetExportTest, HiddenColumnShiftsLaterColumnsLeftInEveryRow)
{
    ExportGrid grid = gridOf({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                              {QStringLiteral("1"), QStringLiteral("hidden"), QStringLiteral("3")},
                              {QStringLiteral("4"), QStringLiteral("hidden"), QStringLiteral("6")}});
    // Grid column 1 is skipped, so column 2 ("c", "3", "6") is written into B. With the header
    // off, grid rows 1 and 2 become sheet rows 1 and 2.
    grid.hiddenColumns.insert(1);
    const QString file = path("hidden.xlsx");
    ASSERT_TRUE(exportGridToWorkbook(grid, {file, false, 1, 0, QString()}).ok());
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(cellAt(*book, "B1")->text, QStringLiteral("3"));
    EXPECT_EQ(cellAt(*book, "B2")->text, QStringLiteral("6"));
    // No C1 shows that skipping the hidden column left nothing in the third sheet column.
    EXPECT_EQ(cellAt(*book, "C1"), nullptr);
}

TEST_F(SpreadsheetExportTest, ExistingWorkbookKeepsItsOtherCellsSheetsAndFormats)
{
    const QString file = path("existing.xlsx");
    writeForeignWorkbook(file);
    // C5 gets "0042"; D6's grid cell is empty, so D6 keeps its value.
    ExportGrid grid =
        gridOf({{QStringLiteral("h1"), QStringLiteral("h2")}, {QStringLiteral("0042"), QStringLiteral("x")}, {QStringLiteral("0043"), QString()}});
    // This is the grid cell that becomes D5, so D5's bold flag is checked at staff.cell(4, 3).
    grid.rows[1][1].bold = true;
    ASSERT_TRUE(exportGridToWorkbook(grid, {file, false, 5, 2, QString()}).ok());
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book) << qPrintable(book.error());
    ASSERT_EQ(book->sheets.size(), 2u);
    EXPECT_EQ(book->sheets[1].name, QStringLiteral("Other"));
    EXPECT_EQ(book->sheets[1].cell(0, 0)->text, QStringLiteral("x"));
    const WorkbookSheet &staff = book->sheets[0];
    EXPECT_EQ(staff.name, QStringLiteral("Staff"));
    EXPECT_EQ(staff.cell(0, 0)->text, QStringLiteral("Keep me"));
    EXPECT_TRUE(staff.cell(0, 0)->bold);
    EXPECT_EQ(staff.cell(1, 1)->kind, WorkbookCell::Kind::Number);
    EXPECT_DOUBLE_EQ(staff.cell(1, 1)->number, 3.5);
    EXPECT_EQ(staff.cell(6, 3)->kind, WorkbookCell::Kind::Formula);
    // The formula is read back without its leading "=".
    EXPECT_EQ(staff.cell(6, 3)->text, QStringLiteral("B2*2"));
    EXPECT_EQ(staff.cell(5, 3)->text, QStringLiteral("stays under an empty cell"));
    EXPECT_EQ(staff.cell(4, 2)->text, QStringLiteral("0042"));
    EXPECT_TRUE(staff.cell(4, 3)->bold);
    // The width is compared within 1 of the 30 set in writeForeignWorkbook.
    EXPECT_NEAR(staff.columnWidths.at(0), 30, 1);
}

TEST_F(SpreadsheetExportTest, RefusalsLeaveTheFileAsItWas)
{
    const QString text = path("notes.xlsx");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
    }
    // A file that ends in .xlsx but holds plain text is refused, and its bytes are checked
    // unchanged just below.
    const auto notWorkbook = exportGridToWorkbook(sampleGrid(), {text, false, 1, 0, QString()});
    EXPECT_FALSE(notWorkbook.ok());
    EXPECT_TRUE(notWorkbook.error().contains(QStringLiteral("is not an .xlsx workbook")));
    QFile check(text);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a workbook"));

    const QString open = path("open.xlsx");
    writeForeignWorkbook(open);
    // An empty file named .~lock.<name># beside the workbook is enough for the export to refuse it
    // as open elsewhere.
    QFile lock(path(".~lock.open.xlsx#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    const auto locked = exportGridToWorkbook(sampleGrid(), {open, false, 1, 0, QString()});
    EXPECT_FALSE(locked.ok());
    EXPECT_TRUE(locked.error().contains(QStringLiteral("open in another program")));

    // The .xls file does not exist; it is refused by its name alone and is not created.
    const auto oldFormat = exportGridToWorkbook(sampleGrid(), {path("old.xls"), false, 1, 0, QString()});
    EXPECT_FALSE(oldFormat.ok());
    EXPECT_TRUE(oldFormat.error().contains(QDir::toNativeSeparators(path("old.xls")) + QStringLiteral(" is in the old binary Excel format (.xls)")));
    EXPECT_FALSE(QFile::exists(path("old.xls")));

    // The start cell and the grid stay within XFD1048576.
    for (const ExportOptions &beyond :
         {ExportOptions{path("edge.xlsx"), false, 1, 16384, QString()}, ExportOptions{path("edge.xlsx"), false, 1048576, 0, QString()}}) {
        const auto refused = exportGridToWorkbook(sampleGrid(), beyond);
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().contains(QStringLiteral("XFD1048576"))) << refused.error().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("edge.xlsx")));
    // One data row at row 1048576, column index 16383 fills exactly XFD1048576, the last cell, and
    // is accepted.
    EXPECT_TRUE(exportGridToWorkbook(gridOf({{QStringLiteral("h")}, {QStringLiteral("x")}}), {path("edge.xlsx"), false, 1048576, 16383, QString()}));
}

TEST_F(SpreadsheetExportTest, ValuesInTheWayAreOverwrittenOnlyAfterYes)
{
    const QString file = budgetCopy();
    const QByteArray before = checksum(file);
    // From D3 with the header: D3, E3, D4 and E4 hold values, D5 and E5 do not.
    std::vector<std::pair<int, QString>> asked;
    // The third argument is asked with the number of cells that hold values and the sheet name.
    // Returning false declines the export.
    const auto no = exportGridToWorkbook(sampleGrid(), {file, true, 3, 3, QString()}, [&](int count, const QString &sheet) {
        asked.emplace_back(count, sheet);
        return false;
    });
    // Declining is not an error: the result is ok, with written false, and the file's checksum is
    // unchanged.
    ASSERT_TRUE(no) << qPrintable(no.error());
    EXPECT_FALSE(no->written);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(overwriteQuestionText(asked[0].first, asked[0].second), QStringLiteral("4 cells of sheet Budget already hold values. Overwrite them?"));
    EXPECT_EQ(checksum(file), before);

    // With the header shown, three grid rows by two columns from D3 cover D3:E5.
    const auto yes = exportGridToWorkbook(sampleGrid(), {file, true, 3, 3, QString()}, [](int, const QString &) { return true; });
    ASSERT_TRUE(yes) << qPrintable(yes.error());
    EXPECT_TRUE(yes->written);
    EXPECT_EQ(yes->message(file), QStringLiteral("Wrote 3 rows to sheet Budget, D3:E5 of %1.").arg(QDir::toNativeSeparators(file)));
    EXPECT_EQ(yes->reference(), QStringLiteral("Budget!D3:E5"));
    const auto budget = readWorkbookSheet(file, QStringLiteral("Budget"));
    ASSERT_TRUE(budget);
    EXPECT_EQ(budget->cell(2, 3)->text, QStringLiteral("Emp. Num."));
    EXPECT_EQ(budget->cell(3, 4)->text, QStringLiteral("Smith"));
    // cell(1, 3) is D2, which is outside D3:E5 and keeps its 260.
    EXPECT_DOUBLE_EQ(budget->cell(1, 3)->number, 260);

    // Cells that are all empty need no question.
    asked.clear();
    // A20:B22 of Budget holds no values, so the callback is never reached and the export goes
    // ahead.
    ASSERT_TRUE(exportGridToWorkbook(sampleGrid(), {file, true, 20, 0, QString()}, [&](int count, const QString &sheet) {
        asked.emplace_back(count, sheet);
        return false;
    }));
    EXPECT_TRUE(asked.empty());
}

TEST_F(SpreadsheetExportTest, TheChosenSheetIsWrittenAndAMissingOneRefused)
{
    const QString file = budgetCopy();
    // Without the header, two data rows from A2 cover A2:B3 of the sheet named in the options.
    const auto notes = exportGridToWorkbook(sampleGrid(), {file, false, 2, 0, QStringLiteral("Notes")});
    ASSERT_TRUE(notes) << qPrintable(notes.error());
    EXPECT_EQ(notes->reference(), QStringLiteral("Notes!A2:B3"));
    EXPECT_EQ(readWorkbookSheet(file, QStringLiteral("Notes"))->cell(1, 0)->text, QStringLiteral("0042"));
    // Budget's A2 keeps "Badges", so only the chosen sheet was written.
    EXPECT_EQ(readWorkbookSheet(file, QStringLiteral("Budget"))->cell(1, 0)->text, QStringLiteral("Badges"));

    const QByteArray before = checksum(file);
    // A sheet name that the workbook lacks is refused before anything is written; the checksum
    // below shows this.
    const auto missing = exportGridToWorkbook(sampleGrid(), {file, false, 2, 0, QStringLiteral("Summary")});
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("has no sheet \"Summary\""))) << missing.error().toStdString();
    EXPECT_EQ(checksum(file), before);

    // A new workbook gets the sheet named, or Sheet1.
    const auto fresh = exportGridToWorkbook(sampleGrid(), {path("new.xlsx"), false, 1, 0, QStringLiteral("Staff List")});
    ASSERT_TRUE(fresh);
    // The sheet name holds a space, so it is quoted in the reference.
    EXPECT_EQ(fresh->reference(), QStringLiteral("'Staff List'!A1:B2"));
    EXPECT_EQ(readWorkbookOutline(path("new.xlsx"))->sheets, QStringList{QStringLiteral("Staff List")});
}

TEST(SpreadsheetColumns, TypedColumnIsCheckedFromAToZz)
{
    // Input is read case-insensitively with surrounding spaces ignored, and gives a zero-based
    // index: "aa" is 26 and " ZZ " is 701.
    for (const auto &[typed, index] : {std::pair{"A", 0}, std::pair{"z", 25}, std::pair{"aa", 26}, std::pair{" ZZ ", 701}})
        EXPECT_EQ(exportColumnIndex(QString::fromLatin1(typed)), std::optional<int>(index)) << typed;
    // Empty text, three letters, digits, a letter with a digit, and a non-ASCII letter all give
    // nullopt.
    for (const char *bad : {"", "AAA", "1", "A1", "Ä"})
        EXPECT_EQ(exportColumnIndex(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST_F(SpreadsheetExportTest, SettingsRowBelowOneReadsAsOne)
{
    const IniFile ini(path("GlobalPrint.ini"));
    // A stored row of 0 is below the first sheet row.
    ASSERT_TRUE(ini.writeString(QStringLiteral("grdemp"), QStringLiteral("row"), QStringLiteral("0")).ok());
    const ExportSettingsPlace place{ini, QStringLiteral("grdemp"), QString()};
    ExportOptions options = readExportSettings(place);
    EXPECT_EQ(options.startRow, 1);
    // Keys that were never written read as column A with the header off.
    EXPECT_EQ(options.startColumn, 0);
    EXPECT_FALSE(options.showHeader);
    options.fileName = path("x.xlsx");
    ASSERT_TRUE(writeExportSettings(place, options).ok());
    // Writing the settings back stores the corrected row 1 rather than the 0 that was read.
    EXPECT_EQ(ini.readInteger(QStringLiteral("grdemp"), QStringLiteral("row"), 0), 1);
}

TEST(SpreadsheetGrid, ModelGivesHeaderRowThenDataWithBoldFromTheFontRole)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("0042")));
    auto *bold = new QStandardItem(QStringLiteral("b"));
    QFont font;
    font.setBold(true);
    bold->setFont(font);
    model.setItem(0, 1, bold);
    // The header labels become grid row 0, and each model row follows, so one model row gives two
    // grid rows. Bold comes from each item's font.
    const ExportGrid grid = exportGridFromModel(model);
    ASSERT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(grid.rows[0][1].text, QStringLiteral("B"));
    EXPECT_EQ(grid.rows[1][0].text, QStringLiteral("0042"));
    EXPECT_TRUE(grid.rows[1][1].bold);
    EXPECT_FALSE(grid.rows[1][0].bold);
}
