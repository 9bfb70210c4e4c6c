/*
 * Turns a QTableWidget into an HTML table and prints it through Qt's print dialog, with the page
 * orientation kept per grid name in printset.ini. Both public entry points build a fresh QPrinter
 * and first apply the stored orientation, so the page set-up and print dialogs open with what was
 * last saved for that grid. Only editGridPrintSettings writes the file; printGrid reads it but
 * does not store choices made in the print dialog. gridHtml and the printed page share one column
 * rule: hidden or zero-width columns are dropped.
 */
#include "biometrics/ui/gridprinting.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QTextDocument>

namespace qorid {

namespace {

const QString kPrintSettingsFile = QStringLiteral("printset.ini");
const QString kOrientationKey = QStringLiteral("Orientation");

void applyStoredSettings(const Settings &settings, const QString &name, QPrinter &printer)
{
    const QString orientation = settings.localFile(kPrintSettingsFile).readString(name, kOrientationKey);
    // Any stored value other than "Landscape" in any letter case gives portrait, including an
    // empty or missing entry; e.g. "landscape" gives Landscape, "Land" gives Portrait.
    printer.setPageOrientation(orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0 ? QPageLayout::Landscape
                                                                                                         : QPageLayout::Portrait);
}

// A column squeezed to width 0 counts as hidden, so columns that were collapsed rather than hidden
// are also left off the printout.
bool isShown(const QTableWidget &grid, int column) { return !grid.isColumnHidden(column) && grid.columnWidth(column) > 0; }

} // namespace

QString gridHtml(const QString &title, const QTableWidget &grid)
{
    // The title and every header and cell text are HTML-escaped, so a name containing < or &
    // prints as text rather than markup.
    QString html =
        QStringLiteral("<h3>") + title.toHtmlEscaped() + QStringLiteral("</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (!isShown(grid, column))
            continue;
        const QTableWidgetItem *header = grid.horizontalHeaderItem(column);
        html += QStringLiteral("<th>") + (header ? header->text().toHtmlEscaped() : QString()) + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (int row = 0; row < grid.rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < grid.columnCount(); ++column) {
            if (!isShown(grid, column))
                continue;
            const QTableWidgetItem *item = grid.item(row, column);
            html += QStringLiteral("<td>") + (item ? item->text().toHtmlEscaped() : QString()) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

Status editGridPrintSettings(const Settings &settings, const QString &name, QWidget *parent)
{
    QPrinter printer;
    applyStoredSettings(settings, name, printer);
    QPageSetupDialog dialog(&printer, parent);
    // Cancelling is not a failure: nothing is written and success is returned.
    if (dialog.exec() != QDialog::Accepted)
        return Status::success();
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return settings.localFile(kPrintSettingsFile)
        .writeString(name, kOrientationKey, landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

void printGrid(const Settings &settings, const QString &name, const QString &title, const QTableWidget &grid, QWidget *parent)
{
    QPrinter printer;
    applyStoredSettings(settings, name, printer);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    document.setHtml(gridHtml(title, grid));
    document.print(&printer);
}

} // namespace qorid
