#pragma once
// The generator packs a pixel as R << 16 | G << 8 | B, whose bytes in memory
// read B, G, R, 0; GL_RGBA / GL_UNSIGNED_BYTE wants R, G, B, A.

#include <cstddef>
#include <cstdint>
#include <span>

namespace texgen {

// Exchanges bytes 0 and 2 (in memory order) of every pixel; bytes 1 and 3
// stay. Returns the number of pixels.
std::size_t swapRedBlue(std::span<std::uint32_t> pixels);

} // namespace texgen
