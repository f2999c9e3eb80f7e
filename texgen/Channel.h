#pragma once
// The planes every texture is built from: one byte per pixel for a colour
// component, or one 32-bit pixel (red in bits 16-23, green 8-15, blue 0-7)
// for a whole layer. All are 256 x 256, row-major, and every position wraps
// modulo 256 so that no operator leaves a seam at the image edges.

#include <array>
#include <cstdint>

namespace texgen {

constexpr int imageSide = 256;
constexpr int imageArea = imageSide * imageSide;

using Channel = std::array<std::uint8_t, imageArea>;
using RgbaBuffer = std::array<std::uint32_t, imageArea>;

// Index of column x, row y; both are taken modulo 256, negatives included.
constexpr int pixelIndex(int x, int y) { return ((y & (imageSide - 1)) << 8) | (x & (imageSide - 1)); }

constexpr std::uint32_t packRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red << 16 | green << 8 | blue;
}

// Work space that operators and combiners borrow for the length of one call.
// The generator owns one, so building a texture allocates nothing per step.
struct OperatorScratch {
    Channel channel;
    RgbaBuffer pixels;
};

} // namespace texgen
