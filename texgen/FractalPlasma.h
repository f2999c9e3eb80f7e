#pragma once
// Midpoint-displacement plasma: a tileable field of values in [0, 1) whose
// large features carry the most variation.

#include "texgen/Channel.h"

#include <array>

namespace texgen {

using PlasmaGrid = std::array<float, imageArea>;

// Fills every cell of grid, drawing one textureRand value per new point in a
// fixed order; the caller seeds the sequence. roughness 0 gives a flat 0.5.
void fractalPlasma(PlasmaGrid& grid, int roughness);

} // namespace texgen
