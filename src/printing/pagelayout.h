#pragma once
// Page definitions for printing many cards on one sheet of labels: the rows
// of tidPages, the standard paper sizes (tidPaperTypes), the catalogue of
// commercial label sheets (srwLabel), the conversion between their units,
// the check that a card fits a label, and where each card goes on a sheet.

#include "frame/appcontext.h"
#include "platform/result.h"

#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// The unit every measure of a page row is in. Rows name it "Inches", "MM" or
// "Pixels" (screen pixels); names are compared in upper case.
enum class PageUnit {
    Inches,
    Millimetres,
    Pixels
};

// "Inches", "MM", "Pixels".
QString pageUnitText(PageUnit unit);
// The unit of a row's AUNITS, compared in upper case; nothing for a name
// that is not known.
std::optional<PageUnit> pageUnitFromText(const QString &text);
// `value` in `from` converted to `to` at `pixelsPerInch` screen pixels.
double convertPageMeasure(double value, PageUnit from, PageUnit to, double pixelsPerInch);
// `value` truncated to `decimals` decimals (towards zero).
double truncateDecimals(double value, int decimals);

// One row of tidPages; every measure in `units`.
struct PageDefinition {
    QString name;           // APAGENAME
    QString paper;          // APAGESETUP: "Custom" or a paper name
    QString units;          // AUNITS, as stored
    double pageWidth = 0;   // IPAGEWIDTH
    double pageHeight = 0;  // IPAGEHEIGHT
    double pageTop = 0;     // IPAGETOP
    double pageLeft = 0;    // IPAGELEFT
    double pageRight = 0;   // IPAGERIGHT
    double pageBottom = 0;  // IPAGEBOTTOM
    double labelTop = 0;    // ILABELTOP, from the margin corner
    double labelLeft = 0;   // ILABELLEFT
    double labelWidth = 0;  // ILABELWIDTH ("Max Width")
    double labelHeight = 0; // ILABELHEIGHT ("Max Height")
    double labelHGap = 0;   // ILABELHGAP
    double labelVGap = 0;   // ILABELVGAP
    int across = 0;         // ILABELACROSS
    int down = 0;           // ILABELDOWN
};

// One row of tidPaperTypes.
struct PaperType {
    QString name; // APAPERNAME
    double width = 0;
    double height = 0;
    QString units;
};

// One row of srwLabel; measures in inches.
struct LabelSheet {
    QString category;    // APAPER
    QString description; // ADESC
    double labelTop = 0;
    double labelLeft = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    double labelHGap = 0;
    double labelVGap = 0;
    int across = 0;
    int down = 0;
};

// The three tables in the system database. Every value is bound.
class PageDefinitionStore {
public:
    explicit PageDefinitionStore(AppContext &context);

    Result<std::vector<PageDefinition>> pages() const;
    // The row whose name equals `name` ignoring case; nothing when none does.
    Result<std::optional<PageDefinition>> page(const QString &name) const;
    // Inserts `page`, or updates the row named `originalName` (ignoring case)
    // when that is not empty; one transaction.
    Status save(const PageDefinition &page, const QString &originalName = {});
    Status remove(const QString &name);

    Result<std::vector<PaperType>> paperTypes() const;
    // Every APAPER of the catalogue, grouped.
    Result<QStringList> labelCategories() const;
    // The sheets of one category (compared in upper case).
    Result<std::vector<LabelSheet>> labelSheets(const QString &category) const;

private:
    AppContext &m_context;
};

// The fit check of "Print Page": nothing when a card of `cardPixels`
// (ILENGTH x IHEIGHT) fits the page's label at `screenPixelsPerInch`,
// otherwise the message that says it does not ("The paper you have select
// is not suitable for this id type. ..."). An unknown unit is an error.
Result<std::optional<QString>> printPageFitProblem(const PageDefinition &page, QSize cardPixels, double screenPixelsPerInch);
// The older fit check of "Preview Page", on the template's IEMPWIDTH and
// IEMPHEIGHT against the label size in millimetres.
Result<std::optional<QString>> previewPageFitProblem(const PageDefinition &page, QSize photoFrame, double screenPixelsPerInch);

// What the printer tells about its page, for placing labels on it.
struct SheetPrinter {
    double dotsPerInchX = 300;
    double dotsPerInchY = 300;
    QPointF physicalOffset; // the unprintable margin, in printer dots
    double screenPixelsPerInch = 96;
};

// Where the labels of a page go on the printer's page, in printer dots.
struct LabelGrid {
    QPoint first;
    int stepX = 0;
    int stepY = 0;
    int across = 0;
    int down = 0;
    // The page margins less the printer's own margins, in window pixels
    // (0 when the printer's margin already covers the page's).
    int topShift = 0;
    int leftShift = 0;
};
// The first position and the steps across and down, with the page margins
// less the printer's own margins. An unknown unit is an error.
Result<LabelGrid> labelGridOf(const PageDefinition &page, const SheetPrinter &printer);

// The walk over the positions of a grid: across first, then down, then a
// new page. A grid with no labels across or down places every card at the
// first position of a new page.
class LabelPositions {
public:
    explicit LabelPositions(const LabelGrid &grid);
    // Where the next card goes.
    QPoint current() const { return m_position; }
    // Moves past the card just placed; true when the next card starts a new
    // page.
    bool advance();
    // The positions left on this page, the current one included.
    int remainingOnPage() const;
    // Where the back of the card at the current position goes on the sheet
    // of backs printed after the page: the column order mirrored when the
    // sheet turns over its long edge, the row order over its short edge, so
    // that each back lands behind its front.
    QPoint backPosition(bool shortEdge) const;

private:
    LabelGrid m_grid;
    QPoint m_position;
    int m_column = 0;
    int m_row = 0;
};

} // namespace qorid
