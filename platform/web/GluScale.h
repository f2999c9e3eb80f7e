#pragma once
// What gluBuild2DMipmaps does to an image before it reaches the driver, for
// the browser build, whose GLU declares the function but has no body: the
// sizes it picks and its box filter, reproduced step by step in single
// precision (a native test holds them against the system's GLU).

#include <cstdint>
#include <span>

namespace platform {

// The power of two GLU rescales a side of size to: the power nearest to it,
// where a side with 11 as its two leading bits rounds up.
int gluPowerOfTwoFor(int size);

// Scales an image of bytes (components per pixel, rows of rowBytes) from
// widthIn x heightIn to widthOut x heightOut as GLU's box filter does:
// each output pixel averages the input area it covers, edge pixels
// weighted by the part covered, truncated to a byte. Exactly halved sides
// take GLU's 2 x 2 average instead.
void gluScaleBytes(int components, int widthIn, int heightIn, std::span<const std::uint8_t> in, int rowBytes,
                   int widthOut, int heightOut, std::span<std::uint8_t> out);

} // namespace platform
