/*
 * Computes the edge of a square tile from the free area and the width of its name.
 */
#include "core/support/home_layout.h"

#include <algorithm>
#include <cmath>

namespace glimmercube {

namespace {
constexpr double margins = 32.0;
constexpr double largestTile = 560.0;
constexpr double namePadding = 64.0;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}
} // namespace

double homeTileSize(double width, double height, double measuredNameWidth)
{
    const double usableWidth = finiteOrZero(width) - margins;
    const double side = std::min(usableWidth, finiteOrZero(height) - margins);
    // For width 300, height 150 and a name 100 wide, side is 118 but the minimum is 164, so the
    // tile is 164. Limiting the minimum to usableWidth keeps it from growing wider than the area.
    const double minimum = std::min(
        std::ceil(std::max(0.0, finiteOrZero(measuredNameWidth)) + namePadding), usableWidth);
    return std::max(0.0, std::max(std::min(side, largestTile), minimum));
}

} // namespace glimmercube
