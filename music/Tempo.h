#pragma once
// The tempo: how many output frames a tick lasts. Set by the playback reset
// and by effect Fxx.

#include "music/XmSong.h"

#include <algorithm>
#include <cstdint>

namespace music {

// Samples per tick = trunc(rate x (1000 / b) / 1000), b = bpm x 2 / 5 in
// single precision, the rest in extended precision (never below 1: a tick
// of no samples would stall the mixer; only broken rates get there). Also
// at compile time, for the show's timeline in seconds.
constexpr std::int32_t samplesPerTick(int outputRate, int bpm)
{
    const float b = float(2 * bpm) / 5.0f;
    const long double samples = (long double)outputRate * (1000.0L / (long double)b) / 1000.0L;
    return std::max<std::int32_t>(1, std::int32_t(std::min<long double>(samples, 1e9L)));
}

// Sets the song's tempo and its samples per tick at its output rate.
void setTempo(XmSong& song, int bpm);

} // namespace music
