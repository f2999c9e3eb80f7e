#pragma once
// One block of a song into single-precision frames: the sequencer's ticks
// as they fall due between the mixer's chunks. The output thread mixes every
// block it hands the device this way, and a restart mixes the blocks it
// skips unheard the same way, so that both reach the same state.

#include "music/Mixer.h"
#include "music/XmSong.h"

namespace music {

// Mixes the song's next frames into mix (frames x left/right, cleared
// first), its voices the ones bound to it (resetPlayback). The voices
// whose bits in heardVoices are clear play into unheard (frames x 2)
// instead; allVoicesHeard and null for all of them heard.
void mixSongBlock(XmSong& song, float* mix, int frames, const RampSettings& ramp, std::uint32_t heardVoices,
                  float* unheard);

} // namespace music
