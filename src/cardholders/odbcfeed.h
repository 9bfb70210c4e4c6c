#pragma once
// The HR feed read from any HR database through ODBC (Qt's ODBC driver over
// unixODBC): the statement's columns become the feed's header row and its
// rows the feed's rows, as text in the forms the CSV reader's users expect
// (dates ISO, empty for NULL), so the plan treats both sources alike.

#include "cardholders/csvtable.h"

namespace qorid {

// `dsn` is a data source name of odbc.ini or a whole connection string
// ("DRIVER={...};DBQ=..."); credentials belong in odbc.ini, never on the
// command line.
Result<CsvTable> readOdbcFeed(const QString &dsn, const QString &sql);

} // namespace qorid
