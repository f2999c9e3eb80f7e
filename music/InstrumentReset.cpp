/*
 * Resets a channel when a note strikes and releases its key; resetInstrumentState takes volume and
 * panning from the sample, then restarts everything else through restartInstrumentEnvelopes.
 */
#include "music/InstrumentReset.h"

namespace music {

void resetInstrumentState(ChannelState& channel, const XmSample& sample)
{
    channel.volume = sample.volume;
    channel.panning = sample.panning;
    restartInstrumentEnvelopes(channel);
}

void restartInstrumentEnvelopes(ChannelState& channel)
{
    restartEnvelope(channel.volumeEnvelope, 64);
    restartEnvelope(channel.panningEnvelope, 32);
    channel.keyOff = 0;
    channel.fadeoutVolume = 65536;
    channel.autoVibratoPhase = 0;
    channel.autoVibratoSweep = 0;
    // Waveforms 4..7 keep their phase across notes.
    if ((channel.waveControl & 0x0F) < 4)
        channel.vibratoPhase = 0;
    // The high nibble holds the tremolo waveform and the low nibble the vibrato's.
    if ((channel.waveControl >> 4) < 4)
        channel.tremoloPhase = 0;
    channel.tremorCounter = 0;
    channel.tremorSilent = false;
    channel.updateFlags |= updateFlag::volume | updateFlag::panning;
}

void releaseKey(ChannelState& channel, const XmInstrument& instrument)
{
    channel.keyOff = 1;
    // Only without a volume envelope is the volume dropped here; with one, keyOff alone lets
    // advanceEnvelope move past the sustain point.
    if (!(instrument.volumeFlags & envelopeFlag::on)) {
        channel.volume = 0;
        channel.updateFlags |= updateFlag::volume;
    }
}

} // namespace music
