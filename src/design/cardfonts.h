#pragma once
// The fonts templates name, on this system.
//
// Templates name Windows fonts ("Times New Roman",
// "Courier New", "MS Sans Serif", "Tahoma"). fontconfig maps the first two
// to metric-compatible faces; the sans-serif faces it does not know are
// given a stand-in here, so that a card looks the same on every workstation.
// A name that is neither installed, nor known to fontconfig, nor one of the
// stand-ins counts as not installed: fontconfig would silently draw it in its
// default face, so the composer reports it instead.

#include "design/cardmodel.h"
#include "design/cardunits.h"

#include <QFont>
#include <QString>

namespace qorid {

// Whether text can be drawn in the font family `family`.
bool isFontFamilyAvailable(const QString &family);

// The error text for a family that is not available.
QString fontUnavailableText(const QString &family);

// The Qt font that draws `font` in card pixels: the character height of its
// points at the design density, its style, and its family or stand-in.
// Sizes of zero or less draw at 8 points, as a font without a height did.
// With another `density` the height is counted in that device's dots (a
// printer's text at its own point size).
QFont qtFontOf(const CardFont &font, DotsPerInch density = kCardDesignDensity);

} // namespace qorid
