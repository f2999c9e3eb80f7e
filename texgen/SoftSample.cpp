/*
 * Computes the soft sample the warping operators read, from one pixel and its four diagonal
 * neighbours.
 */
#include "texgen/SoftSample.h"

namespace texgen {

int softSample(const Channel& channel, int column, int row, double fractionX, double fractionY)
{
    const auto at = [&channel](int x, int y) { return double(channel[std::size_t(pixelIndex(x, y))]); };
    const double top = (1.0 - fractionX) * at(column - 1, row - 1) + fractionX * at(column + 1, row - 1);
    const double bottom = (1.0 - fractionX) * at(column - 1, row + 1) + fractionX * at(column + 1, row + 1);
    // Fractions of 0 and 0 give the truncated mean of the upper-left neighbour and the pixel
    // itself.
    return int(0.5 * ((1.0 - fractionY) * top + fractionY * bottom + at(column, row)));
}

} // namespace texgen
