#pragma once
// Scene 1's light bulb at four times its size, for pictures taller than 960 pixels: generated
// by tools/gen_bulb (`gen_bulb data`) from the same drawing as BulbImage; do not edit.
// 1024 x 1024 intensity bytes row by row, packed in runs (data/RunLength.h).

namespace data {

extern const unsigned char bulbImageLarge[27270];

} // namespace data
