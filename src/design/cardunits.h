#pragma once
// Lengths on a card and on the devices that show it.
//
// Templates measure a card in screen pixels at the density it was designed
// at (96 pixels per inch). A device counts its own dots: the screen at a
// zoom, a printer at 300 dots per inch, a PDF page. Keeping the two apart
// in types stops a pixel count from being used as a printer-dot count.

#include <QSizeF>

namespace qorid {

// Dots of a device per inch.
class DotsPerInch {
public:
    constexpr explicit DotsPerInch(double value) : m_value(value) {}
    constexpr double value() const { return m_value; }

private:
    double m_value;
};

// The density templates are designed at: one card pixel per screen dot.
inline constexpr DotsPerInch kCardDesignDensity{96.0};

// A length in card pixels.
class CardPixels {
public:
    constexpr explicit CardPixels(double value) : m_value(value) {}
    static constexpr CardPixels fromInches(double inches) { return CardPixels(inches * kCardDesignDensity.value()); }
    static constexpr CardPixels fromMm(double mm) { return fromInches(mm / 25.4); }

    constexpr double value() const { return m_value; }
    constexpr double toInches() const { return m_value / kCardDesignDensity.value(); }
    constexpr double toMm() const { return toInches() * 25.4; }
    // The same length in dots of a device of `density`.
    constexpr double toDots(DotsPerInch density) const { return toInches() * density.value(); }

private:
    double m_value;
};

// How many device dots one card pixel covers.
constexpr double dotsPerCardPixel(DotsPerInch density) { return density.value() / kCardDesignDensity.value(); }

// The character height in card pixels of a font of `points` points, as the
// stored templates were laid out with it: points x 96 / 72, rounded to the
// nearest whole pixel (8 pt gives 11 pixels).
int fontPixelHeight(int points);
// The character height in dots of a font of `points` points on a device of
// `density` (a printer's font at its own resolution), rounded the same way.
int fontPixelHeight(int points, DotsPerInch density);

} // namespace qorid
