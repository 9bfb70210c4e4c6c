#pragma once
// Copying the text of a report grid, cell by cell, into an .xlsx workbook
// ("Save to Excel", "Export to Excel").
//
// Every cell is written with the number format "@", so "0042" stays the
// text "0042". A workbook that exists is written in place: only the cells
// of the grid change (everything else in the package stays byte for byte),
// after a question when some of them already hold values. A new workbook
// is written whole. The export saves the workbook (there is no spreadsheet
// program kept open to hold unsaved data).

#include "platform/inifile.h"
#include "platform/result.h"
#include "platform/xlsxparts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QAbstractItemModel;

namespace qorid {

// The "Start From" column list: "A" to "Z", then "AA" to "ZZ" (702 entries);
// entry i is sheet column i + 1.
QStringList exportColumnNames();

struct ExportCell {
    QString text;
    bool bold = false;
};

// A grid as the export sees it: row 0 is the header row with the column
// captions, the data rows follow.
struct ExportGrid {
    std::vector<std::vector<ExportCell>> rows;
    // Hidden columns and columns of width 0: skipped, and the columns right
    // of them move one sheet column to the left.
    std::set<int> hiddenColumns;
    // Cells covered by a merged range other than its base cell: skipped
    // without moving the columns right of them.
    std::set<std::pair<int, int>> coveredCells;

    int columnCount() const;
};

// The grid of a model: its horizontal header captions, then its rows; a cell
// is bold when its font role says so.
ExportGrid exportGridFromModel(const QAbstractItemModel &model);

struct ExportOptions {
    QString fileName;
    // With the header ticked the header row is exported first; without it the
    // first data row lands at the start cell.
    bool showHeader = false;
    int startRow = 1;    // sheet row, from 1
    int startColumn = 0; // index of the column entry ("A" = 0), sheet column - 1
    QString sheet;       // empty: the workbook's active sheet ("Sheet1" in a new one)
};

// "A" to "ZZ" as the column entry index 0 to 701; nullopt for anything else.
std::optional<int> exportColumnIndex(const QString &letters);

// Asked before cells that already hold values are overwritten; true goes on.
using OverwriteQuestion = std::function<bool(int cellsWithValues, const QString &sheet)>;
// "N cells of sheet S already hold values. Overwrite them?"
QString overwriteQuestionText(int cellsWithValues, const QString &sheet);

// What an export wrote; `written` is false when the question was answered No.
struct ExportOutcome {
    bool written = false;
    QString sheet;
    xlsx::CellRange range;

    int rows() const { return range.lastRow - range.firstRow + 1; }
    // "Budget!G3:N25" (a sheet name with spaces or signs in quotes).
    QString reference() const;
    // "Wrote R rows to sheet S, G1:M11 of FILE."
    QString message(const QString &fileName) const;
};

// Where the export has got: rows done of the total, cells written in the
// current row.
using ExportProgress = std::function<void(int rowsDone, int rowCount, int cellsInRow, int columnCount)>;

// Writes the grid into the workbook `options.fileName` (an .xlsx file),
// creating it when missing. Refuses a file that is not a workbook, one that
// an office program holds open, a missing sheet and cells beyond the sheet's
// edge; after a refusal or failure the file is as it was. Without a
// question, cells that hold values are overwritten.
Result<ExportOutcome> exportGridToWorkbook(const ExportGrid &grid, const ExportOptions &options, const OverwriteQuestion &ask = {},
                                           const ExportProgress &progress = {});

// The form's settings in an ini section: keys filename (or FileName),
// header, row and col.
struct ExportSettingsPlace {
    IniFile file;
    QString section;
    QString defaultFileName;
};
ExportOptions readExportSettings(const ExportSettingsPlace &place);
Status writeExportSettings(const ExportSettingsPlace &place, const ExportOptions &options);

} // namespace qorid
