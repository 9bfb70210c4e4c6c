/*
 * Edits a page layout as the texts of fourteen boxes, twelve measures in the page's unit and two
 * label counts, together with a name, a paper and a unit. startNew and startEdit fill the boxes,
 * choosePaper and applyLabelSheet overwrite some of them, changeUnit converts the measures in
 * place, and definition parses every box back into a PageDefinition, refusing the first one that
 * is not a number. A listed standard paper locks the page size, which is then refilled from the
 * paper's own row on each unit change. pageDoubts lists layouts that can be saved but print oddly.
 */
#include "printing/pageeditor.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <optional>

namespace qorid {

namespace {

// One row per PageBox, indexed by the enum's value: the caption used in messages and the column
// name, whose "ILABEL" part marks the label boxes.
struct BoxInfo {
    const char *caption;
    const char *column;
};

const BoxInfo kBoxes[kPageBoxCount] = {
    {"Page Width", "IPAGEWIDTH"},      {"Page Height", "IPAGEHEIGHT"},   {"Top Margin", "IPAGETOP"},   {"Left Margin", "IPAGELEFT"},
    {"Right Margin", "IPAGERIGHT"},    {"Bottom Margin", "IPAGEBOTTOM"}, {"Label Top", "ILABELTOP"},   {"Label Left", "ILABELLEFT"},
    {"Max Width", "ILABELWIDTH"},      {"Max Height", "ILABELHEIGHT"},   {"Across Gap", "ILABELHGAP"}, {"Down Gap", "ILABELVGAP"},
    {"Labels Across", "ILABELACROSS"}, {"Labels Down", "ILABELDOWN"},
};

bool isCount(PageBox box) { return box == PageBox::Across || box == PageBox::Down; }

// Every box but the two counts holds a measure in the page's unit.
bool isMeasure(PageBox box) { return !isCount(box); }

// Matches the eight label boxes, Label Top to Labels Down, and none of the six page boxes.
bool isLabelColumn(PageBox box) { return pageBoxColumn(box).contains(QStringLiteral("ILABEL")); }

// The number in a box; an empty box counts as 0, as an empty column does.
std::optional<double> numberIn(const QString &text)
{
    const QString trimmed = text.trimmed();
    // An empty box reads as 0, so definition stores 0 for it rather than refusing it.
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    // The C locale reads a dot as the decimal point whatever the system's locale; infinities and
    // NaN are refused as well.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString notANumber(PageBox box, const QString &text)
{
    return QStringLiteral("\"%1\" in %2 is not a number.").arg(text.trimmed(), pageBoxCaption(box));
}

QString unknownUnit(const QString &unit) { return QStringLiteral("the unit \"%1\" is not known; use Inches, MM or Pixels.").arg(unit); }

QString conversionError(const QString &text) { return QStringLiteral("An Error has Occured while corverting ") + text; }

} // namespace

QString pageBoxCaption(PageBox box) { return QString::fromLatin1(kBoxes[static_cast<int>(box)].caption); }

QString pageBoxColumn(PageBox box) { return QString::fromLatin1(kBoxes[static_cast<int>(box)].column); }

PageEditor::PageEditor(std::vector<PaperType> papers, double screenPixelsPerInch) : m_papers(std::move(papers)), m_pixelsPerInch(screenPixelsPerInch)
{
    startNew();
}

void PageEditor::startNew()
{
    m_originalName.clear();
    m_name.clear();
    m_boxes.fill(QString());
    m_unit = pageUnitText(PageUnit::Pixels);
    // "Custom" in a known unit cannot fail.
    (void)choosePaper(kCustomPaper);
}

Status PageEditor::startEdit(const PageDefinition &page)
{
    m_originalName = page.name;
    m_name = page.name;
    m_paper = page.paper;
    m_unit = page.units;
    const double measures[] = {page.pageWidth, page.pageHeight, page.pageTop,    page.pageLeft,    page.pageRight, page.pageBottom,
                               page.labelTop,  page.labelLeft,  page.labelWidth, page.labelHeight, page.labelHGap, page.labelVGap};
    // The first twelve boxes are the measures in kBoxes order, so this array must keep that order;
    // 'g' with 12 significant digits drops trailing zeros.
    for (int i = 0; i < 12; ++i)
        m_boxes[i] = QString::number(measures[i], 'g', 12);
    setBoxText(PageBox::Across, QString::number(page.across));
    setBoxText(PageBox::Down, QString::number(page.down));
    // The size comes from the paper only when the paper is still listed.
    m_sizeLocked =
        std::any_of(m_papers.begin(), m_papers.end(), [&](const PaperType &p) { return p.name.compare(page.paper, Qt::CaseInsensitive) == 0; })
        && page.paper.compare(kCustomPaper, Qt::CaseInsensitive) != 0;
    // The unit is checked only after every box is filled, so a page with an unknown unit still
    // loads for editing and changeUnit can then mend it.
    if (!pageUnitFromText(page.units))
        return makeError(QStringLiteral("The page \"%1\" is measured in a unit that is not known: ").arg(page.name) + unknownUnit(page.units));
    return Status::success();
}

Status PageEditor::choosePaper(const QString &paper)
{
    m_paper = paper;
    // Custom keeps whatever size is shown and only puts 0 into an empty width or height, so
    // choosing Custom never leaves them empty.
    if (paper.compare(kCustomPaper, Qt::CaseInsensitive) == 0) {
        m_sizeLocked = false;
        for (PageBox box : {PageBox::PageWidth, PageBox::PageHeight}) {
            if (boxText(box).trimmed().isEmpty())
                setBoxText(box, QStringLiteral("0"));
        }
        return Status::success();
    }
    const auto found =
        std::find_if(m_papers.begin(), m_papers.end(), [&](const PaperType &p) { return p.name.compare(paper, Qt::CaseInsensitive) == 0; });
    // When the name is not listed, it is already stored and the lock is left as it was.
    if (found == m_papers.end())
        return makeError(QStringLiteral("The paper \"%1\" is not one of the standard paper sizes.").arg(paper));
    m_sizeLocked = true;
    return fillPaperSize(*found);
}

// A standard paper's size comes from its own row, converted once into the
// page's unit and shown as every measure is: a second conversion from the
// shown, already truncated value would shrink the paper at each unit change.
Status PageEditor::fillPaperSize(const PaperType &paper)
{
    const auto from = pageUnitFromText(paper.units);
    const auto to = pageUnitFromText(m_unit);
    if (!from)
        return makeError(conversionError(QStringLiteral("the paper \"%1\": ").arg(paper.name) + unknownUnit(paper.units)));
    if (!to)
        return makeError(conversionError(unknownUnit(m_unit)));
    setBoxText(PageBox::PageWidth, shownMeasure(convertPageMeasure(paper.width, *from, *to, m_pixelsPerInch), *to));
    setBoxText(PageBox::PageHeight, shownMeasure(convertPageMeasure(paper.height, *from, *to, m_pixelsPerInch), *to));
    return Status::success();
}

const PaperType *PageEditor::lockedPaper() const
{
    if (!m_sizeLocked)
        return nullptr;
    const auto found =
        std::find_if(m_papers.begin(), m_papers.end(), [&](const PaperType &p) { return p.name.compare(m_paper, Qt::CaseInsensitive) == 0; });
    // A locked paper that is no longer listed gives null, so its size is then converted like any
    // other measure.
    return found == m_papers.end() ? nullptr : &*found;
}

QStringList PageEditor::changeUnit(const QString &unit)
{
    // Names compare without case, so "mm" after "MM" changes and converts nothing.
    if (unit.compare(m_unit, Qt::CaseInsensitive) == 0)
        return {};
    const auto from = pageUnitFromText(m_unit);
    const auto to = pageUnitFromText(unit);
    const QString previous = m_unit;
    m_unit = unit;
    // From or to a unit that is not known nothing can be converted: the
    // values stay, now read in the new unit, which mends a row whose unit
    // was wrong.
    if (!from)
        return {conversionError(unknownUnit(previous))};
    if (!to)
        return {conversionError(unknownUnit(unit))};
    QStringList errors;
    const PaperType *paper = lockedPaper();
    if (paper) {
        if (const Status filled = fillPaperSize(*paper); !filled)
            errors << filled.error();
    }
    // Empty boxes stay empty and the two counts are never converted; a box that is not a number
    // keeps its text and adds one error while the rest still convert.
    for (PageBox box : kAllPageBoxes) {
        if (!isMeasure(box) || boxText(box).trimmed().isEmpty())
            continue;
        // A locked paper's size was just refilled from its row; converting it here would convert
        // it a second time.
        if (paper && (box == PageBox::PageWidth || box == PageBox::PageHeight))
            continue;
        const auto value = numberIn(boxText(box));
        if (!value) {
            errors << conversionError(notANumber(box, boxText(box)));
            continue;
        }
        setBoxText(box, shownMeasure(convertPageMeasure(*value, *from, *to, m_pixelsPerInch), *to));
    }
    return errors;
}

QStringList PageEditor::applyLabelSheet(const LabelSheet &sheet)
{
    // The sheet's measures are in inches, in the order of the six label measure boxes in
    // kAllPageBoxes; the two counts are copied without conversion.
    const double measures[] = {sheet.labelTop, sheet.labelLeft, sheet.labelWidth, sheet.labelHeight, sheet.labelHGap, sheet.labelVGap};
    const auto to = pageUnitFromText(m_unit);
    QStringList errors;
    int measure = 0;
    for (PageBox box : kAllPageBoxes) {
        if (!isLabelColumn(box))
            continue;
        if (box == PageBox::Across) {
            setBoxText(box, QString::number(sheet.across));
        } else if (box == PageBox::Down) {
            setBoxText(box, QString::number(sheet.down));
        } else if (!to) {
            errors << QStringLiteral("%1: ").arg(pageBoxCaption(box)) + conversionError(unknownUnit(m_unit));
            // The index still advances on failure so that the next box takes its own measure, not
            // this one's.
            ++measure;
        } else {
            setBoxText(box, shownMeasure(convertPageMeasure(measures[measure++], PageUnit::Inches, *to, m_pixelsPerInch), *to));
        }
    }
    return errors;
}

Result<PageDefinition> PageEditor::definition() const
{
    PageDefinition page;
    page.name = m_name.trimmed();
    page.paper = m_paper;
    page.units = m_unit;
    double *measures[] = {&page.pageWidth, &page.pageHeight, &page.pageTop,    &page.pageLeft,    &page.pageRight, &page.pageBottom,
                          &page.labelTop,  &page.labelLeft,  &page.labelWidth, &page.labelHeight, &page.labelHGap, &page.labelVGap};
    for (PageBox box : kAllPageBoxes) {
        const auto value = numberIn(boxText(box));
        // The first box that fails stops the parse, and no definition is returned.
        if (!value)
            return makeError(notANumber(box, boxText(box)));
        if (isMeasure(box)) {
            *measures[index(box)] = *value;
            continue;
        }
        // A count must be whole and no more than 10000 either way: "3" gives 3, "2.5" and "20000"
        // are refused, and an empty box gives 0.
        if (*value != std::trunc(*value) || std::abs(*value) > 10000)
            return makeError(QStringLiteral("\"%1\" in %2 is not a whole number of labels.").arg(boxText(box).trimmed(), pageBoxCaption(box)));
        (box == PageBox::Across ? page.across : page.down) = static_cast<int>(*value);
    }
    return page;
}

QString PageEditor::shownMeasure(double value, PageUnit unit)
{
    // Inches keep two decimals and any other unit none, which is how fillPaperSize and changeUnit
    // show every measure.
    const double shown = truncateDecimals(value, unit == PageUnit::Inches ? 2 : 0);
    // Truncating a small negative value leaves -0, which would show as "-0".
    return QString::number(shown == 0 ? 0.0 : shown, 'g', 12);
}

QStringList pageDoubts(const PageDefinition &page)
{
    QStringList doubts;
    // These are warnings, not refusals: definition accepts zero or negative counts and sizes.
    if (page.across <= 0 || page.down <= 0)
        doubts << QStringLiteral("The page has no labels across or down: every card will be printed on a page of its own.");
    if (page.labelWidth <= 0 || page.labelHeight <= 0)
        doubts << QStringLiteral("The labels have no size: no card will fit them.");
    return doubts;
}

} // namespace qorid
