/*
 * Reads and writes page definitions, paper sizes and label-sheet rows in the system database, and
 * converts page measures between inches, millimetres and screen pixels. It also checks that a card
 * fits a page's label and turns a page into printer-dot positions. Rows come in through
 * pageFromQuery and go out through pageFields as one RowChange, applied by applyPageChange after
 * save or remove have checked rights and names. The fit checks and labelGridOf each resolve the
 * row's unit with unitOf first and fail on an unknown one. LabelPositions then walks a LabelGrid
 * cell by cell, wrapping to a new page after the last cell.
 */
#include "printing/pagelayout.h"

#include "frame/cachedupdates.h"
#include "frame/userrights.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace qorid {

namespace {

// Both directions of the millimetre conversion use this, so 50.8 mm is 2 inches.
constexpr double kMmPerInch = 25.4;
constexpr qsizetype kPageNameWidth = 50; // APAGENAME's declared width

const QString kPageTable = QStringLiteral("tidPages");
const QString kPageName = QStringLiteral("APAGENAME");

// The columns of tidPages in table order; rows are read and written by these.
const QString kPageColumns = QStringLiteral("APAGENAME, APAGESETUP, AUNITS, IPAGEWIDTH, IPAGEHEIGHT, IPAGETOP, IPAGELEFT, IPAGERIGHT, "
                                            "IPAGEBOTTOM, ILABELTOP, ILABELLEFT, ILABELWIDTH, ILABELHEIGHT, ILABELHGAP, ILABELVGAP, "
                                            "ILABELACROSS, ILABELDOWN");

// Every query and update in this file goes through the GlobalIDHR connection.
const Database &systemDatabase(AppContext &context) { return context.global().connection(ConnectionId::GlobalIDHR); }

// Reads columns by position, so the order of assignments must match kPageColumns: name, paper,
// unit, the twelve measures, then across and down.
PageDefinition pageFromQuery(const QSqlQuery &query)
{
    PageDefinition page;
    int i = 0;
    page.name = query.value(i++).toString();
    page.paper = query.value(i++).toString();
    page.units = query.value(i++).toString();
    for (double *measure : {&page.pageWidth, &page.pageHeight, &page.pageTop, &page.pageLeft, &page.pageRight, &page.pageBottom, &page.labelTop,
                            &page.labelLeft, &page.labelWidth, &page.labelHeight, &page.labelHGap, &page.labelVGap})
        *measure = query.value(i++).toDouble();
    page.across = query.value(i++).toInt();
    page.down = query.value(i++).toInt();
    return page;
}

// Builds one plain field per column carrying its new value. storedName, the name as the row holds
// it now, becomes the old value of the APAGENAME key, so a renamed page is found under its old
// name; for an insert it is empty.
std::vector<FieldChange> pageFields(const PageDefinition &page, const QString &storedName)
{
    const auto field = [](const char *name, const QVariant &value) { return FieldChange{QString::fromLatin1(name), FieldKind::Plain, {}, value}; };
    std::vector<FieldChange> fields{
        field("APAGENAME", page.name),           field("APAGESETUP", page.paper),       field("AUNITS", page.units),
        field("IPAGEWIDTH", page.pageWidth),     field("IPAGEHEIGHT", page.pageHeight), field("IPAGETOP", page.pageTop),
        field("IPAGELEFT", page.pageLeft),       field("IPAGERIGHT", page.pageRight),   field("IPAGEBOTTOM", page.pageBottom),
        field("ILABELTOP", page.labelTop),       field("ILABELLEFT", page.labelLeft),   field("ILABELWIDTH", page.labelWidth),
        field("ILABELHEIGHT", page.labelHeight), field("ILABELHGAP", page.labelHGap),   field("ILABELVGAP", page.labelVGap),
        field("ILABELACROSS", page.across),      field("ILABELDOWN", page.down),
    };
    // The key finds the row by the name it is stored under.
    fields.front().oldValue = storedName;
    return fields;
}

// Wraps the single change in a one-table data set and applies it with the context's audit log and
// identity, so each save or remove is applied and audited on its own.
Status applyPageChange(AppContext &context, RowChange change)
{
    CachedDataSet pages{QStringLiteral("dmglobal"), QStringLiteral("tblPages"), false, {}};
    pages.changes.push_back(std::move(change));
    return applyUpdates(context.auditLog(), systemDatabase(context), {&pages}, context.auditIdentity());
}

Result<PageUnit> unitOf(const PageDefinition &page)
{
    if (const auto unit = pageUnitFromText(page.units))
        return *unit;
    return makeError(
        QStringLiteral("The unit \"%1\" of the page \"%2\" is not known: a page is measured in Inches, MM or Pixels.").arg(page.units, page.name));
}

// Drops the fraction towards zero, so 192.9 gives 192; the callers add 1 afterwards.
int truncated(double value) { return static_cast<int>(std::trunc(value)); }

QString unsuitablePaper(const QString &offered, const QString &required)
{
    return QStringLiteral("The paper you have select is not suitable for this id type. It print IDs at ") + offered
        + QStringLiteral(", this ID requires ") + required + QStringLiteral(".");
}

} // namespace

QString pageUnitText(PageUnit unit)
{
    switch (unit) {
    case PageUnit::Inches: return QStringLiteral("Inches");
    case PageUnit::Millimetres: return QStringLiteral("MM");
    case PageUnit::Pixels: return QStringLiteral("Pixels");
    }
    return {};
}

// Both sides are upper-cased and the text trimmed, so " mm " and "Mm" both give Millimetres; any
// other text gives nothing.
std::optional<PageUnit> pageUnitFromText(const QString &text)
{
    const QString name = text.trimmed().toUpper();
    for (PageUnit unit : {PageUnit::Inches, PageUnit::Millimetres, PageUnit::Pixels}) {
        if (name == pageUnitText(unit).toUpper())
            return unit;
    }
    return std::nullopt;
}

// Goes through inches: 50.8 mm to pixels at 96 per inch is 50.8 / 25.4 = 2 inches, then 2 * 96 =
// 192. pixelsPerInch matters only when one side is Pixels.
double convertPageMeasure(double value, PageUnit from, PageUnit to, double pixelsPerInch)
{
    if (from == to)
        return value;
    const auto inchesOf = [&](double v) {
        switch (from) {
        case PageUnit::Millimetres: return v / kMmPerInch;
        case PageUnit::Pixels: return v / pixelsPerInch;
        case PageUnit::Inches: break;
        }
        return v;
    };
    const double inches = inchesOf(value);
    switch (to) {
    case PageUnit::Millimetres: return inches * kMmPerInch;
    case PageUnit::Pixels: return inches * pixelsPerInch;
    case PageUnit::Inches: break;
    }
    return inches;
}

double truncateDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // A value such as 0.29 is held as 0.28999...; without the nudge it would
    // lose a hundredth every time it passes through here.
    const double scaled = value * scale;
    // The nudge scales with the value and takes its sign, so -0.29 truncates to -0.29 just as 0.29
    // gives 0.29, while 0.2899 at 2 decimals still gives 0.28.
    return std::trunc(scaled + std::copysign(1e-9 * std::max(1.0, std::abs(scaled)), scaled)) / scale;
}

PageDefinitionStore::PageDefinitionStore(AppContext &context) : m_context(context) {}

// Sorted in memory ignoring case, whatever order the database returns.
Result<std::vector<PageDefinition>> PageDefinitionStore::pages() const
{
    auto query = systemDatabase(m_context).query(SqlQuery(QStringLiteral("select %1 from tidPages").arg(kPageColumns)));
    if (!query)
        return makeError(query.error());
    std::vector<PageDefinition> pages;
    while (query->next())
        pages.push_back(pageFromQuery(*query));
    std::sort(pages.begin(), pages.end(),
              [](const PageDefinition &a, const PageDefinition &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    return pages;
}

// Both sides are upper-cased. Only the first row returned is read, and no match gives an empty
// optional rather than an error.
Result<std::optional<PageDefinition>> PageDefinitionStore::page(const QString &name) const
{
    auto query = systemDatabase(m_context).query(
        SqlQuery(QStringLiteral("select %1 from tidPages where upper(APAGENAME) = upper(?)").arg(kPageColumns), {name}));
    if (!query)
        return makeError(query.error());
    if (!query->next())
        return std::optional<PageDefinition>();
    return std::optional<PageDefinition>(pageFromQuery(*query));
}

Status PageDefinitionStore::save(const PageDefinition &page, const QString &originalName)
{
    // The sheets cards are printed on belong to those who print them.
    if (Status allowed = mayPrintCards(m_context); !allowed)
        return allowed;
    // The name is trimmed before every check and before it is stored, so " A4 " is saved as "A4".
    const QString name = page.name.trimmed();
    if (name.isEmpty())
        return makeError(QStringLiteral("A page needs a name."));
    if (name.size() > kPageNameWidth)
        return makeError(QStringLiteral("The page name \"%1\" is longer than %2 characters.").arg(name).arg(kPageNameWidth));

    // For an edit the row is looked up again, so the save fails if it is gone, and storedName
    // takes the case the row holds, which the key needs.
    QString storedName;
    if (!originalName.isEmpty()) {
        const auto stored = this->page(originalName);
        if (!stored)
            return makeError(stored.error());
        if (!*stored)
            return makeError(QStringLiteral("The page \"%1\" no longer exists: another workstation has removed it.").arg(originalName));
        storedName = (*stored)->name;
    }
    // Pages are found by name ignoring case, so two names that differ only in
    // case would make one of them unreachable.
    if (storedName.compare(name, Qt::CaseInsensitive) != 0) {
        // Skipped when only the case changes ("a4" renamed "A4"), since the lookup would find the
        // row being edited.
        const auto clash = this->page(name);
        if (!clash)
            return makeError(clash.error());
        if (*clash)
            return makeError(QStringLiteral("A page named \"%1\" already exists.").arg((*clash)->name));
    }

    PageDefinition row = page;
    row.name = name;
    RowChange change;
    change.kind = storedName.isEmpty() ? ChangeKind::Insert : ChangeKind::Modify;
    change.table = kPageTable;
    change.keyFields = QStringList{kPageName};
    change.fields = pageFields(row, storedName);
    return applyPageChange(m_context, std::move(change));
}

Status PageDefinitionStore::remove(const QString &name)
{
    if (Status allowed = mayPrintCards(m_context); !allowed)
        return allowed;
    // The delete uses the name exactly as stored, and a row already gone is reported instead of
    // deleted.
    const auto stored = page(name);
    if (!stored)
        return makeError(stored.error());
    if (!*stored)
        return makeError(QStringLiteral("The page \"%1\" no longer exists: another workstation has removed it.").arg(name));
    RowChange change;
    change.kind = ChangeKind::Delete;
    change.table = kPageTable;
    change.keyFields = QStringList{kPageName};
    change.fields.push_back({kPageName, FieldKind::Plain, (*stored)->name, QVariant()});
    return applyPageChange(m_context, std::move(change));
}

Result<std::vector<PaperType>> PageDefinitionStore::paperTypes() const
{
    auto query = systemDatabase(m_context).query(SqlQuery(QStringLiteral("select APAPERNAME, IWIDTH, IHEIGHT, AUNITS from tidPaperTypes")));
    if (!query)
        return makeError(query.error());
    std::vector<PaperType> papers;
    while (query->next())
        papers.push_back({query->value(0).toString(), query->value(1).toDouble(), query->value(2).toDouble(), query->value(3).toString()});
    return papers;
}

Result<QStringList> PageDefinitionStore::labelCategories() const
{
    auto query = systemDatabase(m_context).query(SqlQuery(QStringLiteral("select apaper from srwLabel group by apaper")));
    if (!query)
        return makeError(query.error());
    QStringList categories;
    while (query->next())
        categories << query->value(0).toString();
    return categories;
}

Result<std::vector<LabelSheet>> PageDefinitionStore::labelSheets(const QString &category) const
{
    auto query = systemDatabase(m_context).query(
        SqlQuery(QStringLiteral("select APAPER, ADESC, ILABELTOP, ILABELLEFT, ILABELWIDTH, ILABELHEIGHT, ILABELHGAP, ILABELVGAP, "
                                "ILABELACROSS, ILABELDOWN from srwLabel where upper(apaper) = upper(?)"),
                 {category}));
    if (!query)
        return makeError(query.error());
    std::vector<LabelSheet> sheets;
    while (query->next()) {
        LabelSheet sheet;
        sheet.category = query->value(0).toString();
        sheet.description = query->value(1).toString();
        // Measures start at column 2, after APAPER and ADESC, in the select's order.
        int i = 2;
        for (double *measure : {&sheet.labelTop, &sheet.labelLeft, &sheet.labelWidth, &sheet.labelHeight, &sheet.labelHGap, &sheet.labelVGap})
            *measure = query->value(i++).toDouble();
        sheet.across = query->value(i++).toInt();
        sheet.down = query->value(i++).toInt();
        sheets.push_back(sheet);
    }
    return sheets;
}

// The label size in screen pixels is truncated plus one, so a 2-inch label at 96 per inch allows a
// card up to 193 pixels wide and 194 fails. The message gives the label in millimetres, height
// first, each truncated plus one (50.8 shows as 51), against the card's height*width.
Result<std::optional<QString>> printPageFitProblem(const PageDefinition &page, QSize cardPixels, double screenPixelsPerInch)
{
    const auto unit = unitOf(page);
    if (!unit)
        return makeError(unit.error());
    const auto pixels = [&](double v) { return convertPageMeasure(v, *unit, PageUnit::Pixels, screenPixelsPerInch); };
    const auto mm = [&](double v) { return convertPageMeasure(v, *unit, PageUnit::Millimetres, screenPixelsPerInch); };
    // A label of no size holds nothing, however small the card.
    const bool fits = page.labelWidth > 0 && page.labelHeight > 0 && cardPixels.width() <= truncated(pixels(page.labelWidth)) + 1
        && cardPixels.height() <= truncated(pixels(page.labelHeight)) + 1;
    if (fits)
        return std::optional<QString>();
    return std::optional<QString>(unsuitablePaper(QString::number(truncated(mm(page.labelHeight)) + 1) + QStringLiteral("* ")
                                                      + QString::number(truncated(mm(page.labelWidth)) + 1),
                                                  QString::number(cardPixels.height()) + QStringLiteral("*") + QString::number(cardPixels.width())));
}

Result<std::optional<QString>> previewPageFitProblem(const PageDefinition &page, QSize photoFrame, double screenPixelsPerInch)
{
    const auto unit = unitOf(page);
    if (!unit)
        return makeError(unit.error());
    const auto mm = [&](double v) { return convertPageMeasure(v, *unit, PageUnit::Millimetres, screenPixelsPerInch); };
    const bool fits = page.labelWidth > 0 && page.labelHeight > 0 && photoFrame.width() <= truncated(mm(page.labelWidth)) + 1
        && photoFrame.height() <= truncated(mm(page.labelHeight)) + 1;
    if (fits)
        return std::optional<QString>();
    return std::optional<QString>(unsuitablePaper(QString::number(page.labelWidth) + QStringLiteral("* ") + QString::number(page.labelHeight),
                                                  QString::number(photoFrame.width()) + QStringLiteral("*") + QString::number(photoFrame.height())));
}

Result<LabelGrid> labelGridOf(const PageDefinition &page, const SheetPrinter &printer)
{
    const auto unit = unitOf(page);
    if (!unit)
        return makeError(unit.error());
    // The resolutions divide and scale every measure below, so a zero or negative one stops here.
    if (printer.screenPixelsPerInch <= 0 || printer.dotsPerInchX <= 0 || printer.dotsPerInchY <= 0)
        return makeError(QStringLiteral("The printer reports no resolution."));
    const auto pixels = [&](double v) { return convertPageMeasure(v, *unit, PageUnit::Pixels, printer.screenPixelsPerInch); };
    // sx and sy turn screen pixels into printer dots: 300 dpi over 96 per inch gives 3.125.
    const double sx = printer.dotsPerInchX / printer.screenPixelsPerInch;
    const double sy = printer.dotsPerInchY / printer.screenPixelsPerInch;

    // The printer cannot print into its own margin and counts its page from
    // there, so only the part of the page margin beyond it shifts the labels.
    const int printerTop = static_cast<int>(std::lround(printer.physicalOffset.y() / sy));
    const int printerLeft = truncated(printer.physicalOffset.x() / sx);
    LabelGrid grid;
    // At 300 dpi and 96 per inch, a printer margin of 75 dots is 24 pixels and a page top of 0.5
    // inch is 48, so topShift = 48 + 1 - 24 = 25. A printer margin wider than the page's gives 0,
    // never a negative shift.
    grid.topShift = std::max(0, truncated(pixels(page.pageTop)) + 1 - printerTop);
    grid.leftShift = std::max(0, truncated(pixels(page.pageLeft)) + 1 - printerLeft);
    // The shift is added in pixels before scaling: a label top of 0.25 inch (24 pixels) with that
    // shift gives (24 + 25) * 3.125 = 153.125, so first.y is 154.
    grid.first = QPoint(truncated((pixels(page.labelLeft) + grid.leftShift) * sx) + 1, truncated((pixels(page.labelTop) + grid.topShift) * sy) + 1);
    // A step is one label plus one gap, scaled to dots with the same truncate-plus-one.
    grid.stepX = truncated((pixels(page.labelWidth) + pixels(page.labelHGap)) * sx) + 1;
    grid.stepY = truncated((pixels(page.labelHeight) + pixels(page.labelVGap)) * sy) + 1;
    grid.across = page.across;
    grid.down = page.down;
    return grid;
}

LabelPositions::LabelPositions(const LabelGrid &grid) : m_grid(grid), m_position(grid.first) {}

// Counts cells from the current one to the end of the page: with 3 across and 2 down, at row 1
// column 1 that is 6 - (3 + 1) = 2. A grid without labels across or down reports 1, matching
// advance, which starts a new page after every card.
int LabelPositions::remainingOnPage() const
{
    if (m_grid.across <= 0 || m_grid.down <= 0)
        return 1;
    return m_grid.across * m_grid.down - (m_row * m_grid.across + m_column);
}

// Over the long edge the column flips, so with 3 across column 0 becomes 2; over the short edge
// the row flips. The position is rebuilt from first and the steps, not from m_position.
QPoint LabelPositions::backPosition(bool shortEdge) const
{
    if (m_grid.across <= 0 || m_grid.down <= 0)
        return m_grid.first;
    const int column = shortEdge ? m_column : m_grid.across - 1 - m_column;
    const int row = shortEdge ? m_grid.down - 1 - m_row : m_row;
    return QPoint(m_grid.first.x() + column * m_grid.stepX, m_grid.first.y() + row * m_grid.stepY);
}

bool LabelPositions::advance()
{
    // A sheet without labels across or down has no second position.
    if (m_grid.across <= 0 || m_grid.down <= 0) {
        m_position = m_grid.first;
        return true;
    }
    // Moves right within the row, then to the left edge of the next row, and after the last row
    // resets to the first cell and returns true. With 3 across and 2 down the sixth call returns
    // true.
    if (++m_column < m_grid.across) {
        m_position.rx() += m_grid.stepX;
        return false;
    }
    m_column = 0;
    if (++m_row < m_grid.down) {
        m_position = QPoint(m_grid.first.x(), m_position.y() + m_grid.stepY);
        return false;
    }
    m_row = 0;
    m_position = m_grid.first;
    return true;
}

} // namespace qorid
