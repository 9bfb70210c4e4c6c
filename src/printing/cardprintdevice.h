#pragma once
// Qt's printers as card print devices: an installed printer (see
// printeracquisition.h), or a PDF file whose page is the card.

#include "printing/cardprint.h"

#include <QSize>

#include <memory>

class QPrinter;

namespace qorid {

// Prints on `printer`, which the caller keeps alive.
class PrinterCardDevice final : public CardPrintDevice {
public:
    explicit PrinterCardDevice(QPrinter &printer) : m_printer(printer) {}

    // A PDF file takes the back as its next page; a printer whose driver
    // offers duplex modes prints it on the card's other side.
    BackPlacement backPlacement() const override;
    void prepareSides(std::optional<DuplexEdge> edge) override;
    Status begin(QPainter &painter, const QString &title) override;
    Status newPage(QPainter &painter) override;
    DotsPerInch horizontalDensity() const override;
    DotsPerInch verticalDensity() const override;
    Status end(QPainter &painter) override;

private:
    QString printerText() const;

    QPrinter &m_printer;
};

// The resolution card pictures are printed to PDF at.
inline constexpr DotsPerInch kPdfCardDensity{300.0};

// A PDF file `path` whose one page has the size of a card of `cardPixels`
// (edge to edge, no margins), drawn at `density`.
std::unique_ptr<QPrinter> pdfCardPrinter(const QString &path, QSize cardPixels, DotsPerInch density = kPdfCardDensity);

} // namespace qorid
