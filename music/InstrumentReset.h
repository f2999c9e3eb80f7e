#pragma once
// What striking an instrument resets in a channel (on a row that names an
// instrument, and when a delayed note, effect EDx, sounds), and what a
// key-off releases.

#include "music/XmSong.h"

namespace music {

// Volume and panning from the sample; both envelopes, key-off, fadeout,
// auto-vibrato and the tremor counter from the start; the vibrato and
// tremolo phases too, unless their waveform keeps them (4..7). Sets the
// volume and panning flags.
void resetInstrumentState(ChannelState& channel, const XmSample& sample);

// What striking a note resets when it names no instrument (a delayed note,
// EDx): the envelopes, key-off, fadeout, auto-vibrato, and the vibrato and
// tremolo phases as above; volume and panning stay.
void restartInstrumentEnvelopes(ChannelState& channel);

// A key-off (note-off, or effect K when its tick comes): the envelopes leave
// their sustain points and the fadeout starts. An instrument without volume
// envelope has nothing to release: its volume drops to 0 at once, and a
// later volume command brings the note back, as in the tracker.
void releaseKey(ChannelState& channel, const XmInstrument& instrument);

} // namespace music
