#pragma once
// Where the image chooser puts its thumbnails: left to right from (10, 10),
// a step of the box width + 20 (70 for boxes narrower than 50), a new row
// when the next place reaches the window's width less one step, rows the box
// height + 50 apart (room for the "Select" box under each).

#include <QPoint>
#include <QSize>

#include <vector>

namespace qorid {

inline constexpr int kChooserWidth = 800;
// The thumbnail box when the caller gives none.
inline constexpr QSize kDefaultThumbnailBox{150, 200};
// The "Select" box sits this far under the thumbnail box.
inline constexpr int kSelectBoxGap = 10;
inline constexpr int kSelectBoxWidth = 70;

std::vector<QPoint> thumbnailPositions(int count, QSize box, int windowWidth = kChooserWidth);

// A picture of `picture` size scaled into `box`: a landscape picture takes
// the box width and a proportional height (whole-number division), any
// other the box height and a proportional width; a result that would still
// spill out of the box is fitted into it.
QSize thumbnailSize(QSize picture, QSize box);

} // namespace qorid
