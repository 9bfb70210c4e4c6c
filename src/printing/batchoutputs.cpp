// Where the sheets of a batch go: an installed printer, one print job per
// sheet, or one PDF file with a page per sheet.

#include "printing/batchprint.h"
#include "printing/cardprintdevice.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace qorid {

namespace {

class PrinterBatchOutput final : public BatchOutput {
public:
    explicit PrinterBatchOutput(QPrinter &printer) : m_printer(printer), m_device(printer) {}

    // The printer's own paper set-up is kept: a card printer's driver knows
    // its card, a sheet printer has the paper the operator chose.
    BackPlacement backPlacement() const override { return m_device.backPlacement(); }
    void prepareSides(std::optional<DuplexEdge> edge) override { m_device.prepareSides(edge); }
    Status beginSheet(QPainter &painter, QSizeF) override { return m_device.begin(painter, kPrintJobTitle); }
    // A card's back, or a sheet of backs, is the next page of the same job,
    // so that a duplex printer puts it on the other side.
    Status nextSide(QPainter &painter, QSizeF) override { return m_device.newPage(painter); }
    Status endSheet(QPainter &painter) override { return m_device.end(painter); }
    Status finish() override { return Status::success(); }

    SheetPrinter printerGeometry() const override
    {
        SheetPrinter geometry;
        geometry.dotsPerInchX = m_printer.logicalDpiX();
        geometry.dotsPerInchY = m_printer.logicalDpiY();
        geometry.screenPixelsPerInch = kCardDesignDensity.value();
        // The painter's origin is the corner of the printable area; the
        // unprintable margin is what lies between it and the paper's edge.
        if (!m_printer.fullPage()) {
            const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
            const QRectF printable = m_printer.pageRect(QPrinter::DevicePixel);
            geometry.physicalOffset = printable.topLeft() - paper.topLeft();
        }
        return geometry;
    }

private:
    QPrinter &m_printer;
    PrinterCardDevice m_device;
};

// Pages go into a temporary file beside the target, renamed into place by
// finish(): a batch that fails leaves no half-written file, and no card is
// out before the file is.
class PdfBatchOutput final : public BatchOutput {
public:
    explicit PdfBatchOutput(QString path) : m_path(std::move(path)) {}
    Acceptance acceptance() const override { return Acceptance::AtFinish; }
    ~PdfBatchOutput() override
    {
        if (m_painter && m_painter->isActive())
            m_painter->end();
    }

    Status beginSheet(QPainter &painter, QSizeF sheetSize) override
    {
        const QPageSize size(sheetSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        if (!m_writer) {
            if (Status opened = open(); !opened)
                return opened;
            m_writer->setPageSize(size);
            if (!painter.begin(m_writer.get())) {
                m_writer.reset();
                return makeError(QStringLiteral("Cannot write %1").arg(m_path));
            }
            m_painter = &painter;
            return Status::success();
        }
        if (m_painter != &painter)
            return makeError(QStringLiteral("The pages of %1 must be painted by one painter").arg(m_path));
        m_writer->setPageSize(size);
        if (!m_writer->newPage())
            return makeError(QStringLiteral("Cannot add a page to %1").arg(m_path));
        return Status::success();
    }

    Status endSheet(QPainter &) override { return Status::success(); }

    Status finish() override
    {
        if (!m_writer)
            return Status::success(); // no sheet, no file
        // The painter belongs to the batch and is gone after it: let go of
        // it whatever happens.
        const bool ended = !m_painter || !m_painter->isActive() || m_painter->end();
        m_painter = nullptr;
        m_writer.reset();
        if (!ended)
            return makeError(QStringLiteral("Cannot write %1").arg(m_path));
        const QFileInfo target(m_path);
        std::error_code error;
        std::filesystem::rename(m_partial->fileName().toStdString(), target.absoluteFilePath().toStdString(), error);
        if (error)
            return makeError(QStringLiteral("Cannot write %1: %2").arg(m_path, QString::fromStdString(error.message())));
        m_partial->setAutoRemove(false);
        return Status::success();
    }

    SheetPrinter printerGeometry() const override
    {
        SheetPrinter geometry;
        geometry.dotsPerInchX = kPdfCardDensity.value();
        geometry.dotsPerInchY = kPdfCardDensity.value();
        geometry.screenPixelsPerInch = kCardDesignDensity.value();
        return geometry;
    }

private:
    Status open()
    {
        const QFileInfo target(m_path);
        m_partial = std::make_unique<QTemporaryFile>(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
        if (!m_partial->open())
            return makeError(QStringLiteral("Cannot write %1: %2").arg(m_path, m_partial->errorString()));
        m_partial->close();
        m_writer = std::make_unique<QPdfWriter>(m_partial->fileName());
        m_writer->setResolution(qRound(kPdfCardDensity.value()));
        m_writer->setTitle(kPrintJobTitle);
        m_writer->setCreator(kPrintJobTitle);
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return Status::success();
    }

    QString m_path;
    std::unique_ptr<QTemporaryFile> m_partial;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter *m_painter = nullptr;
};

} // namespace

std::unique_ptr<BatchOutput> printerBatchOutput(QPrinter &printer) { return std::make_unique<PrinterBatchOutput>(printer); }

std::unique_ptr<BatchOutput> pdfBatchOutput(const QString &path) { return std::make_unique<PdfBatchOutput>(path); }

} // namespace qorid
