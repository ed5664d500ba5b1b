#pragma once

namespace glimmercube {

/// Edge length of a home-screen device tile for a list area of width x height logical pixels,
/// given the measured width of the name "GLIMMERCUBE" in the tile's name style: the smaller of
/// (width - 32) and (height - 32), capped at 560, but never below ceil(measured + 64) while the
/// width allows it. Never negative: areas narrower than the margins give 0.
double homeTileSize(double width, double height, double measuredNameWidth);

} // namespace glimmercube
