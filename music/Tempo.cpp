#include "music/Tempo.h"

#include <algorithm>

namespace music {

void setTempo(XmSong& song, int bpm)
{
    song.play.bpm = bpm;
    const float b = float(2 * bpm) / 5.0f;
    const long double samples = (long double)song.play.outputRate * (1000.0L / (long double)b) / 1000.0L;
    // A tick of no samples would stall the mixer; only broken rates get here.
    song.play.samplesPerTick = std::max<std::int32_t>(1, std::int32_t(std::min<long double>(samples, 1e9L)));
}

} // namespace music
