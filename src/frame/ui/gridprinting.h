#pragma once
// Printing a result grid as a table, with print settings kept per grid in
// printset.ini of the local data directory (section = the grid's name). Any
// table view prints: the cells come from its model.

#include "frame/settings.h"

class QPrinter;
class QTableView;
class QWidget;

namespace qorid {

// How a grid is laid out on paper.
struct GridPrintLayout {
    QString title;           // printed above the table; nothing when empty
    bool centred = false;    // the table centred across the page
    bool pageNumbers = true; // a page number at the foot of each page
};

// "Print Settings": the page set-up dialog; the chosen orientation is kept.
[[nodiscard]] Status editGridPrintSettings(const Settings &settings, const QString &name, QWidget *parent);
// "Print": the printer dialog, then the grid's shown columns as a table.
void printGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableView &grid, QWidget *parent);
void printGrid(const Settings &settings, const QString &name, const QString &title, const QTableView &grid, QWidget *parent);
// "Preview": the pages as they would print, in a preview window whose own
// button prints them.
void previewGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableView &grid, QWidget *parent);
// Sets up `printer` with the grid's stored settings (portrait by default).
void applyGridPrintSettings(const Settings &settings, const QString &name, QPrinter &printer);
// Prints the grid on a printer already set up.
void paintGrid(QPrinter &printer, const GridPrintLayout &layout, const QTableView &grid);
// The grid as the HTML table that is printed (hidden columns left out).
QString gridHtml(const GridPrintLayout &layout, const QTableView &grid);
QString gridHtml(const QString &title, const QTableView &grid);

} // namespace qorid
