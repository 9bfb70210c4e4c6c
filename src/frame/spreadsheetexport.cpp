/*
 * Turns a grid of text cells into sheet cells and writes them to an .xlsx file.
 * exportGridToWorkbook runs checkFileName first, then placeGrid, which maps each kept grid cell to
 * a zero-based sheet row and column. Only after both have passed does it call writeNewWorkbook
 * when the file does not exist, or writeIntoWorkbook when it does, so a refused name or a grid
 * that does not fit never touches the file. rangeOf gives the bounding box that ExportOutcome
 * reports for a new workbook, and readExportSettings and writeExportSettings keep the form's
 * options in an ini section.
 */
#include "frame/spreadsheetexport.h"

#include "platform/xlsxworkbook.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>

#include <algorithm>

namespace qorid {

QStringList exportColumnNames()
{
    QStringList names;
    // 702 is 26 single letters plus 26 × 26 two-letter names.
    names.reserve(702);
    // Past the first 26 entries, the first letter is i / 26 - 1 and the second is i % 26. So i =
    // 26 gives "AA", i = 27 gives "AB", and i = 701 gives 'A' + 25 twice, "ZZ".
    for (int i = 0; i < 702; ++i)
        names << (i < 26 ? QString(QChar(u'A' + i)) : QString(QChar(u'A' + i / 26 - 1)) + QChar(u'A' + i % 26));
    return names;
}

int ExportGrid::columnCount() const
{
    // Rows may differ in length, so the widest row counts; an empty grid gives 0.
    int count = 0;
    for (const auto &row : rows)
        count = std::max(count, int(row.size()));
    return count;
}

ExportGrid exportGridFromModel(const QAbstractItemModel &model)
{
    ExportGrid grid;
    std::vector<ExportCell> header;
    // The header row takes one caption per model column, so it is as wide as each data row.
    for (int c = 0; c < model.columnCount(); ++c)
        header.push_back({model.headerData(c, Qt::Horizontal).toString(), false});
    grid.rows.push_back(std::move(header));
    for (int r = 0; r < model.rowCount(); ++r) {
        std::vector<ExportCell> row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant font = model.data(index, Qt::FontRole);
            // A cell is bold only when its font role holds a valid value whose font is bold; a
            // missing role gives plain text.
            row.push_back({model.data(index).toString(), font.isValid() && font.value<QFont>().bold()});
        }
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

std::optional<int> exportColumnIndex(const QString &letters)
{
    // Trimming and upper-casing first lets " ab" find "AB" (index 27); anything not among the 702
    // names, such as "AAA", gives nullopt.
    const QString upper = letters.trimmed().toUpper();
    const int index = int(exportColumnNames().indexOf(upper));
    if (index < 0)
        return std::nullopt;
    return index;
}

QString overwriteQuestionText(int cellsWithValues, const QString &sheet)
{
    return QStringLiteral("%1 cells of sheet %2 already hold values. Overwrite them?").arg(cellsWithValues).arg(sheet);
}

QString ExportOutcome::reference() const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    QString name = sheet;
    // Names starting with a letter or underscore and holding only letters, digits, underscores and
    // dots stay bare; others are quoted with inner apostrophes doubled, so "Q1 Budget" gives 'Q1
    // Budget'!A1:B2 and "Bob's" gives 'Bob''s'.
    if (!plain.match(name).hasMatch())
        name = u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
    return name + u'!' + range.name();
}

QString ExportOutcome::message(const QString &fileName) const
{
    return QStringLiteral("Wrote %1 rows to sheet %2, %3 of %4.").arg(rows()).arg(sheet, range.name(), QDir::toNativeSeparators(fileName));
}

namespace {

Status checkFileName(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    // The checks run in this order and the first failure is returned; suffixes compare
    // case-insensitively, so "Report.XLSX" passes.
    if (fileName.trimmed().isEmpty())
        return makeError(QStringLiteral("Please enter the name of the workbook to write"));
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return makeError(
            QStringLiteral("%1 is in the old binary Excel format (.xls), which this program cannot write: please choose an .xlsx file").arg(shown));
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        return makeError(QStringLiteral("Workbooks are written as .xlsx files: please choose a file name ending in .xlsx instead of %1").arg(shown));
    if (QFileInfo(fileName).isDir())
        return makeError(QStringLiteral("%1 is a folder, not a workbook").arg(shown));
    if (workbookIsOpenElsewhere(fileName))
        return makeError(QStringLiteral("The workbook %1 is open in another program: close it there first").arg(shown));
    return Status::success();
}

// The sheet cells the grid's cells go to.
Result<xlsx::TextCells> placeGrid(const ExportGrid &grid, const ExportOptions &options, const ExportProgress &progress)
{
    // startRow counts from 1 and startColumn from 0, which is why their lower bounds differ.
    if (options.startRow < 1 || options.startRow > kWorkbookMaxRows || options.startColumn < 0 || options.startColumn >= kWorkbookMaxColumns)
        return makeError(QStringLiteral("The start cell lies beyond the sheet's last cell %1")
                             .arg(spreadsheetCellName(kWorkbookMaxRows - 1, kWorkbookMaxColumns - 1)));
    const int rowBase = options.startRow - 1;
    const int columnBase = options.startColumn;
    // Without the header, grid row 1 (the first data row) lands on the start row, because firstRow
    // is subtracted from r below. Example: start row 3, column G (6), no header: grid row 1,
    // column 0 goes to zero-based sheet row 2, column 6.
    const int firstRow = options.showHeader ? 0 : 1;
    const int rowCount = int(grid.rows.size());
    const int columnCount = grid.columnCount();
    xlsx::TextCells cells;
    for (int r = firstRow; r < rowCount; ++r) {
        const auto &row = grid.rows[std::size_t(r)];
        int skipped = 0;
        int written = 0;
        for (int c = 0; c < int(row.size()); ++c) {
            // A hidden column bumps `skipped`, so later columns shift one sheet column left: with
            // column 2 hidden, grid column 3 goes to sheet column 6 + 3 - 1 = 8. Covered and empty
            // cells do not shift and are not placed at all, so in an existing workbook those sheet
            // cells keep whatever they held.
            if (grid.hiddenColumns.contains(c)) {
                ++skipped;
                continue;
            }
            if (grid.coveredCells.contains({r, c}))
                continue;
            const ExportCell &source = row[std::size_t(c)];
            if (source.text.isEmpty())
                continue;
            const int sheetRow = rowBase + r - firstRow;
            const int sheetColumn = columnBase + c - skipped;
            // Only upper bounds need checking here because the bases and offsets are never
            // negative; the error names the grid row r that overflows.
            if (sheetRow >= kWorkbookMaxRows || sheetColumn >= kWorkbookMaxColumns)
                return makeError(QStringLiteral("The grid does not fit on the sheet from %1: its row %2 would lie beyond the sheet's last cell %3")
                                     .arg(spreadsheetCellName(rowBase, columnBase), QString::number(r),
                                          spreadsheetCellName(kWorkbookMaxRows - 1, kWorkbookMaxColumns - 1)));
            cells[{sheetRow, sheetColumn}] = xlsx::TextCell{source.text, source.bold};
            ++written;
            // Progress is reported after each written cell with the current row still in progress,
            // and again after the row with it counted as done; row numbers count from the first
            // exported row.
            if (progress)
                progress(r - firstRow, rowCount - firstRow, written, columnCount);
        }
        if (progress)
            progress(r - firstRow + 1, rowCount - firstRow, written, columnCount);
    }
    // A grid whose cells are all empty, hidden or covered is refused instead of producing an empty
    // sheet.
    if (cells.empty())
        return makeError(QStringLiteral("The grid has no cells to write"));
    return cells;
}

xlsx::CellRange rangeOf(const xlsx::TextCells &cells)
{
    // Needs a non-empty map, which placeGrid guarantees; it starts from the first cell and unites
    // each cell's one-cell range into the box.
    const auto &[row, column] = cells.begin()->first;
    xlsx::CellRange range{row, column, row, column};
    for (const auto &[place, cell] : cells)
        range = range.united({place.first, place.second, place.first, place.second});
    return range;
}

Result<ExportOutcome> writeNewWorkbook(const QString &fileName, const QString &sheetName, const xlsx::TextCells &cells)
{
    // A new workbook holds just this one sheet, named "Sheet1" when no sheet was chosen.
    WorkbookSheet sheet{sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName, {}, {}};
    for (const auto &[place, source] : cells) {
        WorkbookCell &target = sheet.cells[place];
        target.kind = WorkbookCell::Kind::Text;
        target.text = source.text;
        target.numberFormat = QStringLiteral("@");
        target.bold = source.bold;
    }
    Workbook book;
    book.sheets.push_back(sheet);
    if (Status written = writeWorkbook(book, fileName); !written)
        return makeError(written.error());
    return ExportOutcome{true, sheet.name, rangeOf(cells)};
}

Result<ExportOutcome> writeIntoWorkbook(const QString &fileName, const QString &sheetName, const xlsx::TextCells &cells, const OverwriteQuestion &ask)
{
    // The outline is read to find the active sheet when no sheet name was given; a named sheet
    // that does not exist fails in readWorkbookSheet.
    const auto outline = readWorkbookOutline(fileName);
    if (!outline)
        return makeError(outline.error());
    const QString wanted = sheetName.isEmpty() ? outline->sheets.at(outline->activeSheet) : sheetName;
    const auto sheet = readWorkbookSheet(fileName, wanted);
    if (!sheet)
        return makeError(sheet.error());
    // Counts the places about to be written that already hold a non-blank cell. Answering No
    // returns written = false and leaves the file unchanged; without a question nothing is counted
    // and everything is overwritten.
    if (ask) {
        int holding = 0;
        for (const auto &[place, cell] : cells) {
            const WorkbookCell *existing = sheet->cell(place.first, place.second);
            holding += existing && existing->kind != WorkbookCell::Kind::Blank ? 1 : 0;
        }
        if (holding > 0 && !ask(holding, sheet->name))
            return ExportOutcome{false, sheet->name, rangeOf(cells)};
    }
    // The reported range is the one the in-place writer returns, not rangeOf.
    const auto range = writeTextCellsIntoWorkbook(fileName, sheet->name, cells);
    if (!range)
        return makeError(range.error());
    return ExportOutcome{true, sheet->name, *range};
}

} // namespace

Result<ExportOutcome> exportGridToWorkbook(const ExportGrid &grid, const ExportOptions &options, const OverwriteQuestion &ask,
                                           const ExportProgress &progress)
{
    if (Status name = checkFileName(options.fileName); !name)
        return makeError(name.error());
    const auto cells = placeGrid(grid, options, progress);
    if (!cells)
        return makeError(cells.error());
    if (!QFileInfo::exists(options.fileName))
        return writeNewWorkbook(options.fileName, options.sheet, *cells);
    return writeIntoWorkbook(options.fileName, options.sheet, *cells, ask);
}

ExportOptions readExportSettings(const ExportSettingsPlace &place)
{
    ExportOptions options;
    options.fileName = place.file.readString(place.section, QStringLiteral("filename"), place.defaultFileName);
    options.showHeader = place.file.readBool(place.section, QStringLiteral("header"), false);
    // Missing keys read as 0 and clamp to row 1 and column 0, so a fresh section starts at A1;
    // larger values clamp to row 64000 and column 701 ("ZZ").
    options.startRow = std::clamp(place.file.readInteger(place.section, QStringLiteral("row"), 0), 1, 64000);
    options.startColumn = std::clamp(place.file.readInteger(place.section, QStringLiteral("col"), 0), 0, 701);
    return options;
}

Status writeExportSettings(const ExportSettingsPlace &place, const ExportOptions &options)
{
    // The four keys go in one edit of the file; the sheet option is not stored.
    return place.file.edit([&](IniDocument &ini) {
        ini.writeString(place.section, QStringLiteral("filename"), options.fileName);
        ini.writeBool(place.section, QStringLiteral("header"), options.showHeader);
        ini.writeInteger(place.section, QStringLiteral("row"), options.startRow);
        ini.writeInteger(place.section, QStringLiteral("col"), options.startColumn);
    });
}

} // namespace qorid
