/*
 * Computes the thumbnail places and sizes for the image chooser.
 */
#include "capture/thumbnaillayout.h"

namespace qorid {

std::vector<QPoint> thumbnailPositions(int count, QSize box, int windowWidth)
{
    const int step = box.width() < 50 ? 70 : box.width() + 20;
    std::vector<QPoint> positions;
    int x = 10;
    int y = 10;
    for (int i = 0; i < count; ++i) {
        positions.emplace_back(x, y);
        x += step;
        // The wrap is tested after placing, so every row holds at least one thumbnail; a 150-wide
        // box in 800 pixels steps 170 and fits four a row.
        if (x >= windowWidth - step) {
            x = 10;
            y += box.height() + 50;
        }
    }
    return positions;
}

QSize thumbnailSize(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize();
    QSize scaled = picture.height() < picture.width() ? QSize(box.width(), picture.height() * box.width() / picture.width())
                                                      : QSize(picture.width() * box.height() / picture.height(), box.height());
    // For example, 400 × 300 into 150 × 100 gives 150 × 112, which is too tall, so it becomes 133
    // × 100.
    if (scaled.width() > box.width() || scaled.height() > box.height())
        scaled = picture.scaled(box, Qt::KeepAspectRatio);
    return scaled;
}

} // namespace qorid
