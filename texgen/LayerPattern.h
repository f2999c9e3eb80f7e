#pragma once
// The base patterns a layer is filled with before its operators run: a real
// value per pixel, mapped through the layer's gradient.

#include "texgen/Channel.h"
#include "texgen/FractalPlasma.h"
#include "texgen/Gradient.h"

#include <array>
#include <cstdint>

namespace texgen {

enum class LayerKind : std::uint8_t {
    SinePlasma = 0,      // two crossed nested sines; p0 periods, p1..p4 depths and amplitudes, p5 p6 phases
    FractalPlasma = 1,   // fractalPlasma with roughness p1 from seed p2
    WhiteNoise = 2,      // textureRand / 32767 per pixel from seed p1
    RadialQuadratic = 3, // squared distance from the centre; reaches 1 at sqrt(128 p1) pixels
    RadialLinear = 4,    // distance from the centre; reaches 1 at p1 pixels
    Checker = 5,         // squares of (256 / p0) / 2 pixels
};
constexpr int layerKindCount = 6;

struct LayerPattern {
    LayerKind kind = LayerKind::SinePlasma;
    std::array<std::uint8_t, 7> parameters{1, 1, 1, 1, 1, 0, 0}; // p0 ... p6
};

// Fills red, green and blue with gradientColour(value(x, y)), row by row (the
// order of any random draws). grid is work space for FractalPlasma. Divisors
// of zero (RadialQuadratic and RadialLinear p1, Checker p0) give black.
void fillLayer(const LayerPattern& pattern, const Gradient& gradient, Channel& red, Channel& green, Channel& blue,
               PlasmaGrid& grid);

// What fillLayer costs with pattern and gradient, in the microseconds of
// StepCost: its kind's per-pixel work, or a clear when it can skip that.
std::uint32_t fillCost(const LayerPattern& pattern, const Gradient& gradient);

} // namespace texgen
