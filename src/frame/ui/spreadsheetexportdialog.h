#pragma once
// The export form "Excel" (frmExcel): the workbook and its sheet, the start
// cell, the header choice and two progress bars; "Write" copies the grid into the
// workbook through the export logic.

#include "frame/spreadsheetexport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace qorid {

class AppContext;
class Notifier;

class SpreadsheetExportDialog : public QDialog {
    Q_OBJECT
public:
    SpreadsheetExportDialog(ExportGrid grid, Notifier &notifier, QWidget *parent = nullptr);

    void setOptions(const ExportOptions &options);
    ExportOptions options() const;

    // "Write": the export; the form closes with OK when it is complete, and
    // stays open with the error shown when it is not.
    void write();
    void chooseFile();
    // Fills the sheet list from the workbook named, the active sheet chosen;
    // empty for a workbook still to be made.
    void refreshSheets();

    QLineEdit *fileEdit() const { return m_file; }
    QLineEdit *columnBox() const { return m_column; }
    QComboBox *sheetBox() const { return m_sheet; }
    QSpinBox *rowBox() const { return m_row; }
    QCheckBox *headerBox() const { return m_header; }

private:
    ExportGrid m_grid;
    Notifier &m_notifier;
    QLineEdit *m_file;
    QCheckBox *m_header;
    QLineEdit *m_column;
    QComboBox *m_sheet;
    QSpinBox *m_row;
    QProgressBar *m_columns;
    QProgressBar *m_rows;
};

// The grid of a view as the export sees it: its model's cells, its hidden
// and zero-width columns, and the cells its spans cover.
ExportGrid exportGridFromView(const QTableView &view);

// Opens the form for `grid` prefilled from `place`; after OK the settings
// are written back there, after Cancel nothing is written.
void runSpreadsheetExport(ExportGrid grid, const ExportSettingsPlace &place, Notifier &notifier, QWidget *parent);

// The shared export entry: the settings in the grid's section (its object
// name) of GlobalPrint.ini.
void exportGridToSpreadsheet(AppContext &context, const QTableView &view, QWidget *parent);
ExportSettingsPlace globalPrintSettings(AppContext &context, const QString &gridName);

} // namespace qorid
