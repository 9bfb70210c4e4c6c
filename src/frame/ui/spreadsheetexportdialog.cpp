/*
 * The Excel export form collects the workbook file, sheet, start cell and header choice. Write
 * passes the held ExportGrid and those options to exportGridToWorkbook, with callbacks that drive
 * the progress bars and ask before overwriting cells. runSpreadsheetExport fills the form from a
 * settings place and writes the options back only after OK. exportGridFromView turns a table view
 * into such a grid, and exportGridToSpreadsheet joins both with GlobalPrint.ini in the global
 * directory. The sheet list is read again from the workbook whenever the file name changes.
 */
#include "frame/ui/spreadsheetexportdialog.h"

#include "frame/appcontext.h"
#include "frame/ui/waitcursor.h"
#include "platform/xlsxworkbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace qorid {

SpreadsheetExportDialog::SpreadsheetExportDialog(ExportGrid grid, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_grid(std::move(grid)), m_notifier(notifier), m_file(new QLineEdit(this)),
      m_header(new QCheckBox(QStringLiteral("Show Header"), this)), m_column(new QLineEdit(this)), m_sheet(new QComboBox(this)),
      m_row(new QSpinBox(this)), m_columns(new QProgressBar(this)), m_rows(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmExcel"));
    setWindowTitle(QStringLiteral("Excel"));
    // The custom hint with only a title hint gives a title bar without the usual window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_file->setObjectName(QStringLiteral("edtFile"));
    m_header->setObjectName(QStringLiteral("cbxHeader"));
    // The start column is typed ("A" to "ZZ") rather than picked from a
    // list of 702 entries; Write checks it.
    m_column->setObjectName(QStringLiteral("edtCol"));
    // The validator allows one or two letters of either case; whether they name a column is
    // decided by exportColumnIndex at Write.
    m_column->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{1,2}")), m_column));
    m_column->setMaxLength(2);
    m_column->setText(QStringLiteral("A"));
    m_column->setMaximumWidth(60);
    m_sheet->setObjectName(QStringLiteral("cboSheet"));
    // editingFinished comes on Return or loss of focus, so typing a name reloads the sheets only
    // then.
    connect(m_file, &QLineEdit::editingFinished, this, &SpreadsheetExportDialog::refreshSheets);
    m_row->setObjectName(QStringLiteral("sprow"));
    m_row->setRange(1, 64000);
    m_row->setValue(1);
    m_columns->setObjectName(QStringLiteral("pbCol"));
    m_rows->setObjectName(QStringLiteral("pbRow"));

    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("cmdFile"));
    connect(browse, &QPushButton::clicked, this, &SpreadsheetExportDialog::chooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_column);
    startRow->addWidget(m_row);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Filename"), fileRow);
    form->addRow(QStringLiteral("Sheet"), m_sheet);
    form->addRow(QString(), m_header);
    form->addRow(QStringLiteral("Start From"), startRow);
    form->addRow(QStringLiteral("Columns"), m_columns);
    form->addRow(QStringLiteral("Rows"), m_rows);

    auto *writeButton = new QPushButton(QStringLiteral("Write"), this);
    writeButton->setObjectName(QStringLiteral("cmdwrite"));
    writeButton->setDefault(true);
    connect(writeButton, &QPushButton::clicked, this, &SpreadsheetExportDialog::write);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(writeButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());
}

void SpreadsheetExportDialog::setOptions(const ExportOptions &options)
{
    m_file->setText(options.fileName);
    m_header->setChecked(options.showHeader);
    m_row->setValue(options.startRow);
    // The clamp keeps the index inside the 702 column names: 0 gives "A", 701 gives "ZZ", and -5
    // also gives "A".
    m_column->setText(exportColumnNames().at(std::clamp(options.startColumn, 0, 701)));
    // The sheets are read for the new file before the stored sheet is looked up; a stored sheet
    // that the workbook lacks leaves refreshSheets' choice.
    refreshSheets();
    if (!options.sheet.isEmpty() && m_sheet->findText(options.sheet) >= 0)
        m_sheet->setCurrentIndex(m_sheet->findText(options.sheet));
}

ExportOptions SpreadsheetExportDialog::options() const
{
    // An invalid start column falls back to index 0, and the file name is trimmed.
    return {m_file->text().trimmed(), m_header->isChecked(), m_row->value(), exportColumnIndex(m_column->text()).value_or(0), m_sheet->currentText()};
}

void SpreadsheetExportDialog::refreshSheets()
{
    // The current sheet is remembered, so it stays chosen when the newly read workbook has a sheet
    // of the same name; otherwise the workbook's active sheet is chosen.
    const QString chosen = m_sheet->currentText();
    m_sheet->clear();
    const QString fileName = m_file->text().trimmed();
    // A name that is not an existing file, such as a workbook still to be made, leaves the list
    // empty.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    // A file that cannot be read shows no sheets; Write says why.
    const auto outline = readWorkbookOutline(fileName);
    if (!outline)
        return;
    m_sheet->addItems(outline->sheets);
    const int kept = chosen.isEmpty() ? -1 : int(outline->sheets.indexOf(chosen));
    m_sheet->setCurrentIndex(kept >= 0 ? kept : outline->activeSheet);
}

void SpreadsheetExportDialog::chooseFile()
{
    QFileDialog dialog(this, QStringLiteral("Save As"), QFileInfo(m_file->text()).absolutePath());
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilters({QStringLiteral("Excel files (*.xlsx)"), QStringLiteral("All files (*)")});
    // An existing workbook is written in place, so no question about
    // replacing it: Write asks before overwriting cells that hold values.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The chosen path is shown with the platform's separators and the sheets are read from it
        // at once.
        m_file->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
        refreshSheets();
    }
}

void SpreadsheetExportDialog::write()
{
    // The start column is checked before any progress reset or file access.
    if (!exportColumnIndex(m_column->text())) {
        m_notifier.inform(QStringLiteral("The start column \"%1\" is not a column from A to ZZ").arg(m_column->text()));
        return;
    }
    m_rows->setValue(0);
    m_columns->setValue(0);
    const ExportProgress progress = [this](int rowsDone, int rowCount, int cellsInRow, int columnCount) {
        // A range of at least 1 keeps a zero count from putting the bar into its busy mode: 0 rows
        // gives the range 0 to 1.
        m_rows->setRange(0, std::max(rowCount, 1));
        m_rows->setValue(rowsDone);
        m_columns->setRange(0, std::max(columnCount, 1));
        m_columns->setValue(cellsInRow);
    };
    const OverwriteQuestion ask = [this](int cellsWithValues, const QString &sheet) {
        return m_notifier.askDefaultNo(overwriteQuestionText(cellsWithValues, sheet));
    };
    const ExportOptions chosen = options();
    // The optional lets the result be set inside the block, so the wait cursor is restored before
    // any message is shown.
    std::optional<Result<ExportOutcome>> outcome;
    {
        WaitCursor wait;
        outcome = exportGridToWorkbook(m_grid, chosen, ask, progress);
    }
    // On error the reason is shown and the form stays open with its entries.
    if (!*outcome) {
        m_notifier.inform(outcome->error());
        return;
    }
    if (!(*outcome)->written) {
        // Answered No: nothing was written, the form stays for another start.
        m_rows->setValue(0);
        m_columns->setValue(0);
        return;
    }
    m_notifier.inform((*outcome)->message(chosen.fileName));
    // Accepting is what makes runSpreadsheetExport save the options.
    accept();
}

ExportGrid exportGridFromView(const QTableView &view)
{
    ExportGrid grid;
    // A view without a model gives an empty grid.
    if (!view.model())
        return grid;
    grid = exportGridFromModel(*view.model());
    const int columns = view.model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        // This uses the same rule as printing: hidden or zero-width columns are left out.
        if (view.isColumnHidden(c) || view.columnWidth(c) == 0)
            grid.hiddenColumns.insert(c);
    }
    // Model row r is grid row r + 1 (row 0 is the header).
    for (int r = 0; r < view.model()->rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // Every cell of a span except its top-left anchor is marked covered. For an anchor at
            // model (4,1) spanning 2 down and 3 across, this adds grid cells (5,2), (5,3), (6,1),
            // (6,2) and (6,3).
            const int down = view.rowSpan(r, c);
            const int across = view.columnSpan(r, c);
            for (int dr = 0; dr < down; ++dr) {
                for (int dc = 0; dc < across; ++dc) {
                    if (dr != 0 || dc != 0)
                        grid.coveredCells.insert({r + dr + 1, c + dc});
                }
            }
        }
    }
    return grid;
}

void runSpreadsheetExport(ExportGrid grid, const ExportSettingsPlace &place, Notifier &notifier, QWidget *parent)
{
    SpreadsheetExportDialog dialog(std::move(grid), notifier, parent);
    dialog.setOptions(readExportSettings(place));
    // After Cancel no settings are written.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failure to save the settings is reported as an error; the export itself is already done.
    if (Status saved = writeExportSettings(place, dialog.options()); !saved)
        notifier.reportError(saved.error());
}

ExportSettingsPlace globalPrintSettings(AppContext &context, const QString &gridName)
{
    // GlobalSystemFile names the system database here (a file, or host and
    // path), so a name built on it would point nowhere: the file lives in the
    // global system directory with the other shared settings.
    return {context.settings().globalFile(QStringLiteral("GlobalPrint.ini")), gridName, QString()};
}

void exportGridToSpreadsheet(AppContext &context, const QTableView &view, QWidget *parent)
{
    // The view's object name selects its section in GlobalPrint.ini.
    runSpreadsheetExport(exportGridFromView(view), globalPrintSettings(context, view.objectName()), context.notifier(), parent);
}

} // namespace qorid
