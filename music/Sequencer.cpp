#include "music/Sequencer.h"

#include "music/Effects.h"
#include "music/InstrumentReset.h"
#include "music/Periods.h"
#include "music/Tempo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace music {

namespace {

// 3.141592 as the single-precision constant the oscillators are built on.
constexpr double pi32 = double(3.141592f);
// 255 / 2^35 (exact in single precision): volume x envelope x fadeout x
// global volume at full scale (2^34) comes out as 127.
constexpr double finalVolumeScale = double(7.4214767664670944e-09f);
constexpr std::int32_t minimumStepFrequency = 100;

const XmPattern& currentPattern(const XmSong& song)
{
    return song.patterns[song.orderTable[std::size_t(song.play.order)]];
}

const PatternCell* currentRowCells(const XmSong& song)
{
    return currentPattern(song).rowCells(song.play.row, song.channelCount);
}

void runEnvelopes(ChannelState& channel, const XmInstrument& instrument)
{
    if ((instrument.volumeFlags & envelopeFlag::on) && !channel.volumeEnvelope.finished) {
        if (advanceEnvelope(channel.volumeEnvelope, instrument.volumeEnvelopeShape(), channel.keyOff != 0))
            channel.updateFlags |= updateFlag::volume;
    }
    if ((instrument.panningFlags & envelopeFlag::on) && !channel.panningEnvelope.finished) {
        if (advanceEnvelope(channel.panningEnvelope, instrument.panningEnvelopeShape(), channel.keyOff != 0))
            channel.updateFlags |= updateFlag::panning;
    }
}

void runFadeout(ChannelState& channel, const XmInstrument& instrument)
{
    if (!channel.keyOff)
        return;
    channel.fadeoutVolume = std::max(0, channel.fadeoutVolume - std::int32_t(instrument.fadeout));
    channel.updateFlags |= updateFlag::volume;
}

void setVoiceTargets(MixVoice& voice)
{
    voice.leftTarget = voice.volume * (255 - voice.pan) / 255;
    voice.rightTarget = voice.volume * voice.pan / 255;
}

const XmInstrument& channelInstrument(const XmSong& song, const ChannelState& channel)
{
    if (channel.instrument >= song.instrumentCount)
        return emptyInstrument;
    return song.instruments[channel.instrument];
}

XmSample& channelSample(XmSong& song, const XmInstrument& instrument, const ChannelState& channel)
{
    const std::uint8_t slot = instrument.sampleMap[channel.note];
    if (slot >= instrument.samples.size() || instrument.samples[slot] == nullptr)
        return song.silentSample;
    return *instrument.samples[slot];
}

void autoVibrato(ChannelState& channel, const XmInstrument& instrument)
{
    const int p = channel.autoVibratoPhase;
    int v = 0;
    switch (instrument.vibratoType) {
    case 0: v = int(std::trunc(std::sin(p * 2 * pi32 / 256) * 64)); break;
    case 1: v = p < 128 ? 64 : -64; break;
    case 2: v = (128 - ((p + 128) % 256)) >> 1; break;
    case 3: v = (128 - ((384 - p) % 256)) >> 1; break;
    default: v = 0; break;
    }
    v *= instrument.vibratoDepth;
    if (instrument.vibratoSweep != 0)
        v = v * channel.autoVibratoSweep / instrument.vibratoSweep;
    v >>= 6;
    channel.vibratoDelta += v;
    channel.autoVibratoSweep = std::min<std::int32_t>(channel.autoVibratoSweep + 1, instrument.vibratoSweep);
    channel.autoVibratoPhase += instrument.vibratoRate;
    if (channel.autoVibratoPhase > 255)
        channel.autoVibratoPhase -= 256;
    channel.updateFlags |= updateFlag::frequency;
}

void applyToVoice(ChannelState& channel, MixVoice& voice, const XmSample& sample, const XmSong& song)
{
    std::uint8_t& flags = channel.updateFlags;
    if (std::int64_t(channel.period) + channel.vibratoDelta == 0)
        flags &= std::uint8_t(~updateFlag::frequency);
    // A change of the global volume reaches every channel at once, as in
    // the tracker, not only the one whose G or H made it.
    if (channel.heardGlobalVolume != song.play.globalVolume)
        flags |= updateFlag::volume;

    if (flags & updateFlag::trigger) {
        voice.sample = &sample;
        if (voice.pendingStartOffset >= sample.loopStart + sample.loopLength)
            voice.pendingStartOffset = 0;
        voice.position32_32 = std::uint64_t(std::uint32_t(voice.pendingStartOffset)) << 32;
        voice.direction = VoiceDirection::forward;
        voice.pendingStartOffset = 0;
        // The note ramps in from silence.
        voice.currentLeft8_8 = 0;
        voice.currentRight8_8 = 0;
        voice.rampFramesRemaining = 0;
        voice.leftRampStep = 0.0f;
        voice.rightRampStep = 0.0f;
    }

    if (flags & updateFlag::volume) {
        float a = float(channel.volumeEnvelope.output);
        a = float(double(channel.volume + channel.tremoloDelta) * a);
        a = float(double(channel.fadeoutVolume) * a);
        a = float(double(song.play.globalVolume) * a);
        voice.volume = std::int32_t(std::trunc(double(a) * finalVolumeScale));
        channel.heardGlobalVolume = song.play.globalVolume;
        setVoiceTargets(voice);
    }

    if (flags & updateFlag::panning) {
        const int p = channel.panning;
        const int e = channel.panningEnvelope.output;
        const int finalPan = p + (e - 32) * ((128 - std::abs(p - 128)) / 32);
        voice.pan = std::clamp(finalPan, 0, 255);
        setVoiceTargets(voice);
    }

    if (flags & updateFlag::frequency) {
        const std::int32_t frequency = periodFrequency(song.linearFrequencies(), channel.period, channel.vibratoDelta);
        voice.frequency = frequency;
        const std::uint64_t stepFrequency = std::uint64_t(std::max(frequency, minimumStepFrequency));
        const std::uint64_t rate = std::uint64_t(song.play.outputRate);
        voice.step32_32 = ((stepFrequency / rate) << 32) | (((stepFrequency % rate) << 32) / rate);
    }

    if (flags & updateFlag::stop) {
        voice.position32_32 = 0;
        voice.sample = nullptr;
        voice.pendingStartOffset = 0;
    }
}

// EDx with x from 1: the tracker leaves the row's note, instrument, volume
// column and effect for tick x; until then the previous note plays on.
bool delaysNote(const PatternCell& cell)
{
    return cell.effect == 0x0E && (cell.parameter >> 4) == 0x0D && (cell.parameter & 0x0F) != 0;
}

// A note (not key-off) reaching a channel: its period and the trigger.
void strikeNote(XmSong& song, ChannelState& channel, const PatternCell& cell, const XmSample& sample, bool portamento)
{
    channel.realNote = std::uint8_t(cell.note + sample.relativeNote - 1);
    channel.notePeriod = notePeriod(song.linearFrequencies(), channel.realNote, sample.finetune);
    if (!portamento)
        channel.period = channel.notePeriod;
    channel.updateFlags = updateFlag::trigger;
}

void readCell(XmSong& song, int index, const PatternCell& cell)
{
    ChannelState& channel = song.channels[std::size_t(index)];
    MixVoice& voice = (*song.voices)[std::size_t(index)];
    const bool portamento = cell.effect == 0x03 || cell.effect == 0x05;
    const bool delayed = delaysNote(cell);
    const bool hasNote = cell.note != 0 && cell.note != keyOffNote && !delayed;

    if (cell.instrument != 0 && !portamento)
        channel.instrument = std::uint8_t(cell.instrument - 1);
    if (hasNote && !portamento)
        channel.note = std::uint8_t(cell.note - 1);
    const XmInstrument& instrument = channelInstrument(song, channel);
    XmSample& sample = channelSample(song, instrument, channel);
    EffectContext context{song, channel, voice, cell, instrument, sample};

    if (channel.lastEffect == 0x07 && cell.effect != 0x07)
        channel.volume += channel.tremoloDelta;
    // A tremolo that goes on holds its last tick's volume over the row's
    // first, as the tracker's does.
    if (cell.effect != 0x07 || channel.lastEffect != 0x07)
        channel.tremoloDelta = 0;
    channel.lastEffect = cell.effect;
    channel.updateFlags = 0;

    if (hasNote)
        strikeNote(song, channel, cell, sample, portamento);
    channel.vibratoDelta = 0;
    channel.updateFlags |= updateFlag::frequency | updateFlag::volume;
    if (!delayed) {
        if (cell.instrument != 0)
            resetInstrumentState(channel, sample);
        if (cell.volume != 0)
            volumeColumnTickZero(context);
        // A note-off that names an instrument keeps the volume it sets.
        if (cell.note == keyOffNote || (cell.effect == 0x14 && cell.parameter == 0)) {
            if (cell.instrument != 0)
                channel.keyOff = 1;
            else
                releaseKey(channel, instrument);
        }
    }
    runEnvelopes(channel, instrument);
    runFadeout(channel, instrument);
    if (!delayed)
        effectTickZero(context);
    autoVibrato(channel, instrument);
    applyToVoice(channel, voice, sample, song);
}

void processRow(XmSong& song)
{
    const PatternCell* cells = currentRowCells(song);
    for (int i = 0; i < song.channelCount; ++i)
        readCell(song, i, cells[i]);
}

// The delayed note of EDx on its tick, as the tracker strikes it: a note
// starts, with the instrument's volume and panning only when the cell names
// one, and the volume column's volume or panning; the envelopes restart in
// any case. So a delayed key-off silences an instrument without volume
// envelope, but one with an envelope holds on at its sustain point.
void strikeDelayedNote(XmSong& song, ChannelState& channel, const PatternCell& cell)
{
    const bool hasNote = cell.note != 0 && cell.note != keyOffNote;
    if (cell.note == keyOffNote)
        releaseKey(channel, channelInstrument(song, channel));
    if (hasNote)
        channel.note = std::uint8_t(cell.note - 1);
    const XmInstrument& instrument = channelInstrument(song, channel);
    const XmSample& sample = channelSample(song, instrument, channel);
    if (hasNote) {
        strikeNote(song, channel, cell, sample, false);
        channel.updateFlags |= updateFlag::frequency;
    }
    if (cell.instrument != 0)
        resetInstrumentState(channel, sample);
    else
        restartInstrumentEnvelopes(channel);
    if (cell.volume >= 0x10 && cell.volume <= 0x50)
        channel.volume = cell.volume - 0x10;
    else if ((cell.volume >> 4) == 0x0C)
        channel.panning = (cell.volume & 0x0F) * 16;
    channel.updateFlags |= updateFlag::volume | updateFlag::panning;
}

void processTickEffects(XmSong& song)
{
    const PatternCell* cells = currentRowCells(song);
    for (int i = 0; i < song.channelCount; ++i) {
        const PatternCell& cell = cells[i];
        ChannelState& channel = song.channels[std::size_t(i)];
        MixVoice& voice = (*song.voices)[std::size_t(i)];
        channel.tremoloDelta = 0;
        channel.vibratoDelta = 0;
        channel.updateFlags = 0;
        if (delaysNote(cell) && song.play.tick == (cell.parameter & 0x0F))
            strikeDelayedNote(song, channel, cell);
        const XmInstrument& instrument = channelInstrument(song, channel);
        XmSample& sample = channelSample(song, instrument, channel);
        EffectContext context{song, channel, voice, cell, instrument, sample};
        runEnvelopes(channel, instrument);
        runFadeout(channel, instrument);
        volumeColumnOtherTick(context);
        effectOtherTick(context);
        autoVibrato(channel, instrument);
        applyToVoice(channel, voice, sample, song);
    }
}

// Where the song goes after this row, as the tracker decides it: one row
// on, back to a loop's row, or (at the pattern's end, on a break or a
// jump) to the break row of the next order or the jump's.
void decideNextPosition(XmSong& song)
{
    SongPlayState& play = song.play;
    std::int32_t row = play.row + 1;
    if (play.loopBack) {
        play.loopBack = false;
        row = play.breakRow;
    }
    play.nextOrder = -1;
    if (row >= currentPattern(song).rowCount || play.leavePattern) {
        row = play.breakRow;
        play.breakRow = 0;
        play.leavePattern = false;
        if (play.jumpOrder >= 0) {
            play.nextOrder = play.jumpOrder;
        } else {
            play.nextOrder = play.order + 1;
            if (play.nextOrder >= song.songLength)
                play.nextOrder = song.restartPosition;
        }
        play.jumpOrder = -1;
    }
    play.nextRow = row;
}

} // namespace

void resetPlayback(XmSong& song, MixVoices& voices, int outputRate)
{
    SongPlayState& play = song.play;
    play = SongPlayState{};
    play.globalVolume = song.initialGlobalVolume;
    play.speed = song.defaultSpeed;
    play.outputRate = outputRate;
    play.order = 0;
    play.row = 0;
    play.nextOrder = -1;
    play.nextRow = -1;
    setTempo(song, song.defaultBpm);
    for (int i = 0; i < song.channelCount; ++i)
        song.channels[std::size_t(i)] = ChannelState{};
    song.voices = &voices;
}

void jumpToOrder(XmSong& song, int order)
{
    SongPlayState& play = song.play;
    play.nextOrder = std::clamp(order, 0, song.songLength - 1);
    play.nextRow = 0;
    play.tick = 0;
    play.patternDelay = 0;
    play.breakRow = 0;
    play.jumpOrder = -1;
    play.loopBack = false;
    play.leavePattern = false;
    play.samplesLeftInTick = 0;
}

void tick(XmSong& song)
{
    SongPlayState& play = song.play;
    if (play.tick != 0)
        processTickEffects(song);
    if (play.tick == 0) {
        if (play.nextOrder >= 0) {
            if (play.nextOrder <= play.order)
                ++play.wrapCount;
            play.order = play.nextOrder;
        }
        if (play.nextRow >= 0)
            play.row = play.nextRow;
        // A break or loop to a row the pattern does not have (a D into a
        // shorter pattern, an E6x loop row left over from a longer one)
        // starts the pattern from its top instead of reading past its end.
        if (play.row >= currentPattern(song).rowCount)
            play.row = 0;
        processRow(song);
        decideNextPosition(song);
    }
    play.tick += 1;
    if (play.tick >= play.speed + play.patternDelay) {
        play.patternDelay = 0;
        play.tick = 0;
    }
}

} // namespace music
