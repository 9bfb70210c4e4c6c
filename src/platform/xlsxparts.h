#pragma once
// Edits of single parts of an .xlsx package, each taking the part's bytes
// and giving the new bytes, so that writing into an existing workbook
// changes only what it must: the cells written, two cell formats, and the
// request to recalculate on opening.
//
// The XML is streamed through without namespace processing, so element and
// attribute prefixes (which "mc:Ignorable" names) stay as they were.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace qorid::xlsx {

// A rectangle of cells, rows and columns counted from 0.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    // "G1:M11"; a single cell as "G1".
    QString name() const;
    CellRange united(const CellRange &other) const;
};

// "C5" as row 4, column 2; false for anything else or beyond XFD1048576.
bool parseCellName(QStringView name, int &row, int &column);
// "A1:E6" or "B2"; false when it is not such a range.
bool parseRangeName(QStringView name, CellRange &range);

// One text cell to write.
struct TextCell {
    QString text;
    bool bold = false;
};
// The cells to write, keyed by (row, column) from 0.
using TextCells = std::map<std::pair<int, int>, TextCell>;

// The two cell formats the export writes with: text "@", and text "@" in
// the bold form of the workbook's default font.
struct ExportStyles {
    QByteArray xml; // the new styles part
    int text = 0;   // index of the text format in cellXfs
    int boldText = 0;
};
// Adds the formats to the styles part, unless it holds them already (from an
// earlier export); every other format keeps its index.
Result<ExportStyles> addExportStyles(const QByteArray &stylesXml);

struct SheetEdit {
    QByteArray xml;
    // Cells whose formula was overwritten ("D2"): the calculation chain
    // still names them.
    QStringList formulasRemoved;
};
// Writes `cells` into the worksheet XML as inline strings: a cell already
// there is replaced in its row, new cells and rows are put in order, and the
// sheet's dimension is widened. Other cells of a shared formula whose first
// cell is overwritten get the formula written out in full. A cell inside an
// array formula's range, other than its first, is refused.
Result<SheetEdit> writeCellsIntoSheet(const QByteArray &sheetXml, const TextCells &cells, const ExportStyles &styles);

// `formula` as it reads when copied `rows` down and `columns` across:
// relative references move, "$" references stay, text in quotes is left
// alone; a reference moved off the sheet becomes #REF!.
QString shiftFormula(const QString &formula, int rows, int columns);

// workbook.xml asking for a full calculation when the workbook is opened
// (fullCalcOnLoad): the cached results of formulas that read the written
// cells are stale. Only that attribute is added; every other byte stays.
Result<QByteArray> requestFullCalculation(const QByteArray &workbookXml);

// The part's XML without the first element named `element` whose attribute
// `attribute` ends with `valueSuffix` (a relationship or content-type entry);
// every other byte stays. Unchanged when there is no such element.
Result<QByteArray> removeEntry(const QByteArray &xml, QStringView element, QStringView attribute, QStringView valueSuffix);

} // namespace qorid::xlsx
