#pragma once
// Reads the current read buffer of the current GL context as RGB, top row first.

#include <cstdint>

namespace platform {

bool readFramebufferRgb(std::uint8_t* rgb, int width, int height);

} // namespace platform
