#pragma once
// Single-precision constants shared by several texture stages. Each is pinned
// by its bit pattern; the static_asserts check that the decimal digits the
// images were tuned with round to exactly these floats. The patterns go
// through the compilers' __builtin_bit_cast, on which std::bit_cast is built:
// the browser build's standard library predates std::bit_cast.

#include <cstdint>

namespace texgen {

// One step of angle: one unit in the last place below the float nearest
// 2*pi/256, so 256 steps fall just short of a full turn.
constexpr float angleStep = __builtin_bit_cast(float, std::uint32_t{0x3CC90FDA});
static_assert(angleStep == 0.024543691f);

// The float nearest 1/255, slightly above it: 255 * oneOver255 > 1.
constexpr float oneOver255 = __builtin_bit_cast(float, std::uint32_t{0x3B808081});
static_assert(oneOver255 == 0.003921569f);

// Where clamped values land: inside the last gradient interval, never on 1.
constexpr float justBelowOne = __builtin_bit_cast(float, std::uint32_t{0x3F7FFF58});
static_assert(justBelowOne == 0.99999f);

} // namespace texgen
