#pragma once
// Audio output: the ring of 16-bit stereo blocks the device loops over, the
// thread that refills it behind the play position, and the per-block record
// of the song position the application reads.

#include "music/XmSong.h"

#include <cstdint>

namespace music {

struct BlockPosition {
    std::uint8_t order = 0; // song position reached at the end of the block
    std::uint8_t row = 0;
};

// The song being played; null when none.
XmSong* currentSong();

// Stops the output thread and releases the mix ring and block records;
// false for null.
bool stopPlayback(XmSong* song);

} // namespace music
