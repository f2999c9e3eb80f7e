#include "texgen/DirectionTables.h"

#include "texgen/Constants.h"

#include <cmath>

namespace texgen {

namespace {

// Formula: cosine[i] = (float)cos(i * K) with the product in double;
// sine[i] = (float)sin((float)(i * K)), the product rounded to single first.
// The two differ on purpose: the pinned textures come from tables built this
// way, and it is why direction 192 drifts one column left after its first step.
DirectionTables makeDirectionTables()
{
    DirectionTables tables{};
    for (int i = 0; i < 256; ++i) {
        const double product = double(i) * double(angleStep);
        tables.cosine[std::size_t(i)] = float(std::cos(product));
        tables.sine[std::size_t(i)] = float(std::sin(double(float(product))));
    }
    return tables;
}

} // namespace

const DirectionTables& directionTables()
{
    static const DirectionTables tables = makeDirectionTables();
    return tables;
}

} // namespace texgen
