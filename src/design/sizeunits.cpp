/*
 * Converts and formats card measures among the three units. sizeUnitFactor gives the multiplier,
 * and convertedSizeText applies it, rounding the whole-number units with roundHalfToEven;
 * parseSizeNumber reads a box's text before any of this.
 */
#include "design/sizeunits.h"

#include <cmath>

namespace qorid {

namespace {

constexpr double kMmPerInch = 25.4;

} // namespace

QString sizeUnitText(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::Inches: return QStringLiteral("Inches");
    case SizeUnit::Millimetres: return QStringLiteral("mm");
    case SizeUnit::Pixels: return QStringLiteral("Pixels");
    }
    return {};
}

std::optional<SizeUnit> sizeUnitFromText(const QString &text)
{
    // Matching ignores case, so "MM" and "mm" both give Millimetres.
    for (const SizeUnit unit : {SizeUnit::Inches, SizeUnit::Millimetres, SizeUnit::Pixels}) {
        if (text.compare(sizeUnitText(unit), Qt::CaseInsensitive) == 0)
            return unit;
    }
    return std::nullopt;
}

double sizeUnitFactor(SizeUnit from, SizeUnit to, double pixelsPerInch)
{
    if (from == to)
        return 1.0;
    switch (from) {
    case SizeUnit::Inches: return to == SizeUnit::Millimetres ? kMmPerInch : pixelsPerInch;
    // At 96 pixels per inch, millimetres to pixels is 96 / 25.4, about 3.78, so 85.6 mm becomes
    // about 323.53 pixels, which convertedSizeText rounds to 324.
    case SizeUnit::Millimetres: return to == SizeUnit::Inches ? 1.0 / kMmPerInch : pixelsPerInch / kMmPerInch;
    case SizeUnit::Pixels: return to == SizeUnit::Inches ? 1.0 / pixelsPerInch : kMmPerInch / pixelsPerInch;
    }
    return 1.0;
}

double roundHalfToEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5)
        return floor;
    if (fraction > 0.5)
        return floor + 1.0;
    // Exactly halfway goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4; for -2.5 the floor
    // -3 is odd, so the result is -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<double> parseSizeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString convertedSizeText(double value, SizeUnit from, SizeUnit to, double pixelsPerInch)
{
    double converted = value * sizeUnitFactor(from, to, pixelsPerInch);
    if (to != SizeUnit::Inches)
        converted = roundHalfToEven(converted);
    // No "-0" for a value that rounds to nothing.
    if (converted == 0.0)
        converted = 0.0;
    return QString::number(converted, 'g', 15);
}

} // namespace qorid
