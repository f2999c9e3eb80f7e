#pragma once
// What striking an instrument resets in a channel: on a row that names an
// instrument, and when a delayed note (effect EDx) sounds.

#include "music/XmSong.h"

namespace music {

// Volume and panning from the sample; both envelopes, key-off, fadeout,
// auto-vibrato and the tremor counter from the start; the vibrato and
// tremolo phases too, unless their waveform keeps them (4..7). Sets the
// volume and panning flags.
void resetInstrumentState(ChannelState& channel, const XmSample& sample);

} // namespace music
