/*
 * Prints a table view's model as an HTML table through Qt's text document printing, with page
 * orientation and paper size kept per grid name in a local ini file. Every QPrinter made here goes
 * through applyGridPrintSettings before any dialog sees it, so the page set-up, print and preview
 * dialogs all start from the stored choices. gridHtml builds the table from the shown columns, and
 * paintGrid lays that HTML out in a QTextDocument and prints it. printGrid and previewGrid differ
 * only in which dialog drives paintGrid, and editGridPrintSettings writes the orientation and
 * paper key back.
 */
#include "frame/ui/gridprinting.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>

namespace qorid {

namespace {

const QString kPrintSettingsFile = QStringLiteral("printset.ini");
const QString kOrientationKey = QStringLiteral("Orientation");
const QString kPaperKey = QStringLiteral("PaperSize");

// Hidden and zero-width columns are both left out, and gridHtml applies this test to the heading
// row and to every body row, so each cell stays under its heading.
bool isShown(const QTableView &grid, int column) { return !grid.isColumnHidden(column) && grid.columnWidth(column) > 0; }

QString headerText(const QTableView &grid, int column)
{
    // A table widget's column without a header item shows its number on
    // screen; the printed table leaves that heading empty.
    if (const auto *widget = qobject_cast<const QTableWidget *>(&grid)) {
        // A column with no header item gets a null item here, which gives the empty heading.
        const QTableWidgetItem *item = widget->horizontalHeaderItem(column);
        return item ? item->text() : QString();
    }
    // Any other view prints its model's display header unchanged.
    return grid.model()->headerData(column, Qt::Horizontal).toString();
}

} // namespace

void applyGridPrintSettings(const Settings &settings, const QString &name, QPrinter &printer)
{
    const IniFile file = settings.localFile(kPrintSettingsFile);
    const QString orientation = file.readString(name, kOrientationKey);
    // Only "Landscape", in any case, gives landscape; a missing or different value gives portrait,
    // so each call replaces the printer's earlier orientation.
    printer.setPageOrientation(orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0 ? QPageLayout::Landscape
                                                                                                         : QPageLayout::Portrait);
    // The paper by its key ("A4", "Letter"); an unknown key keeps the default.
    const QString paper = file.readString(name, kPaperKey);
    // Tries every standard page size id from 0 to LastPageSize and compares its key
    // case-sensitively with the stored text. "A4" matches QPageSize(A4).key(), which is also what
    // editGridPrintSettings writes. An empty value skips the loop.
    for (int id = 0; !paper.isEmpty() && id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.key() == paper) {
            printer.setPageSize(size);
            break;
        }
    }
}

QString gridHtml(const GridPrintLayout &layout, const QTableView &grid)
{
    QString html;
    if (!layout.title.isEmpty())
        html += QStringLiteral("<h3>") + layout.title.toHtmlEscaped() + QStringLiteral("</h3>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse: collapse\"");
    html += layout.centred ? QStringLiteral(" align=\"center\"><tr>") : QStringLiteral("><tr>");
    // A view without a model gives an empty table with only an empty heading row.
    const int columns = grid.model() ? grid.model()->columnCount() : 0;
    const int rows = grid.model() ? grid.model()->rowCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (!isShown(grid, column))
            continue;
        const QString header = headerText(grid, column);
        html += QStringLiteral("<th>") + header.toHtmlEscaped() + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column) {
            if (!isShown(grid, column))
                continue;
            // Cell text is the display data as a string, escaped so that a "<" in the data prints
            // as itself.
            const QString cell = grid.model()->index(row, column).data().toString();
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Only the title is set; the layout defaults give a table that is not centred and has page
// numbers.
QString gridHtml(const QString &title, const QTableView &grid) { return gridHtml(GridPrintLayout{title}, grid); }

Status editGridPrintSettings(const Settings &settings, const QString &name, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    QPageSetupDialog dialog(&printer, parent);
    // Cancelling is not an error: the result is success and nothing is written.
    if (dialog.exec() != QDialog::Accepted)
        return Status::success();
    // Read after exec because the page set-up dialog stores the choice in the printer it was
    // given.
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // Both keys go to the section named after the grid. A paper size not found among the standard
    // sizes is ignored on the next read.
    return settings.localFile(kPrintSettingsFile).edit([&](IniDocument &ini) {
        ini.writeString(name, kOrientationKey, landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
        ini.writeString(name, kPaperKey, printer.pageLayout().pageSize().key());
    });
}

void paintGrid(QPrinter &printer, const GridPrintLayout &layout, const QTableView &grid)
{
    QTextDocument document;
    document.setHtml(gridHtml(layout, grid));
    if (!layout.pageNumbers) {
        // A document laid out on pages of its own prints as it is; one
        // without a page size gets a page number under every page.
        const QSizeF points = printer.pageLayout().paintRect(QPageLayout::Point).size();
        // The paint rectangle is in points (1/72 inch) and the document works at 96 per inch, so a
        // 500-point width becomes about 666.7. A valid page size is what stops
        // QTextDocument::print from adding its own margins and page numbers.
        document.setPageSize(points * (96.0 / 72.0));
    }
    document.print(&printer);
}

void printGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableView &grid, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    // Without a title, the job is named after the window that holds the grid.
    printer.setDocName(layout.title.isEmpty() ? grid.window()->windowTitle() : layout.title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintGrid(printer, layout, grid);
}

void printGrid(const Settings &settings, const QString &name, const QString &title, const QTableView &grid, QWidget *parent)
{
    printGrid(settings, name, GridPrintLayout{title}, grid, parent);
}

void previewGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableView &grid, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    // The preview dialog emits paintRequested whenever it needs the pages again, for example after
    // its own settings change.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgPreview"));
    preview.setWindowTitle(QStringLiteral("Preview"));
    // The lambda holds layout and grid by reference, which holds because exec blocks until the
    // preview closes; using the dialog as context ends the connection with it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&layout, &grid](QPrinter *target) { paintGrid(*target, layout, grid); });
    preview.exec();
}

} // namespace qorid
