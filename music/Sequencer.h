#pragma once
// The sequencer: drives an XmSong tick by tick and writes the mixer's voices.
// It knows nothing of any audio device: the output thread, the song tool and
// the tests all drive it the same way, one `tick` per samples-per-tick frames.

#include "music/XmSong.h"

namespace music {

// Playback reset: global volume, speed, tempo, position, the first
// channel-count channels zeroed and bound to voices 0.. in order.
void resetPlayback(XmSong& song, MixVoices& voices, int outputRate);

// One tick: row reading on tick 0, running effects on the others, then the
// song position advances.
void tick(XmSong& song);

// A listener's jump: the next tick starts row 0 of order (clamped to the
// order list) at once, the notes sounding now ringing on into it.
void jumpToOrder(XmSong& song, int order);

} // namespace music
