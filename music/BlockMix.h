#pragma once
// One block of a song into single-precision frames: the sequencer's ticks
// as they fall due between the mixer's chunks. The output thread mixes every
// block it hands the device this way, and a restart mixes the blocks it
// skips unheard the same way, so that both reach the same state.

#include "music/Mixer.h"
#include "music/XmSong.h"

namespace music {

// Mixes the song's next frames into mix (frames x left/right, cleared
// first), its voices the ones bound to it (resetPlayback). With a solo
// voice (0 ... voiceCount - 1), the others play into unheard (frames x 2)
// instead; -1 and null for all of them.
void mixSongBlock(XmSong& song, float* mix, int frames, const RampSettings& ramp, int soloVoice, float* unheard);

} // namespace music
