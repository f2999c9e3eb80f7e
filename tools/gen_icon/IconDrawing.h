#pragma once
// The show's icon: dunes under a swirling sky and a low sun, painted with
// the show's own textures (scene 2's sky and crystal) on a rounded square.
// Made from the texture programs, whose images are pinned byte for byte,
// with plain arithmetic only: the same bytes on every build.

#include <cstdint>
#include <vector>

namespace genicon {

// size x size pixels, RGBA (alpha not premultiplied), top row first; empty
// when a texture program is refused (which the texgen tests rule out).
std::vector<std::uint8_t> drawIcon(int size);

} // namespace genicon
