#pragma once
// Grey-scale PNG output for the generators' preview sheets, through the
// tools' image writer.

#include <span>
#include <string>

namespace genfont {

// Writes an 8-bit grey PNG of width × height row-major pixels; false when the
// file cannot be written or the pixel count does not match.
bool writeGreyPng(const std::string& path, int width, int height, std::span<const unsigned char> pixels);

} // namespace genfont
