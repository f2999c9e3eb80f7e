#pragma once
// Colour gradients: up to 16 stops that map a real value to a colour, with
// period 1 and mirrored for negative values.

#include <array>
#include <cstddef>
#include <cstdint>

namespace texgen {

struct GradientStop {
    std::uint8_t position; // gradient coordinate x 255
    std::uint8_t alpha;    // carried along; reaches no visible result
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

constexpr std::size_t maxGradientStops = 16;

struct Gradient {
    std::uint8_t stopCount = 2; // 2 ... 16 in a checked program
    std::array<GradientStop, maxGradientStops> stops{};
};

// The colour at value (A << 24 | R << 16 | G << 8 | B) for the fractional
// part of |value|: stop 0's colour up to its position, the last stop's past
// the last position, a truncated linear mix in between.
std::uint32_t gradientColour(const Gradient& gradient, float value);

} // namespace texgen
