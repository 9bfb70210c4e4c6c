#pragma once
// Printing a result grid as a table, with print settings kept per grid in
// printset.ini of the local data directory (section = the grid's name).

#include "frame/settings.h"

class QTableWidget;
class QWidget;

namespace qorid {

// "Print Settings": the page set-up dialog; the chosen orientation is kept.
[[nodiscard]] Status editGridPrintSettings(const Settings &settings, const QString &name, QWidget *parent);
// "Print": the printer dialog, then the grid's shown columns as a table.
void printGrid(const Settings &settings, const QString &name, const QString &title, const QTableWidget &grid, QWidget *parent);
// The grid as the HTML table that is printed (hidden columns left out).
QString gridHtml(const QString &title, const QTableWidget &grid);

} // namespace qorid
