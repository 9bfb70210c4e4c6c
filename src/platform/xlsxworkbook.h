#pragma once
// .xlsx workbooks: read the cells of an existing workbook, write text cells
// into it in place, and write a new workbook.
//
// libxlsxwriter writes new workbooks but cannot read, so reading goes
// through minizip (the zip library libxlsxwriter itself uses) and
// QXmlStreamReader. What is read of a workbook: its sheets in order and the
// active one, each cell's value (text, number, true/false, formula with its
// last value), its number format and bold font, and the column widths.
//
// Writing into an existing workbook never goes through that model: every
// part of the package is copied as it is (compressed bytes included) except
// the sheet written, the styles (two cell formats added once) and the
// workbook part (asked to recalculate on opening); charts, comments, merged
// cells, validations, conditional formats and names stay as they were.

#include "platform/result.h"
#include "platform/xlsxparts.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace qorid {

struct WorkbookCell {
    enum class Kind {
        Text,
        Number,
        Boolean,
        Formula,
        Blank
    };
    Kind kind = Kind::Blank;
    QString text;         // Text; the formula (without "=") for Formula
    double number = 0;    // Number, Boolean (0 or 1), a Formula's last value
    QString numberFormat; // empty: General; "@": text
    bool bold = false;
};

struct WorkbookSheet {
    QString name;
    // Keyed by (row, column), both counted from 0.
    std::map<std::pair<int, int>, WorkbookCell> cells;
    std::map<int, double> columnWidths; // column from 0, width in characters

    const WorkbookCell *cell(int row, int column) const;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets;
    int activeSheet = 0;
};

// A sheet column from 0 as its letters: 0 "A", 25 "Z", 26 "AA".
QString spreadsheetColumnLetters(int column);
// "C5" for row 4, column 2 (both from 0).
QString spreadsheetCellName(int row, int column);

// The largest row and column count a worksheet holds.
inline constexpr int kWorkbookMaxRows = 1048576;
inline constexpr int kWorkbookMaxColumns = 16384;

// Reads `path`; a file that is not an .xlsx workbook gives an error naming it.
Result<Workbook> readWorkbook(const QString &path);

// The sheet names in workbook order and the active sheet's index.
struct WorkbookOutline {
    QStringList sheets;
    int activeSheet = 0;
};
Result<WorkbookOutline> readWorkbookOutline(const QString &path);
// One sheet of `path`, found by its name (letter case aside).
Result<WorkbookSheet> readWorkbookSheet(const QString &path, const QString &sheetName);

// The largest package the program opens: a bigger file is refused.
inline constexpr qint64 kWorkbookMaxFileSize = 100ll * 1024 * 1024;

// Writes `cells` as text into the sheet `sheetName` of the existing workbook
// `path`, in place: cells already there are replaced, a formula overwritten
// goes with its entry in the calculation chain, and everything else in the
// package stays byte for byte. Through a temporary file and a rename; after
// a failure the file is as it was. Gives the range the cells cover.
Result<xlsx::CellRange> writeTextCellsIntoWorkbook(const QString &path, const QString &sheetName, const xlsx::TextCells &cells);

// Writes `workbook` to `path` through a temporary file in the same folder
// and a rename, so a failure leaves an existing file as it was.
Status writeWorkbook(const Workbook &workbook, const QString &path);

// Whether an office program holds `path` open: LibreOffice's ".~lock.NAME#"
// or Excel's "~$NAME" beside it.
bool workbookIsOpenElsewhere(const QString &path);

} // namespace qorid
