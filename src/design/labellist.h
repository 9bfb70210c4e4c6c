#pragma once
// The label list ("Edit Labels") and the alignment tools ("Align Labels"):
// every text label of the editor canvas as a row with its exact position,
// sorted by a column, and the operations that set one edge of the selected
// rows to a value or space them out.

#include "design/cardmodel.h"
#include "platform/result.h"

#include <QString>

#include <optional>
#include <vector>

namespace qorid {

// The list's columns, in order; "ComName" to "Width" are hidden.
enum class LabelColumn {
    Caption = 0,
    Left,
    Top,
    ComName,
    OldCaption,
    OldLeft,
    OldTop,
    Height,
    Width,
    Bottom,
    Right,
};
inline constexpr int kLabelColumnCount = 11;
// "Caption", "Left", "Top", "ComName", "oldcaption", "oldleft", "oldTop",
// "Height", "Width", "Bottom", "Right".
QString labelColumnTitle(LabelColumn column);
bool isLabelColumnShown(LabelColumn column);

struct LabelRow {
    QString caption;
    int left = 0;
    int top = 0;
    QString name; // the key back to the canvas
    QString oldCaption;
    int oldLeft = 0;
    int oldTop = 0;
    int height = 0;
    int width = 0;
    int bottom = 0; // top + height
    int right = 0;  // left + width
    bool selected = false;

    // The column as the list shows it: numbers as decimal integers.
    QString text(LabelColumn column) const;
};

enum class WithMagStripe {
    No,
    Yes
};

// One row for every text label of `card` in canvas order, the
// magnetic-stripe label only with WithMagStripe::Yes; the old columns take
// the current caption and position.
std::vector<LabelRow> labelRowsOf(const CardModel &card, WithMagStripe magStripe);

// The rows and their sort state.
class LabelList {
public:
    explicit LabelList(std::vector<LabelRow> rows = {}) : m_rows(std::move(rows)) {}

    std::vector<LabelRow> &rows() { return m_rows; }
    const std::vector<LabelRow> &rows() const { return m_rows; }
    // Replaces the rows; the sort state stays.
    void setRows(std::vector<LabelRow> rows) { m_rows = std::move(rows); }

    // A click on a column's header: sorts by it in the current direction,
    // then turns the direction for the next click, whatever its column. The
    // caption compares character codes (case-sensitive); every other column
    // compares whole numbers.
    void sortBy(LabelColumn column);
    // By caption, ascending, without touching the direction (the list on show).
    void sortByCaption();
    std::optional<LabelColumn> sortColumn() const { return m_sortColumn; }
    bool ascendingNext() const { return m_ascending; }

    std::vector<const LabelRow *> selectedRows() const;

private:
    void sort(LabelColumn column, bool ascending);

    std::vector<LabelRow> m_rows;
    std::optional<LabelColumn> m_sortColumn;
    bool m_ascending = true;
};

// ---------------------------------------------------------------------------
// Alignment

enum class AlignEdge {
    Left,
    Right,
    Top,
    Bottom
};
enum class AlignOperation {
    SetEqual,
    SpaceEqually,
    SpaceOut
};

struct AlignParameters {
    AlignEdge edge = AlignEdge::Left;
    AlignOperation operation = AlignOperation::SetEqual;
    int setEqual = 0;
    int startAt = 0;
    int repeatEvery = 0;
};

// The smallest value of the edge's column among the selected rows; 0 when
// none is selected.
int smallestSelectedValue(const std::vector<LabelRow> &rows, AlignEdge edge);

// Runs the operation on the edge's column of the selected rows, then sets
// the column kept in step (Right, Bottom, Left or Top) for every row.
// "Space Equally" and "Space out" deselect each row they place. "Space
// Equally" needs two selected rows to compute an interval: with fewer it
// changes nothing and answers an error.
Status alignRows(std::vector<LabelRow> &rows, const AlignParameters &parameters);

} // namespace qorid
