#pragma once
// Audio output: a ring of 16-bit stereo blocks that the device loops over,
// the thread that refills every block the device has finished with, and the
// per-block record of the song position the application reads, so that it
// follows the music it hears rather than the music mixed two seconds ahead.

#include "music/Mixer.h"
#include "music/XmSong.h"

#include "platform/AudioDevice.h"

#include <cstdint>
#include <memory>

namespace music {

struct BlockPosition {
    std::uint8_t order = 0; // song position reached at the end of the block
    std::uint8_t row = 0;
};

// Sizes at a rate: blocks of 20 ms (frames rounded to a multiple of 4) and a
// ring of 2 seconds; 880 frames, 100 blocks, 88000 frames at 44000 Hz.
struct RingLayout {
    std::int32_t blockLength = 0; // frames
    std::int32_t ringLength = 0;  // frames
    std::int32_t blockCount = 0;
};
RingLayout ringLayoutFor(int rate);

// False when the file callbacks are missing or the device does not open.
// Closes the device held from before; allocates the rings once.
bool openOutput(int rate, std::unique_ptr<platform::AudioDevice> device);
// Resets and closes the device and releases the rings.
void closeOutput();

// Resets the song, mixes the whole ring ahead, starts the device looping it
// and (unless the device is driven by the caller) the output thread. False
// for null or when no output is open. With skipBlocks, that many blocks are
// mixed and thrown away first: the song is heard from there on, every voice
// as it would be had it played from the start.
bool startPlayback(XmSong* song, std::int64_t skipBlocks = 0);
// Stops the output thread and forgets the song; false for null. The device
// goes on looping the last ring content until closeOutput.
bool stopPlayback(XmSong* song);

// One polling step of the output thread, on the caller's thread: refills
// every block the device has finished with. For caller-driven devices only;
// false when nothing is playing or a thread does the work.
bool serviceOutput();

// Mixes the next block of the ring (the write block), records its position
// and hands the block to the device.
void fillBlock();

// The record of the block now audible; zeros when no song plays.
BlockPosition reportedPosition();

// For tools: only song channel `channel` is heard from the next block on
// (its stem); -1 for all of them. The others play on unheard, so the stem
// is exactly that channel's share of the mix. False when no output is open
// or the channel is beyond the mixer's voices.
bool soloChannel(int channel);

// For tools and tests: the ring as the device sees it.
RingLayout currentRingLayout();
const std::int16_t* outputBlock(int block);
BlockPosition blockPosition(int block);

} // namespace music
