#pragma once
// Offline rendering of a song blob through the player's own output path
// (fillBlock into the ring, refilled behind a play position the caller
// moves), for tools that write the song to files.

#include "music/Output.h"
#include "music/SongLoader.h"

#include <cstdint>

namespace music {

// Frames of the song played once through its order list: until it goes
// back (to the restart position, or by a jump to an earlier order), at most
// maxFrames. -1 when the loader refuses the blob (error says why).
std::int64_t songLengthFrames(const void* blob, int rate, std::int64_t maxFrames, LoadError* error = nullptr,
                              LoadMode mode = LoadMode::strict);

class BlockSink {
public:
    virtual ~BlockSink() = default;
    // Block index (0 = the first block mixed), its 16-bit stereo frames and
    // the song position recorded at its end. False stops the rendering.
    virtual bool take(std::int64_t index, const std::int16_t* frames, int frameCount, BlockPosition position) = 0;
};

// Renders blockCount blocks, in order; false with a reason when the blob is
// refused or the sink stopped. With soloChannel >= 0 only that song
// channel is heard (see music::soloChannel): one stem of the mix. With
// snapshots, the player's state is kept there along the way, for a player
// that plays the same blob later (MusicPlayer::snapshots); up to a ring
// past the last block taken.
bool renderSong(const void* blob, int rate, std::int64_t blockCount, BlockSink& sink, LoadError* error = nullptr,
                LoadMode mode = LoadMode::strict, int soloChannel = -1, SongSnapshots* snapshots = nullptr);

} // namespace music
