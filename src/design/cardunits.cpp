/*
 * Turns font point sizes into character heights: at the design density with integer arithmetic
 * rounding halves away from zero, or at any density through lround.
 */
#include "design/cardunits.h"

#include <cmath>
#include <cstdlib>

namespace qorid {

int fontPixelHeight(int points)
{
    // MulDiv(points, 96, 72): rounded, halves away from zero.
    const long long product = static_cast<long long>(points) * static_cast<long long>(kCardDesignDensity.value());
    const long long half = 36;
    return static_cast<int>(product >= 0 ? (product + half) / 72 : -((-product + half) / 72));
}

int fontPixelHeight(int points, DotsPerInch density) { return static_cast<int>(std::lround(points * density.value() / 72.0)); }

} // namespace qorid
