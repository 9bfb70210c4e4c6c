/*
 * Builds the test pictures whose face position is known: the shipped portrait itself, then five
 * copies drawn onto the photograph without a face at set sizes and offsets, one of them mirrored
 * and one turned grey. place() builds the whole placement as a single transform and maps the
 * measured eye and mouth points through that same transform, so the expected positions follow
 * exactly where the portrait was drawn. If either photograph fails to load, knownPortraits returns
 * an empty list.
 */
#include "capture/portraits.h"

#include <QPainter>

namespace qorid::test {

namespace {

struct Placement {
    const char *name;
    QSize canvas;
    double scale;
    QPointF at;
    bool mirrored;
    bool grey;
};

KnownPortrait place(const QImage &portrait, const QImage &background, const Placement &how)
{
    // The background is stretched to the canvas size, ignoring its proportions, and converted to
    // RGB32 so the painter draws onto a fixed format.
    QImage canvas = background.scaled(how.canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    QTransform transform;
    transform.translate(how.at.x(), how.at.y());
    transform.scale(how.scale, how.scale);
    // Mirroring flips about x = 0 and then shifts back by the portrait's width, so the flipped
    // copy still starts at `at`: an eye at x 263 in a portrait w wide lands at w − 263 before the
    // scaling.
    if (how.mirrored) {
        transform.translate(portrait.width(), 0);
        transform.scale(-1, 1);
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(QPoint(0, 0), portrait);
    painter.end();
    if (how.grey)
        canvas = canvas.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return {QString::fromLatin1(how.name), canvas, transform.map(kPortraitEyes), transform.map(kPortraitMouth)};
}

} // namespace

std::vector<KnownPortrait> knownPortraits()
{
    const QImage portrait(kPortraitFile);
    const QImage background(kNoFaceFile);
    if (portrait.isNull() || background.isNull())
        return {};
    std::vector<KnownPortrait> portraits{{QStringLiteral("as shipped"), portrait, kPortraitEyes, kPortraitMouth}};
    const Placement placements[] = {
        {"small, right of a landscape", {1200, 800}, 0.5, {820, 380}, false, false},
        {"lower left of a tall picture", {800, 1000}, 0.7, {30, 520}, false, false},
        {"mirrored", {1000, 1000}, 0.9, {300, 80}, true, false},
        {"large, partly cut off", {700, 900}, 1.5, {-100, 60}, false, false},
        {"grey", {900, 700}, 0.6, {420, 200}, false, true},
    };
    for (const Placement &placement : placements)
        portraits.push_back(place(portrait, background, placement));
    return portraits;
}

} // namespace qorid::test
