#pragma once
// The tempo: how many output frames a tick lasts. Set by the playback reset
// and by effect Fxx.

#include "music/XmSong.h"

namespace music {

// Samples per tick = trunc(rate x (1000 / b) / 1000), b = bpm x 2 / 5 in
// single precision, the rest in extended precision (never below 1).
void setTempo(XmSong& song, int bpm);

} // namespace music
