#pragma once
// The sequencer: drives an XmSong tick by tick and writes the mixer's voices.
// It knows nothing of any audio device: the output thread, the song tool and
// the tests all drive it the same way, one `tick` per samples-per-tick frames.

#include "music/XmSong.h"

namespace music {

// Playback reset: global volume, speed, tempo, position, the first
// channel-count channels zeroed and bound to voices 0.. in order.
void resetPlayback(XmSong& song, MixVoices& voices, int outputRate);

// Samples per tick = trunc(rate x (1000 / b) / 1000), b = bpm x 2 / 5 in
// single precision, the rest in extended precision (never below 1).
void setTempo(XmSong& song, int bpm);

// One tick: row reading on tick 0, running effects on the others, then the
// song position advances.
void tick(XmSong& song);

// The parts of a tick.
void processRow(XmSong& song);
void processTickEffects(XmSong& song);
void resetInstrumentState(ChannelState& channel, const XmSample& sample);
void autoVibrato(ChannelState& channel, const XmInstrument& instrument);
void applyToVoice(ChannelState& channel, MixVoice& voice, const XmSample& sample, const XmSong& song);

// An instrument's envelope as the envelope steps read it.
struct EnvelopeShape {
    const Envelope& points;
    int count;
    int sustain;
    int loopStart;
    int loopEnd;
    std::uint8_t flags;
};
EnvelopeShape volumeEnvelopeOf(const XmInstrument& instrument);
EnvelopeShape panningEnvelopeOf(const XmInstrument& instrument);

// One tick of an envelope. False when it holds (sustain, last point): then
// neither its position moves nor is an update flag due.
bool advanceEnvelope(EnvelopeState& envelope, const EnvelopeShape& shape, bool keyOff);

// The instrument a channel plays, and the sample its note maps to.
const XmInstrument& channelInstrument(const XmSong& song, const ChannelState& channel);
XmSample& channelSample(const XmInstrument& instrument, const ChannelState& channel);

} // namespace music
