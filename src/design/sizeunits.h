#pragma once
// Measures of a card or a frame in inches, millimetres or screen pixels, as
// the size dialog shows and converts them.

#include <QString>

#include <optional>

namespace qorid {

enum class SizeUnit {
    Inches,
    Millimetres,
    Pixels
};

// "Inches", "mm", "Pixels": the size dialog's list, in this order.
QString sizeUnitText(SizeUnit unit);
// The unit of a list text, compared without regard to case.
std::optional<SizeUnit> sizeUnitFromText(const QString &text);

// The factor that turns a measure in `from` into one in `to` at
// `pixelsPerInch` screen pixels per inch.
double sizeUnitFactor(SizeUnit from, SizeUnit to, double pixelsPerInch);

// Rounds to the nearest whole number, halves to the even neighbour.
double roundHalfToEven(double value);

// A box's number: a decimal number with "." (blanks around it allowed);
// nullopt for anything else.
std::optional<double> parseSizeNumber(const QString &text);

// The text a box holds after converting `value` from `from` to `to`:
// millimetres and pixels are whole numbers (halves to even), inches are
// written unrounded with up to 15 significant digits.
QString convertedSizeText(double value, SizeUnit from, SizeUnit to, double pixelsPerInch);

} // namespace qorid
