/*
 * Fills one output block by alternating sequencer ticks with mixer chunks, and carries the samples
 * still owed to the current tick across calls in the song's play state.
 */
#include "music/BlockMix.h"

#include "music/Sequencer.h"

#include <algorithm>

namespace music {

void mixSongBlock(XmSong& song, float* mix, int frames, const RampSettings& ramp, std::uint32_t heardVoices,
                  float* unheard)
{
    std::fill(mix, mix + 2 * frames, 0.0f);
    std::int32_t remaining = song.play.samplesLeftInTick;
    int position = 0;
    while (position < frames) {
        if (remaining == 0) {
            tick(song);
            remaining = song.play.samplesPerTick;
        }
        // A chunk never crosses a tick boundary. With 882 samples per tick, 300 left and 1024
        // frames, the chunks are 300 and then 724, and 158 is stored for the next block.
        const int chunk = std::min(remaining, frames - position);
        if (heardVoices != allVoicesHeard)
            std::fill(unheard, unheard + 2 * chunk, 0.0f);
        mixChunk(*song.voices, mix + 2 * position, chunk, ramp, heardVoices, unheard);
        position += chunk;
        remaining -= chunk;
    }
    song.play.samplesLeftInTick = remaining;
}

} // namespace music
