#pragma once
// CSV files as HR systems export them (RFC 4180): a header row, UTF-8 with
// or without a byte-order mark, ";" or "," between fields (whichever the
// header row uses more), fields in double quotes that may hold separators,
// doubled quotes and line breaks, rows ending in CRLF or LF.
//
// The reader is strict where a lenient one would import the wrong data: a
// file that is not UTF-8 text, a row with another number of fields than the
// header, an unterminated quote or text after a closing quote are refused
// with the file, row and column named. Rows are counted as records from the
// header row (row 1), so a quoted line break does not shift the count.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

struct CsvRow {
    int row = 0; // counted from the header row, which is row 1
    QStringList cells;
};

struct CsvTable {
    QString fileName; // as the messages name it
    QChar separator;
    QStringList header;
    std::vector<CsvRow> rows;

    // The header column named `name` (ignoring case and surrounding
    // spaces), or -1.
    int columnIndex(const QString &name) const;
    // "row R, column C (NAME)" for the messages.
    QString place(int row, int column) const;
};

// Parses `bytes` read from `fileName`. Entirely empty lines between rows are
// skipped; every other row must have as many fields as the header.
Result<CsvTable> parseCsv(const QByteArray &bytes, const QString &fileName);
Result<CsvTable> readCsvFile(const QString &path);

} // namespace qorid
