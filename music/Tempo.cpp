/*
 * Keeps a song's bpm and its frames per tick in step.
 */
#include "music/Tempo.h"

namespace music {

void setTempo(XmSong& song, int bpm)
{
    song.play.bpm = bpm;
    song.play.samplesPerTick = samplesPerTick(song.play.outputRate, bpm);
}

} // namespace music
