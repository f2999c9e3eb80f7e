#pragma once
// The sampling rule of the warping operators: the mean of the pixel at
// (column, row) and a mix of its four diagonal neighbours weighted by the
// fractions. Not a bilinear filter: the position's own right and lower
// neighbours take no part, which gives the warps their soft, doubled look.

#include "texgen/Channel.h"

namespace texgen {

// fractionX and fractionY lie in [0, 1); column and row wrap modulo 256.
// Returns trunc(0.5 * ((1-fy) * top + fy * bottom + O(column, row))), 0 ... 255.
int softSample(const Channel& channel, int column, int row, double fractionX, double fractionY);

} // namespace texgen
