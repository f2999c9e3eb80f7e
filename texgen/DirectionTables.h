#pragma once
// Cosine and sine of the 256 directions a smear can take (direction i is
// i * angleStep radians, angle 0 along increasing columns, 64 along rows).

#include <array>

namespace texgen {

struct DirectionTables {
    std::array<float, 256> cosine;
    std::array<float, 256> sine;
};

// Filled on first use and read-only afterwards.
const DirectionTables& directionTables();

} // namespace texgen
