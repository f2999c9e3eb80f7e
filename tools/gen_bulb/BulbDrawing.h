#pragma once
// Scene 1's light bulb: a 256 × 256 intensity image drawn white on black with
// anti-aliased round strokes: the glass outlined by a thick arc, a highlight arc
// inside it and a screw base of four stacked bands below.

#include <vector>

namespace genbulb {

constexpr int bulbImageSize = 256;

constexpr int largeBulbScale = 4; // for pictures taller than 960 pixels

// (bulbImageSize × scale)² row-major intensities (0 empty, 255 full), row 0
// at the top; the same drawing at any scale.
std::vector<unsigned char> drawBulbImage(int scale = 1);

} // namespace genbulb
