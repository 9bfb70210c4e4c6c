/*
 * Turns the --xlsx, --start and --sheet options into a WorkbookOutput, and writes a report's
 * header and rows through the spreadsheet export as one grid of text cells. takeWorkbookOutput
 * runs first; writeReportToWorkbook takes its result when there is one and it carries no usage
 * error.
 */
#include "cli/workbookoutput.h"

#include "frame/spreadsheetexport.h"
#include "platform/xlsxparts.h"

namespace qorid::cli {

std::optional<WorkbookOutput> takeWorkbookOutput(Session &session, Arguments &args, bool &usageError)
{
    const auto file = args.option(QStringLiteral("xlsx"));
    const auto start = args.option(QStringLiteral("start"));
    const auto sheet = args.option(QStringLiteral("sheet"));
    // Cleared before any check, so an earlier value held by the caller never carries over; each
    // failing check below only sets it.
    usageError = false;
    if (!file) {
        // --start and --sheet belong to --xlsx.
        usageError = start.has_value() || sheet.has_value();
        return std::nullopt;
    }
    WorkbookOutput output{*file, 1, 0, sheet.value_or(QString())};
    if (file->isEmpty() || (sheet && sheet->isEmpty()))
        usageError = true;
    if (start) {
        int row = 0;
        int column = 0;
        if (!xlsx::parseCellName(start->trimmed(), row, column)) {
            session.err << "--start takes a cell from A1 to XFD1048576, not " << *start << '\n';
            session.err.flush();
            usageError = true;
        }
        // Also runs after a failed parse, when row and column stay 0 and the start becomes the
        // first cell. The 1 added fits the parsed row to startRow's count from 1.
        output.startRow = row + 1;
        output.startColumn = column;
    }
    return output;
}

Result<QString> writeReportToWorkbook(const WorkbookOutput &output, const QStringList &headers, const std::vector<QStringList> &rows)
{
    const auto textCells = [](const QStringList &row) {
        std::vector<ExportCell> cells;
        for (const QString &text : row)
            cells.push_back({text, false});
        return cells;
    };
    ExportGrid grid;
    // The header row comes first, so the report's rows begin one row below the start cell.
    grid.rows.push_back(textCells(headers));
    for (const QStringList &row : rows)
        grid.rows.push_back(textCells(row));
    const ExportOptions options{output.file, true, output.startRow, output.startColumn, output.sheet};
    const auto outcome = exportGridToWorkbook(grid, options);
    if (!outcome)
        return makeError(outcome.error());
    return outcome->reference();
}

} // namespace qorid::cli
