// The label list's rows, their sorting and the alignment operations.

#include "design/cardpainter.h"
#include "design/labellist.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Rows with the given captions and values of one column, all selected.
std::vector<LabelRow> rowsAt(const std::vector<int> &values, AlignEdge edge, int size = 10)
{
    // Only the field of the chosen edge is set; the other edges keep LabelRow's defaults. Caption
    // and name share the index n, which goes up once per row.
    std::vector<LabelRow> rows;
    int n = 0;
    for (const int value : values) {
        LabelRow row;
        row.caption = QStringLiteral("Row%1").arg(n);
        row.name = QStringLiteral("Label%1").arg(n++);
        row.width = size;
        row.height = size;
        row.selected = true;
        switch (edge) {
        case AlignEdge::Left: row.left = value; break;
        case AlignEdge::Top: row.top = value; break;
        case AlignEdge::Right: row.right = value; break;
        case AlignEdge::Bottom: row.bottom = value; break;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> lefts(const std::vector<LabelRow> &rows)
{
    std::vector<int> values;
    for (const LabelRow &row : rows)
        values.push_back(row.left);
    return values;
}

std::vector<int> tops(const std::vector<LabelRow> &rows)
{
    std::vector<int> values;
    for (const LabelRow &row : rows)
        values.push_back(row.top);
    return values;
}

// Captions come in the list's current row order, so a sort can be checked as one list.
QStringList captions(const LabelList &list)
{
    QStringList texts;
    for (const LabelRow &row : list.rows())
        texts << row.caption;
    return texts;
}

TEST(LabelRows, TakeEveryTextLabelInCanvasOrderWithItsSize)
{
    CardModel card = newCardCanvas(CanvasKind::Editor);
    CardText name;
    name.name = QStringLiteral("Label0");
    name.text = QStringLiteral("Name");
    name.position = QPoint(10, 20);
    card.texts.push_back(name);
    CardText empty;
    empty.name = QStringLiteral("Label1");
    empty.position = QPoint(3, 4);
    card.texts.push_back(empty);

    // Without the stripe only the card's texts are listed, in the order they were added.
    const std::vector<LabelRow> rows = labelRowsOf(card, WithMagStripe::No);
    ASSERT_EQ(rows.size(), 2u);
    // The row's width and height come from the measured text area, so right is 10 + width and
    // bottom is 20 + height.
    const QRect area = textArea(name);
    EXPECT_EQ(rows[0].name, "Label0");
    EXPECT_EQ(rows[0].oldCaption, "Name");
    EXPECT_EQ(QPoint(rows[0].oldLeft, rows[0].oldTop), QPoint(10, 20));
    EXPECT_EQ(rows[0].width, area.width());
    EXPECT_EQ(rows[0].right, 10 + area.width());
    EXPECT_EQ(rows[0].bottom, 20 + area.height());
    EXPECT_EQ(rows[0].text(LabelColumn::Right), QString::number(10 + area.width()));
    // A label with no text still gets a row, with width 0.
    EXPECT_EQ(rows[1].width, 0);

    // With the stripe a "lblMagInfo" row comes first, giving three rows.
    const std::vector<LabelRow> all = labelRowsOf(card, WithMagStripe::Yes);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "lblMagInfo");
}

TEST(LabelRows, ShowTheStatedColumns)
{
    QStringList shown;
    // Every column index is checked; OldCaption exists but is hidden, with a lower-case title.
    for (int column = 0; column < kLabelColumnCount; ++column) {
        if (isLabelColumnShown(LabelColumn(column)))
            shown << labelColumnTitle(LabelColumn(column));
    }
    EXPECT_EQ(shown, QStringList({"Caption", "Left", "Top", "Bottom", "Right"}));
    EXPECT_EQ(labelColumnTitle(LabelColumn::OldCaption), "oldcaption");
}

TEST(LabelListSort, CaptionsByCharacterCodeNumbersByValueDirectionAlternating)
{
    std::vector<LabelRow> rows = rowsAt({30, 4, 200, 4}, AlignEdge::Left);
    rows[0].caption = QStringLiteral("b");
    rows[1].caption = QStringLiteral("_x");
    rows[2].caption = QStringLiteral("B");
    rows[3].caption = QStringLiteral("a");
    LabelList list(rows);
    list.sortByCaption();
    EXPECT_EQ(captions(list), QStringList({"B", "_x", "a", "b"})); // 66, 95, 97, 98
    EXPECT_FALSE(list.sortColumn().has_value());
    EXPECT_TRUE(list.ascendingNext()); // the sort on show is no click

    list.sortBy(LabelColumn::Left); // first click: ascending, as numbers
    EXPECT_EQ(lefts(list.rows()), std::vector<int>({4, 4, 30, 200}));
    list.sortBy(LabelColumn::Caption); // second click, another column: descending
    EXPECT_EQ(captions(list), QStringList({"b", "a", "_x", "B"}));
    list.sortBy(LabelColumn::Left); // third: ascending again
    EXPECT_EQ(lefts(list.rows()), std::vector<int>({4, 4, 30, 200}));
    // The direction flips on each click whatever the column, and sortColumn records the last
    // column clicked.
    EXPECT_EQ(list.sortColumn(), LabelColumn::Left);
}

TEST(Alignment, SpaceEquallyRoundsAndKeepsTheLargestSelected)
{
    std::vector<LabelRow> rows = rowsAt({47, 100, 10}, AlignEdge::Left);
    // Sorted lefts are 10, 47 and 100, so the step is (100 - 10) / 2 = 45 and the middle row moves
    // to 55, with right 55 + 10 = 65. Only the row with the largest value stays selected.
    ASSERT_TRUE(alignRows(rows, {AlignEdge::Left, AlignOperation::SpaceEqually}).ok());
    EXPECT_EQ(lefts(rows), std::vector<int>({55, 100, 10}));
    EXPECT_FALSE(rows[0].selected);
    EXPECT_TRUE(rows[1].selected);
    EXPECT_FALSE(rows[2].selected);
    EXPECT_EQ(rows[0].right, 65);

    // Halves go to the even neighbour: 0, 2.5, 5 -> 0, 2, 5.
    std::vector<LabelRow> halves = rowsAt({0, 1, 5}, AlignEdge::Top);
    // The middle top is 2.5 and rounds to the even 2; bottom becomes 2 + 10 = 12.
    ASSERT_TRUE(alignRows(halves, {AlignEdge::Top, AlignOperation::SpaceEqually}).ok());
    EXPECT_EQ(tops(halves), std::vector<int>({0, 2, 5}));
    EXPECT_EQ(halves[1].bottom, 12);
}

TEST(Alignment, SpaceEquallyOnOneRowIsAnErrorAndChangesNothing)
{
    // "&Apply" leaves only the largest selected; "&OK" runs once more on it.
    std::vector<LabelRow> rows = rowsAt({10, 47, 100}, AlignEdge::Left);
    // The first call leaves only the row at 100 selected; with one selected row the second call
    // fails and changes neither values nor selection.
    ASSERT_TRUE(alignRows(rows, {AlignEdge::Left, AlignOperation::SpaceEqually}).ok());
    const std::vector<int> applied = lefts(rows);
    const Status again = alignRows(rows, {AlignEdge::Left, AlignOperation::SpaceEqually});
    EXPECT_FALSE(again.ok());
    EXPECT_FALSE(again.error().isEmpty());
    EXPECT_EQ(lefts(rows), applied);
    EXPECT_TRUE(rows[2].selected);
}

TEST(Alignment, SpaceOutFromAStartAtAPitch)
{
    std::vector<LabelRow> rows = rowsAt({90, 5, 40}, AlignEdge::Top);
    // Start 20 and pitch 30 place the rows in value order: 5 becomes 20, 40 becomes 50 and 90
    // becomes 80, so bottom is 80 + 10 = 90. Unlike SpaceEqually, no row stays selected.
    ASSERT_TRUE(alignRows(rows, {AlignEdge::Top, AlignOperation::SpaceOut, 0, 20, 30}).ok());
    EXPECT_EQ(tops(rows), std::vector<int>({80, 20, 50}));
    for (const LabelRow &row : rows)
        EXPECT_FALSE(row.selected);
    EXPECT_EQ(rows[0].bottom, 90);

    // Two rows sharing the largest value: neither is taken.
    std::vector<LabelRow> ties = rowsAt({50, 50, 5}, AlignEdge::Top);
    // The two rows tied at 50 keep their values, and only the row at 5 is placed at the start, 0.
    ASSERT_TRUE(alignRows(ties, {AlignEdge::Top, AlignOperation::SpaceOut, 0, 0, 10}).ok());
    EXPECT_EQ(tops(ties), std::vector<int>({50, 50, 0}));
}

TEST(Alignment, SetEqualOnEachEdgeKeepsTheOtherSideInStep)
{
    // Each case gives the box's expected edges after the chosen edge is set to 200 on a 40 by 10
    // box at (7, 3): Left 200 puts right at 240, and Right 200 puts left at 160.
    const struct {
        AlignEdge edge;
        int left, top, right, bottom;
    } cases[] = {
        {AlignEdge::Left, 200, 3, 240, 13},
        {AlignEdge::Right, 160, 3, 200, 13},
        {AlignEdge::Top, 7, 200, 47, 210},
        {AlignEdge::Bottom, 7, 190, 47, 200},
    };
    for (const auto &c : cases) {
        std::vector<LabelRow> rows = rowsAt({0, 0}, AlignEdge::Left);
        for (LabelRow &row : rows) {
            row.left = 7;
            row.top = 3;
            row.width = 40;
            row.height = 10;
            row.right = 47;
            row.bottom = 13;
        }
        // Row 1 is unselected to show that rows left out of the selection keep their place.
        rows[1].selected = false;
        ASSERT_TRUE(alignRows(rows, {c.edge, AlignOperation::SetEqual, 200}).ok());
        EXPECT_EQ(rows[0].left, c.left) << int(c.edge);
        EXPECT_EQ(rows[0].top, c.top) << int(c.edge);
        EXPECT_EQ(rows[0].right, c.right) << int(c.edge);
        EXPECT_EQ(rows[0].bottom, c.bottom) << int(c.edge);
        EXPECT_EQ(rows[1].left, 7);
        EXPECT_EQ(rows[1].top, 3);
    }
}

TEST(Alignment, TheSmallestSelectedValueStartsTheBoxes)
{
    std::vector<LabelRow> rows = rowsAt({30, 12, 50}, AlignEdge::Left);
    rows[1].selected = false;
    // The 12 is on an unselected row, so the smallest selected value is 30; with nothing selected
    // the result is 0.
    EXPECT_EQ(smallestSelectedValue(rows, AlignEdge::Left), 30);
    for (LabelRow &row : rows)
        row.selected = false;
    EXPECT_EQ(smallestSelectedValue(rows, AlignEdge::Left), 0);
}

} // namespace
