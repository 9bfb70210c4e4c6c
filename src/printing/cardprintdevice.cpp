/*
 * Adapts a QPrinter, borrowed and not owned, to the CardPrintDevice interface, and builds
 * QPrinters that write a card-sized PDF. The device asks the printer's driver for duplex support
 * to decide where backs go and sets the duplex mode before the job starts. Printer failures become
 * error statuses that name the printer or the PDF file; newPage and end abort the job when the
 * printer fails.
 */
#include "printing/cardprintdevice.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace qorid {

QString PrinterCardDevice::printerText() const
{
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("The PDF file %1").arg(QFileInfo(m_printer.outputFileName()).fileName());
    return QStringLiteral("The printer %1").arg(m_printer.printerName());
}

BackPlacement PrinterCardDevice::backPlacement() const
{
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        return BackPlacement::NextPage;
    const QList<QPrinter::DuplexMode> modes = QPrinterInfo(m_printer).supportedDuplexModes();
    // Any offered mode other than DuplexNone counts as duplex, even when the driver supports only
    // one edge.
    const bool duplex = std::any_of(modes.begin(), modes.end(), [](QPrinter::DuplexMode mode) { return mode != QPrinter::DuplexNone; });
    return duplex ? BackPlacement::Duplex : BackPlacement::NextSheet;
}

void PrinterCardDevice::prepareSides(std::optional<DuplexEdge> edge)
{
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        return;
    // Single-sided jobs and printers without duplex are set to DuplexNone explicitly, so a mode
    // left from an earlier two-sided job on the same QPrinter does not carry over.
    if (!edge || backPlacement() != BackPlacement::Duplex) {
        m_printer.setDuplex(QPrinter::DuplexNone);
        return;
    }
    m_printer.setDuplex(*edge == DuplexEdge::Short ? QPrinter::DuplexShortSide : QPrinter::DuplexLongSide);
}

Status PrinterCardDevice::newPage(QPainter &)
{
    if (!m_printer.newPage()) {
        m_printer.abort();
        return makeError(QStringLiteral("%1 could not start the back of the card; the print job was abandoned.").arg(printerText()));
    }
    return Status::success();
}

Status PrinterCardDevice::begin(QPainter &painter, const QString &title)
{
    // The document name is set before painter.begin, since it names the job that begin starts.
    m_printer.setDocName(title);
    if (!painter.begin(&m_printer))
        return makeError(QStringLiteral("%1 could not start the print job \"%2\".").arg(printerText(), title));
    return Status::success();
}

DotsPerInch PrinterCardDevice::horizontalDensity() const { return DotsPerInch(m_printer.logicalDpiX()); }

DotsPerInch PrinterCardDevice::verticalDensity() const { return DotsPerInch(m_printer.logicalDpiY()); }

Status PrinterCardDevice::end(QPainter &painter)
{
    // A printer already in error is aborted before the painter ends, so the partial job is dropped
    // instead of finished.
    if (m_printer.printerState() == QPrinter::Error) {
        m_printer.abort();
        painter.end();
        return makeError(QStringLiteral("%1 failed while printing; the print job was abandoned.").arg(printerText()));
    }
    const bool ended = painter.end();
    if (!ended || m_printer.printerState() == QPrinter::Error)
        return makeError(QStringLiteral("%1 could not finish the print job.").arg(printerText()));
    return Status::success();
}

std::unique_ptr<QPrinter> pdfCardPrinter(const QString &path, QSize cardPixels, DotsPerInch density)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // The resolution is whole dots per inch, e.g. 299.6 becomes 300.
    printer->setResolution(qRound(density.value()));
    printer->setFullPage(true);
    // std::max with 1 keeps a zero or negative pixel size from giving an empty page.
    const QSizeF millimetres(CardPixels(std::max(1, cardPixels.width())).toMm(), CardPixels(std::max(1, cardPixels.height())).toMm());
    // ExactMatch keeps the card's own size instead of snapping to the nearest standard paper size,
    // and zero margins let the card fill the page.
    printer->setPageLayout(QPageLayout(QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    return printer;
}

} // namespace qorid
