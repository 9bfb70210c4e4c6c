/*
 * Turns the canvas's text labels into editable rows, sorts them and aligns the selected ones.
 * labelRowsOf fills each row from a label, and LabelList keeps the rows with a sort direction that
 * flips on each header click. alignRows changes one edge column of the selected rows and then, for
 * every row, recomputes the opposite edge from width or height. Each row keeps its original
 * caption and position in the old columns beside the edited ones.
 */
#include "design/labellist.h"

#include "design/cardpainter.h"

#include <algorithm>
#include <cmath>

namespace qorid {

QString labelColumnTitle(LabelColumn column)
{
    switch (column) {
    case LabelColumn::Caption: return QStringLiteral("Caption");
    case LabelColumn::Left: return QStringLiteral("Left");
    case LabelColumn::Top: return QStringLiteral("Top");
    case LabelColumn::ComName: return QStringLiteral("ComName");
    case LabelColumn::OldCaption: return QStringLiteral("oldcaption");
    case LabelColumn::OldLeft: return QStringLiteral("oldleft");
    case LabelColumn::OldTop: return QStringLiteral("oldTop");
    case LabelColumn::Height: return QStringLiteral("Height");
    case LabelColumn::Width: return QStringLiteral("Width");
    case LabelColumn::Bottom: return QStringLiteral("Bottom");
    case LabelColumn::Right: return QStringLiteral("Right");
    }
    // Reached only for a value outside the enumeration, which gets an empty title.
    return {};
}

bool isLabelColumnShown(LabelColumn column)
{
    switch (column) {
    case LabelColumn::Caption:
    case LabelColumn::Left:
    case LabelColumn::Top:
    case LabelColumn::Bottom:
    case LabelColumn::Right: return true;
    default: return false;
    }
}

QString LabelRow::text(LabelColumn column) const
{
    switch (column) {
    case LabelColumn::Caption: return caption;
    case LabelColumn::Left: return QString::number(left);
    case LabelColumn::Top: return QString::number(top);
    case LabelColumn::ComName: return name;
    case LabelColumn::OldCaption: return oldCaption;
    case LabelColumn::OldLeft: return QString::number(oldLeft);
    case LabelColumn::OldTop: return QString::number(oldTop);
    case LabelColumn::Height: return QString::number(height);
    case LabelColumn::Width: return QString::number(width);
    case LabelColumn::Bottom: return QString::number(bottom);
    case LabelColumn::Right: return QString::number(right);
    }
    // As in the title switch, an out-of-range column gives an empty text.
    return {};
}

std::vector<LabelRow> labelRowsOf(const CardModel &card, WithMagStripe magStripe)
{
    std::vector<LabelRow> rows;
    for (const CardText &label : card.texts) {
        // The name test ignores case, so a label named in any case is left out when the stripe is
        // not wanted.
        if (magStripe == WithMagStripe::No && label.name.compare(kMagStripeLabelName, Qt::CaseInsensitive) == 0)
            continue;
        // Height and width come from the label's text area, so Bottom and Right are the far edges
        // of the drawn text.
        const QRect area = textArea(label);
        LabelRow row;
        row.caption = label.text;
        row.left = label.position.x();
        row.top = label.position.y();
        row.name = label.name;
        row.oldCaption = label.text;
        row.oldLeft = row.left;
        row.oldTop = row.top;
        row.height = area.height();
        row.width = area.width();
        row.bottom = row.top + row.height;
        row.right = row.left + row.width;
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Sorting

namespace {

// A column's whole number; a text that is not a number counts as 0.
int numberOf(const LabelRow &row, LabelColumn column)
{
    bool ok = false;
    // The ComName and old-caption columns are text, so they usually count as 0 here and a sort by
    // them leaves the stable order unchanged.
    const int value = row.text(column).toInt(&ok);
    return ok ? value : 0;
}

// -1, 0 or 1.
int compareRows(const LabelRow &a, const LabelRow &b, LabelColumn column)
{
    if (column == LabelColumn::Caption) {
        // Character by character by character code.
        const int order = QString::compare(a.caption, b.caption, Qt::CaseSensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const int x = numberOf(a, column);
    const int y = numberOf(b, column);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void LabelList::sort(LabelColumn column, bool ascending)
{
    // A stable sort, so rows that compare equal keep their relative order through repeated clicks.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const LabelRow &a, const LabelRow &b) {
        const int order = compareRows(a, b, column);
        return ascending ? order < 0 : order > 0;
    });
}

void LabelList::sortBy(LabelColumn column)
{
    m_sortColumn = column;
    sort(column, m_ascending);
    // The direction flips after sorting, so the second click on any column sorts descending,
    // whichever column was clicked first.
    m_ascending = !m_ascending;
}

void LabelList::sortByCaption() { sort(LabelColumn::Caption, true); }

// The pointers refer to elements of the stored rows, so they refer to other rows after a sort and
// stop being valid once the rows are replaced.
std::vector<const LabelRow *> LabelList::selectedRows() const
{
    std::vector<const LabelRow *> selected;
    for (const LabelRow &row : m_rows) {
        if (row.selected)
            selected.push_back(&row);
    }
    return selected;
}

// ---------------------------------------------------------------------------
// Alignment

namespace {

int &edgeValue(LabelRow &row, AlignEdge edge)
{
    switch (edge) {
    case AlignEdge::Left: return row.left;
    case AlignEdge::Right: return row.right;
    case AlignEdge::Top: return row.top;
    case AlignEdge::Bottom: return row.bottom;
    }
    return row.left;
}

// Reads through the mutable overload; the value is returned as a copy, so the row is not changed.
int edgeValue(const LabelRow &row, AlignEdge edge) { return edgeValue(const_cast<LabelRow &>(row), edge); }

// The column of the other side, recomputed from the edge's for every row.
void keepInStep(std::vector<LabelRow> &rows, AlignEdge edge)
{
    for (LabelRow &row : rows) {
        switch (edge) {
        case AlignEdge::Left: row.right = row.left + row.width; break;
        case AlignEdge::Top: row.bottom = row.top + row.height; break;
        case AlignEdge::Right: row.left = row.right - row.width; break;
        case AlignEdge::Bottom: row.top = row.bottom - row.height; break;
        }
    }
}

struct SelectedRange {
    int count = 0;
    int min = 0;
    int max = 0;
};

SelectedRange selectedRange(const std::vector<LabelRow> &rows, AlignEdge edge)
{
    SelectedRange range;
    for (const LabelRow &row : rows) {
        if (!row.selected)
            continue;
        const int value = edgeValue(row, edge);
        // The first selected row sets both min and max; with no selection both stay 0, which
        // smallestSelectedValue then reports.
        range.min = range.count == 0 ? value : std::min(range.min, value);
        range.max = range.count == 0 ? value : std::max(range.max, value);
        ++range.count;
    }
    return range;
}

// The selected row with the smallest value below `max`, the first in list
// order on a tie; nullptr when none is below.
LabelRow *nextBelow(std::vector<LabelRow> &rows, AlignEdge edge, int max)
{
    LabelRow *next = nullptr;
    for (LabelRow &row : rows) {
        // The strict comparison means a row holding exactly max is never picked, and a tie keeps
        // the earlier row in list order.
        if (row.selected && edgeValue(row, edge) < max && (!next || edgeValue(row, edge) < edgeValue(*next, edge)))
            next = &row;
    }
    return next;
}

LabelRow *onlySelected(std::vector<LabelRow> &rows)
{
    LabelRow *only = nullptr;
    for (LabelRow &row : rows) {
        if (!row.selected)
            continue;
        if (only)
            return nullptr;
        only = &row;
    }
    return only;
}

Status spaceEqually(std::vector<LabelRow> &rows, AlignEdge edge)
{
    const SelectedRange range = selectedRange(rows, edge);
    if (range.count < 2)
        return makeError(QStringLiteral("Space Equally needs at least two selected labels to work out the spacing"));
    // With left values 10, 30 and 70, step = (70 - 10) / 2 = 30.
    const double step = double(range.max - range.min) / double(range.count - 1);
    for (int k = 0; k < range.count; ++k) {
        // Rows are taken from the smallest up, and each one placed is deselected so it is not
        // picked again. Continuing the example, 10 stays 10, 30 becomes 40, and on the third pass
        // no row is below 70, so that row keeps its value and stays selected.
        LabelRow *row = nextBelow(rows, edge, range.max);
        if (!row)
            continue;
        // nearbyint rounds to the nearest integer using the current rounding mode, so fractional
        // steps spread the remainder across the rows.
        edgeValue(*row, edge) = static_cast<int>(std::nearbyint(range.min + k * step));
        row->selected = false;
    }
    return Status::success();
}

void spaceOut(std::vector<LabelRow> &rows, AlignEdge edge, int startAt, int repeatEvery)
{
    const SelectedRange range = selectedRange(rows, edge);
    for (int k = 0; k < range.count; ++k) {
        // Values 10, 30 and 70 with start 100 and repeat 20 become 100 and 120; on the third pass
        // nothing is below 70, so the single row still selected takes 140.
        LabelRow *row = nextBelow(rows, edge, range.max);
        if (!row)
            row = onlySelected(rows);
        if (!row)
            continue;
        edgeValue(*row, edge) = startAt + k * repeatEvery;
        row->selected = false;
    }
}

} // namespace

int smallestSelectedValue(const std::vector<LabelRow> &rows, AlignEdge edge) { return selectedRange(rows, edge).min; }

Status alignRows(std::vector<LabelRow> &rows, const AlignParameters &parameters)
{
    Status status;
    switch (parameters.operation) {
    case AlignOperation::SetEqual:
        for (LabelRow &row : rows) {
            if (row.selected)
                edgeValue(row, parameters.edge) = parameters.setEqual;
        }
        break;
    case AlignOperation::SpaceEqually: status = spaceEqually(rows, parameters.edge); break;
    case AlignOperation::SpaceOut: spaceOut(rows, parameters.edge, parameters.startAt, parameters.repeatEvery); break;
    }
    // A failed Space Equally returns before keepInStep, so no column of any row has been changed.
    if (!status)
        return status;
    // Applies to every row, not just the selected ones, so each row's opposite edge agrees with
    // its width or height again.
    keepInStep(rows, parameters.edge);
    return Status::success();
}

} // namespace qorid
