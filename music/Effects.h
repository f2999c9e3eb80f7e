#pragma once
// Effect and volume-column commands, dispatched through tables. Tick 0 runs
// inside processRow after the note, instrument, key-off, envelope and
// fadeout steps; the other ticks inside processTickEffects.

#include "music/XmSong.h"

namespace music {

struct EffectContext {
    XmSong& song;
    ChannelState& channel;
    MixVoice& voice;
    const PatternCell& cell;
    const XmInstrument& instrument;
    XmSample& sample; // this row's sample (the song's silentSample when none)
};

// The cell's effect on tick 0 and on the other ticks (numbers past 0x21 do
// nothing), then the same for its volume column.
void effectTickZero(EffectContext& context);
void effectOtherTick(EffectContext& context);
void volumeColumnTickZero(EffectContext& context);
void volumeColumnOtherTick(EffectContext& context);

} // namespace music
