#include "frame/ui/gridprinting.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QTextDocument>

namespace qorid {

namespace {

const QString kPrintSettingsFile = QStringLiteral("printset.ini");
const QString kOrientationKey = QStringLiteral("Orientation");
const QString kPaperKey = QStringLiteral("PaperSize");

bool isShown(const QTableWidget &grid, int column) { return !grid.isColumnHidden(column) && grid.columnWidth(column) > 0; }

} // namespace

void applyGridPrintSettings(const Settings &settings, const QString &name, QPrinter &printer)
{
    const IniFile file = settings.localFile(kPrintSettingsFile);
    const QString orientation = file.readString(name, kOrientationKey);
    printer.setPageOrientation(orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0 ? QPageLayout::Landscape
                                                                                                         : QPageLayout::Portrait);
    // The paper by its key ("A4", "Letter"); an unknown key keeps the default.
    const QString paper = file.readString(name, kPaperKey);
    for (int id = 0; !paper.isEmpty() && id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.key() == paper) {
            printer.setPageSize(size);
            break;
        }
    }
}

QString gridHtml(const GridPrintLayout &layout, const QTableWidget &grid)
{
    QString html;
    if (!layout.title.isEmpty())
        html += QStringLiteral("<h3>") + layout.title.toHtmlEscaped() + QStringLiteral("</h3>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse: collapse\"");
    html += layout.centred ? QStringLiteral(" align=\"center\"><tr>") : QStringLiteral("><tr>");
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

QString gridHtml(const QString &title, const QTableWidget &grid) { return gridHtml(GridPrintLayout{title}, grid); }

Status editGridPrintSettings(const Settings &settings, const QString &name, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return Status::success();
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return settings.localFile(kPrintSettingsFile).edit([&](IniDocument &ini) {
        ini.writeString(name, kOrientationKey, landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
        ini.writeString(name, kPaperKey, printer.pageLayout().pageSize().key());
    });
}

void paintGrid(QPrinter &printer, const GridPrintLayout &layout, const QTableWidget &grid)
{
    QTextDocument document;
    document.setHtml(gridHtml(layout, grid));
    if (!layout.pageNumbers) {
        // A document laid out on pages of its own prints as it is; one
        // without a page size gets a page number under every page.
        const QSizeF points = printer.pageLayout().paintRect(QPageLayout::Point).size();
        document.setPageSize(points * (96.0 / 72.0));
    }
    document.print(&printer);
}

void printGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableWidget &grid, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    printer.setDocName(layout.title.isEmpty() ? grid.window()->windowTitle() : layout.title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintGrid(printer, layout, grid);
}

void printGrid(const Settings &settings, const QString &name, const QString &title, const QTableWidget &grid, QWidget *parent)
{
    printGrid(settings, name, GridPrintLayout{title}, grid, parent);
}

void previewGrid(const Settings &settings, const QString &name, const GridPrintLayout &layout, const QTableWidget &grid, QWidget *parent)
{
    QPrinter printer;
    applyGridPrintSettings(settings, name, printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgPreview"));
    preview.setWindowTitle(QStringLiteral("Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&layout, &grid](QPrinter *target) { paintGrid(*target, layout, grid); });
    preview.exec();
}

} // namespace qorid
