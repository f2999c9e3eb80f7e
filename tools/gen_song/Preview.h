#pragma once
// A quick listening render of the Module, for composing before (and apart
// from) the demo's own player. It follows the player's rules for what the
// score uses (volume column, effects 8, 9, A, ECx and R, volume envelopes with
// sustain, fadeout, linear frequencies, 0..127 voice volumes, click ramps) and
// nothing else. The demo's player remains the reference: this is a sketch pad.

#include "SongModule.h"

#include <cstdint>
#include <vector>

namespace gensong {

// Interleaved 16-bit stereo at `rate`, from order 0 row 0 to the end of the
// last order, mixing the channels whose bits are set in `channelMask`.
std::vector<std::int16_t> renderPreview(const Module& module, int rate, unsigned channelMask = 0xFF);

} // namespace gensong
