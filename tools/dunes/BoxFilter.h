#pragma once
// Supersampling's last step: a frame drawn at factor x its size averaged
// down, each output pixel the mean of its factor x factor block, rounded to
// the nearest level (halves up), channel by channel.

#include <cstdint>

namespace dunes {

// big: (width * factor) x (height * factor) RGB pixels, top row first;
// small: width x height RGB pixels. factor 1 copies.
void boxFilterDown(const std::uint8_t* big, int width, int height, int factor, std::uint8_t* small);

} // namespace dunes
