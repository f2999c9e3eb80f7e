#pragma once
// Everything playing changes in a song and its voices between two blocks,
// as a value: the sequencer's song-wide and per-channel state, the mixer's
// voices, and what effects write into the song itself (the samples'
// finetunes, E5x). A field added to any of these structs is kept with the
// rest. Taken from one load of a song, it goes back into that load or
// another of the same blob: the voices' samples are kept as numbers.

#include "music/XmSong.h"

#include <array>
#include <cstdint>
#include <vector>

namespace music {

struct PlayerState {
    SongPlayState play;
    std::array<ChannelState, maxChannels> channels{};
    MixVoices voices{};
    // Per voice: 0 no sample, 1 the song's silent one, 2 + n the n-th
    // sample the song owns (its instruments' in order).
    std::array<std::int32_t, voiceCount> voiceSamples{};
    std::vector<std::int8_t> finetunes; // per sample the song owns
};

// The state of song, whose voices are bound (resetPlayback). Allocates
// only when state holds fewer finetunes than the song has samples.
void captureState(const XmSong& song, PlayerState& state);
// Puts song (its voices bound) in state; false, nothing changed, when the
// state is of a song with another number of samples.
bool restoreState(const PlayerState& state, XmSong& song);

} // namespace music
