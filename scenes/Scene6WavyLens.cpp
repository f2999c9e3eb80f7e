/*
 * Rebuilds the lens in place each frame, placing the poles, then the column radii, then the
 * normals.
 */
#include "scenes/Scene6WavyLens.h"

#include <cmath>

namespace scenes {

void WavyLens::build(float a, float x)
{
    placePoles(a, -a);
    for (int k = 0; k < columns; ++k)
        placeColumn(k, (std::cos(cosPhi(k) * double(x)) + 2.0) * double(a));
    computeNormals(FlipNone);
}

} // namespace scenes
