#pragma once
// "--xlsx FILE [--start CELL] [--sheet NAME]": a report's grid written into
// a new or an existing workbook, as the windows' spreadsheet export writes
// it (header row, text cells), without questions.

#include "cli/cli.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace qorid::cli {

struct WorkbookOutput {
    QString file;
    int startRow = 1;    // from 1
    int startColumn = 0; // from 0
    QString sheet;       // empty: the active sheet
};

// The options read from `args`; nullopt without --xlsx. A --start that is
// not a cell from A1 to XFD1048576 sets `usageError`.
std::optional<WorkbookOutput> takeWorkbookOutput(Session &session, Arguments &args, bool &usageError);

// Writes the header row and `rows` from the start cell, overwriting cells
// that hold values. Gives the sheet and range written ("Budget!G3:N25").
Result<QString> writeReportToWorkbook(const WorkbookOutput &output, const QStringList &headers, const std::vector<QStringList> &rows);

} // namespace qorid::cli
