#pragma once
// Grey-scale PNG output for the generators' preview sheets. The image data is
// kept in stored (uncompressed) deflate blocks, which every PNG reader accepts
// and which needs no compression library.

#include <span>
#include <string>

// Writes an 8-bit grey PNG of width × height row-major pixels; false when the
// file cannot be written or the pixel count does not match.
bool writeGreyPng(const std::string& path, int width, int height, std::span<const unsigned char> pixels);
