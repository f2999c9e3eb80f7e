// Effect commands and volume-column commands. Each command is one small
// handler; the tables below say which handler serves which number on tick 0
// and on the other ticks of a row.

#include "music/Effects.h"

#include "music/InstrumentReset.h"
#include "music/Periods.h"
#include "music/Tempo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace music {

namespace {

using Handler = void (*)(EffectContext&);

// Holds one command's two handlers. tickZero runs on the row's first tick and otherTicks on each
// later tick of the row. Within this file, name is read only by everyEntryComplete.
struct EffectEntry {
    Handler tickZero;
    Handler otherTicks;
    const char* name;
};

// A slot left out of a table's initialiser would hold null handlers: refused
// when compiling.
template <std::size_t size>
constexpr bool everyEntryComplete(const std::array<EffectEntry, size>& table)
{
    // Runs at compile time through static_assert. A slot missing from an aggregate initialiser is
    // value-initialised, so its pointers and name are null and the check fails here.
    for (const EffectEntry& entry : table) {
        if (entry.tickZero == nullptr || entry.otherTicks == nullptr || entry.name == nullptr || entry.name[0] == '\0')
            return false;
    }
    return true;
}

// Going through float keeps pi at single precision, so the sine amplitudes and their truncation
// follow that rounded value.
constexpr double pi32 = double(3.141592f); // the oscillators' single-precision pi

// Periods that only grow or shrink (2xx, E1y/E2y, X1y/X2y) stop here, so
// that no song, however long it slides, overflows them; far beyond hearing.
constexpr std::int32_t periodLimit = 1 << 24;

// These return the nibbles of a command byte: for 0x4A, high gives 4 and low gives 10.
int high(std::uint8_t v) { return v >> 4; }
int low(std::uint8_t v) { return v & 0x0F; }
// Returns a reference to the row's current tick in the play state. The tick-zero handlers run when
// it is 0.
std::int32_t& tick(EffectContext& c) { return c.song.play.tick; }

// Flags only accumulate here. clearFlags complements within eight bits so that the promoted int is
// cut back to the byte.
void setFlags(EffectContext& c, std::uint8_t flags) { c.channel.updateFlags |= flags; }
void clearFlags(EffectContext& c, std::uint8_t flags) { c.channel.updateFlags &= std::uint8_t(~flags); }

void movePeriod(EffectContext& c, std::int32_t delta)
{
    // Example: a period of 16777000 moved by +400 stops at 16777216 instead of growing further.
    c.channel.period = std::clamp(c.channel.period + delta, -periodLimit, periodLimit);
}

void slidePanning(EffectContext& c, std::int32_t delta)
{
    // Example: a panning of 250 slid by +15 stops at 255, and a panning of 3 slid by -7 stops at
    // 0.
    c.channel.panning = std::clamp(c.channel.panning + delta, 0, 255); // as the tracker slides it
    setFlags(c, updateFlag::panning);
}

// A zero parameter means "reuse the last one": the memory keeps its last non-zero value, so A00
// after A05 slides by 5 again.
void remember(std::uint8_t& memory, std::uint8_t value)
{
    if (value != 0)
        memory = value;
}

// ---- Shared steps --------------------------------------------------------

void volumeSlide(EffectContext& c)
{
    // Reads only the memory. A non-zero up nibble wins over the down nibble, so 0x32 raises the
    // volume by 3 and ignores the 2. The result stays within 0..64.
    const std::uint8_t m = c.channel.volumeSlideMemory;
    if (high(m) != 0)
        c.channel.volume = std::min(64, c.channel.volume + high(m));
    else if (low(m) != 0)
        c.channel.volume = std::max(0, c.channel.volume - low(m));
    // The volume flag is set even when the memory is zero and the volume did not change.
    setFlags(c, updateFlag::volume);
}

// Shared by 3xx, 5xy and the volume column's tone portamento. It moves 4 period units per speed
// unit toward the target and never overshoots: with period 1000, target 980 and speed 8, the step
// is 32, so the period lands on 980.
void tonePortamentoStep(EffectContext& c)
{
    ChannelState& ch = c.channel;
    const std::int32_t step = ch.tonePortamentoSpeed * 4;
    if (ch.period < ch.tonePortamentoTarget)
        ch.period = std::min(ch.period + step, ch.tonePortamentoTarget);
    else if (ch.period > ch.tonePortamentoTarget)
        ch.period = std::max(ch.period - step, ch.tonePortamentoTarget);
    setFlags(c, updateFlag::frequency);
}

// |sin| of a phase of -32..31 (one period over 64 steps), 0..256.
int sineAmplitude(int phase) { return int(std::trunc(std::fabs(std::sin(phase * 2 * pi32 / 64) * 256))); }
// Gives a ramp over 0..248 for non-negative phases (phase 4 gives 32). Negative phases count down
// from 255: -32 gives 255 and -1 gives 255 - 31 * 8 = 7.
int rampAmplitude(int phase) { return phase < 0 ? 255 - (phase & 31) * 8 : (phase & 31) * 8; }

// Computes the vibrato offset from the current phase without stepping it. Callers that want motion
// call vibratoPhaseStep afterwards.
void vibratoValue(EffectContext& c)
{
    ChannelState& ch = c.channel;
    const int phase = ch.vibratoPhase;
    int a = 255; // waveforms 2 and 3: square
    // Only the low two bits of the waveform nibble choose the shape, so E44 picks the same shape
    // as E40.
    switch (ch.waveControl & 3) {
    case 0: a = sineAmplitude(phase); break;
    case 1: a = rampAmplitude(phase); break;
    default: break;
    }
    // Example: a sine peak of 256 at depth 8 gives (2048 >> 7) * 4 = 64 period units.
    a = ((a * ch.vibratoDepth) >> 7) * 4;
    // Phases 0..31 give a negative period offset and -32..-1 a positive one. The offset replaces
    // any earlier one rather than adding to it.
    ch.vibratoDelta = phase >= 0 ? -a : a;
    setFlags(c, updateFlag::frequency);
}

// Adds in eight bits, then folds the result back into -32..31. Phase 30 with speed 5 gives 35,
// which becomes -29.
void stepPhase(std::int8_t& phase, std::uint8_t speed)
{
    int next = std::int8_t(std::uint8_t(std::uint8_t(phase) + speed));
    if (next > 31)
        next -= 64;
    phase = std::int8_t(next);
}

void vibratoPhaseStep(EffectContext& c) { stepPhase(c.channel.vibratoPhase, c.channel.vibratoSpeed); }

// Runs only on the other ticks, since tremoloZero just stores speed and depth. Unlike vibrato, it
// computes the delta and steps the phase in the same call.
void tremolo(EffectContext& c)
{
    ChannelState& ch = c.channel;
    const int phase = ch.tremoloPhase;
    int a = 0;
    switch ((ch.waveControl >> 4) & 3) {
    case 1: a = rampAmplitude(phase); break;
    case 2: a = 255; break;
    default: a = sineAmplitude(phase); break; // 0, and 3 is a sine too
    }
    // Depth scales by >> 6: a sine peak of 256 at depth 4 gives 16 volume steps.
    int d = (a * ch.tremoloDepth) >> 6;
    // The delta is cut so that volume plus delta stays within 0..64. Example: volume 60 with d =
    // 16 in the upper half adds only 4.
    if (phase >= 0) {
        if (ch.volume + d > 64)
            d = 64 - ch.volume;
        ch.tremoloDelta = d;
    } else {
        if (std::int16_t(ch.volume - d) < 0)
            d = ch.volume;
        ch.tremoloDelta = -d;
    }
    stepPhase(ch.tremoloPhase, ch.tremoloSpeed);
    setFlags(c, updateFlag::volume);
}

// Counts one step of an on/off cycle on each other tick. While the counter is at or past the on
// count, the delta cancels the volume. With T12 (on 2, off 3), counts 0 and 1 sound and 2, 3 and 4
// are silent before the counter returns to 0.
void tremor(EffectContext& c)
{
    ChannelState& ch = c.channel;
    // tremorSilent outlives the row, so tremorZero on the next row can keep the silence the last
    // tick left.
    ch.tremorSilent = ch.tremorCounter >= ch.tremorOnTicks;
    if (ch.tremorSilent)
        ch.tremoloDelta = -ch.volume;
    ch.tremorCounter = std::uint8_t(ch.tremorCounter + 1);
    if (ch.tremorCounter >= ch.tremorOnTicks + ch.tremorOffTicks)
        ch.tremorCounter = 0;
    setFlags(c, updateFlag::volume);
}

// Multi-retrig volume change by type: volume x multiply / divide + add.
struct RetrigChange {
    int multiply;
    int divide;
    int add;
};
// Indexed by the high nibble of Rxy, so all 16 types are needed. The change is applied in integer
// arithmetic: type 6 on volume 40 gives 40 * 2 / 3 = 26.
constexpr std::array<RetrigChange, 16> retrigTable = {{
    {1, 1, 0},   // 0: none (and no volume flag)
    {1, 1, -1},  // 1
    {1, 1, -2},  // 2
    {1, 1, -4},  // 3
    {1, 1, -8},  // 4
    {1, 1, -16}, // 5
    {2, 3, 0},   // 6: x 2/3, truncated
    {1, 2, 0},   // 7: halved, rounding down (volumes are never negative here)
    {1, 1, 0},   // 8: unchanged
    {1, 1, 1},   // 9
    {1, 1, 2},   // A
    {1, 1, 4},   // B
    {1, 1, 8},   // C
    {1, 1, 16},  // D
    {3, 2, 0},   // E: x 3/2, truncated toward zero
    {2, 1, 0},   // F: x 2
}};
static_assert(retrigTable.size() == 16);
static_assert(std::all_of(retrigTable.begin(), retrigTable.end(),
                          [](const RetrigChange& change) { return change.multiply != 0 && change.divide != 0; }),
              "a type left out of the table would silence the channel and divide by zero");

// ---- Effects ----------------------------------------------------------

void nothing(EffectContext&) {}

// Cycles on tick % 3. At speed 6, ticks 1 to 5 add offsets x, y, 0, x, y, and the tick-zero
// handler does nothing.
void arpeggioTick(EffectContext& c)
{
    const std::uint8_t xx = c.cell.parameter;
    // 000 is "no effect" and leaves vibratoDelta as it was.
    if (xx == 0)
        return;
    int offset = 0;
    switch (tick(c) % 3) {
    case 1: offset = high(xx); break;
    case 2: offset = low(xx); break;
    default: offset = 0; break;
    }
    ChannelState& ch = c.channel;
    // In linear mode each note of offset is 64 period units. In Amiga mode the offset is the
    // difference between the two notes' periods at the sample's finetune.
    if (c.song.linearFrequencies())
        ch.vibratoDelta = offset * 64;
    else
        ch.vibratoDelta =
            amigaPeriod(ch.realNote + offset, c.sample.finetune) - amigaPeriod(ch.realNote, c.sample.finetune);
    setFlags(c, updateFlag::frequency);
}

void portamentoUpZero(EffectContext& c) { remember(c.channel.portamentoUpMemory, c.cell.parameter); }
// Slides on each other tick only, after dropping any vibrato or arpeggio offset.
void portamentoUpTick(EffectContext& c)
{
    c.channel.vibratoDelta = 0;
    // Lowers the period by 4 per parameter unit and stops at 56 instead of at -periodLimit.
    c.channel.period = std::max(56, c.channel.period - c.channel.portamentoUpMemory * 4);
    setFlags(c, updateFlag::frequency);
}

void portamentoDownZero(EffectContext& c) { remember(c.channel.portamentoDownMemory, c.cell.parameter); }
void portamentoDownTick(EffectContext& c)
{
    c.channel.vibratoDelta = 0;
    movePeriod(c, c.channel.portamentoDownMemory * 4);
    setFlags(c, updateFlag::frequency);
}

// Aims at the period of the note just read. Clearing trigger and frequency stops that note from
// restarting the voice or jumping to its pitch, so the glide starts from the playing period.
void tonePortamentoZero(EffectContext& c)
{
    // A zero parameter keeps the previous speed.
    if (c.cell.parameter != 0)
        c.channel.tonePortamentoSpeed = c.cell.parameter;
    c.channel.tonePortamentoTarget = c.channel.notePeriod;
    clearFlags(c, updateFlag::trigger | updateFlag::frequency);
}
void tonePortamentoTick(EffectContext& c)
{
    c.channel.vibratoDelta = 0;
    tonePortamentoStep(c);
}

// Each nibble is remembered on its own: 4x0 changes only the speed and 40y only the depth.
void vibratoZero(EffectContext& c)
{
    if (high(c.cell.parameter) != 0)
        c.channel.vibratoSpeed = std::uint8_t(high(c.cell.parameter));
    if (low(c.cell.parameter) != 0)
        c.channel.vibratoDepth = std::uint8_t(low(c.cell.parameter));
    vibratoValue(c);
}
// Computes the value first and steps after, so tick 1 hears the same phase tick 0 heard, and the
// first step is heard on tick 2.
void vibratoTick(EffectContext& c)
{
    vibratoValue(c);
    vibratoPhaseStep(c);
}

// Shares the volume slide memory with Axy. The portamento speed stays whatever the last 3xx or
// volume-column portamento left.
void tonePortamentoVolumeSlideZero(EffectContext& c)
{
    c.channel.tonePortamentoTarget = c.channel.notePeriod;
    remember(c.channel.volumeSlideMemory, c.cell.parameter);
    clearFlags(c, updateFlag::trigger | updateFlag::frequency);
}
void tonePortamentoVolumeSlideTick(EffectContext& c)
{
    c.channel.vibratoDelta = 0;
    tonePortamentoStep(c);
    volumeSlide(c);
}

// The parameter feeds the volume slide memory only; the vibrato keeps its last speed and depth.
void vibratoVolumeSlideZero(EffectContext& c)
{
    remember(c.channel.volumeSlideMemory, c.cell.parameter);
    vibratoValue(c);
}
void vibratoVolumeSlideTick(EffectContext& c)
{
    vibratoValue(c);
    vibratoPhaseStep(c);
    volumeSlide(c);
}

void tremoloZero(EffectContext& c)
{
    if (high(c.cell.parameter) != 0)
        c.channel.tremoloSpeed = std::uint8_t(high(c.cell.parameter));
    if (low(c.cell.parameter) != 0)
        c.channel.tremoloDepth = std::uint8_t(low(c.cell.parameter));
}

// Takes the whole byte as the panning, 0..255.
void setPanningZero(EffectContext& c)
{
    c.channel.panning = c.cell.parameter;
    setFlags(c, updateFlag::panning);
}

// The start is the parameter times 256 samples: 910 gives 4096. An offset at or past loopStart +
// loopLength cancels the trigger and sets stop instead. A zero parameter reuses the last offset.
void sampleOffsetZero(EffectContext& c)
{
    remember(c.channel.sampleOffsetMemory, c.cell.parameter);
    // Compared in 64 bits so that neither the product nor the loop sum can overflow.
    const std::int64_t offset = std::int64_t(c.channel.sampleOffsetMemory) * 256;
    if (offset < std::int64_t(c.sample.loopStart) + c.sample.loopLength) {
        c.voice.pendingStartOffset = std::int32_t(offset);
    } else {
        clearFlags(c, updateFlag::trigger);
        setFlags(c, updateFlag::stop);
    }
}

void volumeSlideZero(EffectContext& c) { remember(c.channel.volumeSlideMemory, c.cell.parameter); }

void positionJumpZero(EffectContext& c)
{
    SongPlayState& play = c.song.play;
    // The tracker steps on from the order before B's: a B past the order
    // list goes to order 0, one just past its end to the restart position.
    const int before = c.cell.parameter - 1;
    // Examples with songLength 10: B00 gives before = -1 and so order 0. B0A gives before = 9 and
    // so the restart position. B05 gives order 5. B0B gives before = 10 and so order 0.
    if (before < 0 || before >= c.song.songLength)
        play.jumpOrder = 0;
    else if (before + 1 >= c.song.songLength)
        play.jumpOrder = c.song.restartPosition;
    else
        play.jumpOrder = before + 1;
    // The new pattern starts at row 0 unless a pattern break handled later on the same row
    // overwrites breakRow.
    play.breakRow = 0;
    play.leavePattern = true;
}

void setVolumeZero(EffectContext& c)
{
    c.channel.volume = c.cell.parameter;
    setFlags(c, updateFlag::volume);
}

void patternBreakZero(EffectContext& c)
{
    SongPlayState& play = c.song.play;
    // Reads the parameter as two decimal digits. D1A gives 1 * 10 + 10 = 20. D70 gives 70, which
    // is past 63, so the next pattern starts at row 0.
    const int row = high(c.cell.parameter) * 10 + low(c.cell.parameter);
    play.breakRow = row > 63 ? 0 : row;
    play.leavePattern = true;
}

void speedTempoZero(EffectContext& c)
{
    // Values below 32 set the ticks per row; 32 and above are passed to setTempo.
    if (c.cell.parameter < 32)
        c.song.play.speed = c.cell.parameter;
    else
        setTempo(c.song, c.cell.parameter);
}

void globalVolumeZero(EffectContext& c)
{
    // Clamps to 64 and flags this channel's volume, so this voice's volume is computed again with
    // the new global volume.
    c.song.play.globalVolume = std::min<int>(c.cell.parameter, 64);
    setFlags(c, updateFlag::volume);
}

void globalVolumeSlideZero(EffectContext& c) { remember(c.song.play.globalSlideMemory, c.cell.parameter); }
// The memory lives in the play state, so every channel's H command shares it. A non-zero up nibble
// wins, and the result stays within 0..64.
void globalVolumeSlideTick(EffectContext& c)
{
    SongPlayState& play = c.song.play;
    const std::uint8_t m = play.globalSlideMemory;
    if (high(m) != 0)
        play.globalVolume = std::min(64, play.globalVolume + high(m));
    else if (low(m) != 0)
        play.globalVolume = std::max(0, play.globalVolume - low(m));
}

// Kxx releases the key on tick xx (K00 on the row's first, with the row).
void keyOffTick(EffectContext& c)
{
    // Runs on the other ticks only, so K00 does nothing here. A parameter past the row's last tick
    // never releases the key.
    if (tick(c) == c.cell.parameter)
        releaseKey(c.channel, c.instrument);
}

// Moves only the volume envelope, and only when the instrument's volume envelope is on.
void envelopePositionZero(EffectContext& c)
{
    if (c.instrument.volumeFlags & envelopeFlag::on)
        setEnvelopePosition(c.channel.volumeEnvelope, c.instrument.volumeEnvelopeShape(), c.cell.parameter);
}

// P00 keeps the old memory and sets no flag on tick 0.
void panningSlideZero(EffectContext& c)
{
    if (c.cell.parameter != 0) {
        c.channel.panningSlideMemory = c.cell.parameter;
        setFlags(c, updateFlag::panning);
    }
}
void panningSlideTick(EffectContext& c)
{
    ChannelState& ch = c.channel;
    const std::uint8_t m = ch.panningSlideMemory;
    // A memory above 15 has a non-zero high nibble, which wins: 0x12 slides right by 1 and 0x05
    // left by 5. The result stays within 0..255.
    if (m > 15)
        ch.panning = std::min(255, ch.panning + high(m));
    else if (low(m) != 0)
        ch.panning = std::max(0, ch.panning - low(m));
    setFlags(c, updateFlag::panning);
}

// Both nibbles are stored together, and only for a non-zero parameter, so R00 repeats the last
// type and interval.
void multiRetrigZero(EffectContext& c)
{
    if (c.cell.parameter != 0) {
        c.channel.retrigVolumeType = std::uint8_t(high(c.cell.parameter));
        c.channel.retrigInterval = std::uint8_t(low(c.cell.parameter));
    }
}
void multiRetrigTick(EffectContext& c)
{
    ChannelState& ch = c.channel;
    // Example: R83 at speed 6 retriggers only on tick 3. An interval of 0 never retriggers.
    if (ch.retrigInterval == 0 || tick(c) % ch.retrigInterval != 0)
        return;
    if (ch.retrigVolumeType != 0) {
        const RetrigChange& change = retrigTable[ch.retrigVolumeType];
        // Examples: type A on volume 60 gives 62, and type F on volume 40 gives 80, which is
        // clamped to 64.
        ch.volume = std::clamp(ch.volume * change.multiply / change.divide + change.add, 0, 64);
        setFlags(c, updateFlag::volume);
    }
    setFlags(c, updateFlag::trigger);
}

void tremorZero(EffectContext& c)
{
    if (c.cell.parameter != 0) {
        // Each nibble counts one tick more than written: T10 means 2 ticks on and 1 off.
        c.channel.tremorOnTicks = std::uint8_t(high(c.cell.parameter) + 1);
        c.channel.tremorOffTicks = std::uint8_t(low(c.cell.parameter) + 1);
    }
    // The tracker counts tremor on the row's other ticks only: the first
    // stays as the last tick left it.
    if (c.channel.tremorSilent)
        c.channel.tremoloDelta = -c.channel.volume;
    setFlags(c, updateFlag::volume);
}

// X1y lowers and X2y raises the period by y itself, with no factor of 4, once per row. Each
// direction has its own memory, and other high nibbles do nothing.
void extraFinePortamentoZero(EffectContext& c)
{
    const int y = low(c.cell.parameter);
    if (high(c.cell.parameter) == 1) {
        remember(c.channel.extraFineUpMemory, std::uint8_t(y));
        movePeriod(c, -c.channel.extraFineUpMemory);
    } else if (high(c.cell.parameter) == 2) {
        remember(c.channel.extraFineDownMemory, std::uint8_t(y));
        movePeriod(c, c.channel.extraFineDownMemory);
    }
}

// ---- E commands (effect 0x0E; high nibble = command, low nibble = y) -----

void fineUpZero(EffectContext& c)
{
    // Moves once per row by 4 per unit of y. E10 repeats the last E1y.
    remember(c.channel.fineUpMemory, std::uint8_t(low(c.cell.parameter)));
    movePeriod(c, -c.channel.fineUpMemory * 4);
}
void fineDownZero(EffectContext& c)
{
    remember(c.channel.fineDownMemory, std::uint8_t(low(c.cell.parameter)));
    movePeriod(c, c.channel.fineDownMemory * 4);
}
void vibratoWaveformZero(EffectContext& c)
{
    // Replaces only the vibrato nibble and keeps the tremolo waveform in the high nibble.
    c.channel.waveControl = std::uint8_t((c.channel.waveControl & 0xF0) | low(c.cell.parameter));
}
void setFinetuneZero(EffectContext& c)
{
    if (&c.sample != &c.song.silentSample) // the stand-in stays all zero
        c.sample.finetune = std::int8_t(low(c.cell.parameter));
}
// E60 marks the loop row for this channel. E6y loads y into the count when it is 0 and otherwise
// counts down, jumping back while the count is non-zero. With E62 the section plays three times: 2
// (jump), 1 (jump), 0 (play on).
void patternLoopZero(EffectContext& c)
{
    ChannelState& ch = c.channel;
    SongPlayState& play = c.song.play;
    const int y = low(c.cell.parameter);
    if (y == 0) {
        ch.patternLoopRow = play.row;
        return;
    }
    if (ch.patternLoopCount == 0)
        ch.patternLoopCount = std::uint8_t(y);
    else
        ch.patternLoopCount -= 1;
    // A break or jump on the same row still leaves the pattern, at the loop
    // row when it came first, at its own when it came after.
    if (ch.patternLoopCount != 0) {
        play.breakRow = ch.patternLoopRow;
        play.loopBack = true;
    }
}
void tremoloWaveformZero(EffectContext& c)
{
    // Replaces only the tremolo nibble and keeps the vibrato waveform.
    c.channel.waveControl = std::uint8_t((c.channel.waveControl & 0x0F) | (low(c.cell.parameter) << 4));
}
void coarsePanningZero(EffectContext& c)
{
    // Example: E8F gives a panning of 15 * 16 = 240.
    c.channel.panning = low(c.cell.parameter) * 16;
    setFlags(c, updateFlag::panning);
}
void retriggerTick(EffectContext& c)
{
    const int y = low(c.cell.parameter);
    // Fires only on other ticks that are multiples of y: E93 at speed 6 fires on tick 3. E90 never
    // fires.
    if (y != 0 && tick(c) % y == 0) {
        // As the tracker retriggers: the envelopes start again too.
        restartInstrumentEnvelopes(c.channel);
        setFlags(c, updateFlag::trigger | updateFlag::volume | updateFlag::frequency);
    }
}
// Shares its memory with EBy, so EA3 followed by EB0 lowers the volume by 3.
void fineVolumeUpZero(EffectContext& c)
{
    remember(c.channel.fineVolumeMemory, std::uint8_t(low(c.cell.parameter)));
    c.channel.volume = std::min(64, c.channel.volume + c.channel.fineVolumeMemory);
    setFlags(c, updateFlag::volume);
}
void fineVolumeDownZero(EffectContext& c)
{
    remember(c.channel.fineVolumeMemory, std::uint8_t(low(c.cell.parameter)));
    c.channel.volume = std::max(0, c.channel.volume - c.channel.fineVolumeMemory);
    setFlags(c, updateFlag::volume);
}
void noteCutZero(EffectContext& c)
{
    // Only EC0 cuts on tick 0; ECy with y > 0 waits for tick y in noteCutTick.
    if (low(c.cell.parameter) == 0) { // the tracker cuts at once
        c.channel.volume = 0;
        setFlags(c, updateFlag::volume);
    }
}
void noteCutTick(EffectContext& c)
{
    // The cut only sets the volume to 0 and flags it; the voice gets no stop flag.
    if (tick(c) == low(c.cell.parameter)) {
        c.channel.volume = 0;
        setFlags(c, updateFlag::volume);
    }
}
// Stores the delay in ticks: EE2 at speed 6 gives 12.
void patternDelayZero(EffectContext& c) { c.song.play.patternDelay = low(c.cell.parameter) * c.song.play.speed; }

// Indexed by the parameter's high nibble. EDy has no handler here; per its entry, the delay is
// taken with the row.
constexpr std::array<EffectEntry, 16> extendedTable = {{
    {nothing, nothing, "none"},                            // E0y
    {fineUpZero, nothing, "fine portamento up"},           // E1y
    {fineDownZero, nothing, "fine portamento down"},       // E2y
    {nothing, nothing, "none"},                            // E3y
    {vibratoWaveformZero, nothing, "vibrato waveform"},    // E4y
    {setFinetuneZero, nothing, "set finetune"},            // E5y
    {patternLoopZero, nothing, "pattern loop"},            // E6y
    {tremoloWaveformZero, nothing, "tremolo waveform"},    // E7y
    {coarsePanningZero, nothing, "set panning"},           // E8y
    {nothing, retriggerTick, "retrigger"},                 // E9y
    {fineVolumeUpZero, nothing, "fine volume up"},         // EAy
    {fineVolumeDownZero, nothing, "fine volume down"},     // EBy
    {noteCutZero, noteCutTick, "note cut"},                // ECy
    {nothing, nothing, "note delay (taken with the row)"}, // EDy
    {patternDelayZero, nothing, "pattern delay"},          // EEy
    {nothing, nothing, "none"},                            // EFy
}};
static_assert(extendedTable.size() == 16);
static_assert(everyEntryComplete(extendedTable));

// A high nibble is always 0..15, so the index never leaves the 16-entry table.
void extendedZero(EffectContext& c) { extendedTable[std::size_t(high(c.cell.parameter))].tickZero(c); }
void extendedTick(EffectContext& c) { extendedTable[std::size_t(high(c.cell.parameter))].otherTicks(c); }

// Indexed by effect number. The letters continue after F, so G is 0x10 and X is 0x21.
constexpr std::array<EffectEntry, 0x22> effectTable = {{
    {nothing, arpeggioTick, "arpeggio"},                                                              // 0
    {portamentoUpZero, portamentoUpTick, "portamento up"},                                            // 1
    {portamentoDownZero, portamentoDownTick, "portamento down"},                                      // 2
    {tonePortamentoZero, tonePortamentoTick, "tone portamento"},                                      // 3
    {vibratoZero, vibratoTick, "vibrato"},                                                            // 4
    {tonePortamentoVolumeSlideZero, tonePortamentoVolumeSlideTick, "tone portamento + volume slide"}, // 5
    {vibratoVolumeSlideZero, vibratoVolumeSlideTick, "vibrato + volume slide"},                       // 6
    {tremoloZero, tremolo, "tremolo"},                                                                // 7
    {setPanningZero, nothing, "set panning"},                                                         // 8
    {sampleOffsetZero, nothing, "sample offset"},                                                     // 9
    {volumeSlideZero, volumeSlide, "volume slide"},                                                   // A
    {positionJumpZero, nothing, "position jump"},                                                     // B
    {setVolumeZero, nothing, "set volume"},                                                           // C
    {patternBreakZero, nothing, "pattern break"},                                                     // D
    {extendedZero, extendedTick, "extended"},                                                         // E
    {speedTempoZero, nothing, "speed / tempo"},                                                       // F
    {globalVolumeZero, nothing, "global volume"},                                                     // G
    {globalVolumeSlideZero, globalVolumeSlideTick, "global volume slide"},                            // H
    {nothing, nothing, "none"},                                                                       // I
    {nothing, nothing, "none"},                                                                       // J
    {nothing, keyOffTick, "key off (K00 taken with the row)"},                                        // K
    {envelopePositionZero, nothing, "envelope position"},                                             // L
    {nothing, nothing, "none"},                                                                       // M
    {nothing, nothing, "none"},                                                                       // N
    {nothing, nothing, "none"},                                                                       // O
    {panningSlideZero, panningSlideTick, "panning slide"},                                            // P
    {nothing, nothing, "none"},                                                                       // Q
    {multiRetrigZero, multiRetrigTick, "multi-retrig"},                                               // R
    {nothing, nothing, "none"},                                                                       // S
    {tremorZero, tremor, "tremor"},                                                                   // T
    {nothing, nothing, "none"},                                                                       // U
    {nothing, nothing, "none"},                                                                       // V
    {nothing, nothing, "none"},                                                                       // W
    {extraFinePortamentoZero, nothing, "extra fine portamento"},                                      // X
}};
static_assert(effectTable.size() == 0x22);
static_assert(everyEntryComplete(effectTable));

// ---- Volume column (v = volume byte, x = its low nibble) -----------------

void columnSetVolume(EffectContext& c)
{
    if (c.cell.volume > 0x50)
        return; // 0x51..0x5F mean nothing
    // Example: 0x10..0x50 give volumes 0..64, so 0x3A gives 42.
    c.channel.volume = c.cell.volume - 0x10;
    setFlags(c, updateFlag::volume);
}
// Serves both 0x6x, on each other tick, and 0x8x, once on tick 0. The volume stops at 0.
void columnSlideDown(EffectContext& c)
{
    c.channel.volume = std::max(0, c.channel.volume - low(c.cell.volume));
    setFlags(c, updateFlag::volume);
}
void columnSlideUp(EffectContext& c)
{
    c.channel.volume = std::min(64, c.channel.volume + low(c.cell.volume));
    setFlags(c, updateFlag::volume);
}
// Stores the nibble as is, with no memory: 0xA0 sets the speed to 0.
void columnVibratoSpeed(EffectContext& c) { c.channel.vibratoSpeed = std::uint8_t(low(c.cell.volume)); }
void columnVibratoDepth(EffectContext& c) { c.channel.vibratoDepth = std::uint8_t(low(c.cell.volume)); }
// Sets the depth again on each other tick before computing the value and stepping the phase.
void columnVibratoTick(EffectContext& c)
{
    columnVibratoDepth(c);
    vibratoValue(c);
    vibratoPhaseStep(c);
}
void columnSetPanning(EffectContext& c)
{
    // Example: 0xC8 gives a panning of 128.
    c.channel.panning = low(c.cell.volume) * 16;
    setFlags(c, updateFlag::panning);
}
void columnPanningLeft(EffectContext& c) { slidePanning(c, -low(c.cell.volume)); }
void columnPanningRight(EffectContext& c) { slidePanning(c, low(c.cell.volume)); }
// Example: 0xF4 sets a speed of 64, and 0xF0 keeps the last one. Only trigger is cleared;
// frequency stays flagged.
void columnTonePortamentoZero(EffectContext& c)
{
    if (low(c.cell.volume) != 0)
        c.channel.tonePortamentoSpeed = low(c.cell.volume) * 16;
    c.channel.tonePortamentoTarget = c.channel.notePeriod;
    clearFlags(c, updateFlag::trigger);
}

// Indexed by the high nibble of the volume byte; 0x00..0x0F do nothing.
constexpr std::array<EffectEntry, 16> volumeColumnTable = {{
    {nothing, nothing, "none"},                                                   // 0x00..0x0F
    {columnSetVolume, nothing, "set volume"},                                     // 0x10..0x1F
    {columnSetVolume, nothing, "set volume"},                                     // 0x20..0x2F
    {columnSetVolume, nothing, "set volume"},                                     // 0x30..0x3F
    {columnSetVolume, nothing, "set volume"},                                     // 0x40..0x4F
    {columnSetVolume, nothing, "set volume (0x50 = 64; 0x51..0x5F nothing)"},     // 0x50..0x5F
    {nothing, columnSlideDown, "slide down (not on the first tick)"},             // 0x60..0x6F
    {nothing, columnSlideUp, "slide up (not on the first tick)"},                 // 0x70..0x7F
    {columnSlideDown, nothing, "fine down"},                                      // 0x80..0x8F
    {columnSlideUp, nothing, "fine up"},                                          // 0x90..0x9F
    {columnVibratoSpeed, nothing, "vibrato speed"},                               // 0xA0..0xAF
    {columnVibratoDepth, columnVibratoTick, "vibrato"},                           // 0xB0..0xBF
    {columnSetPanning, nothing, "set panning"},                                   // 0xC0..0xCF
    {nothing, columnPanningLeft, "panning slide left (not on the first tick)"},   // 0xD0..0xDF
    {nothing, columnPanningRight, "panning slide right (not on the first tick)"}, // 0xE0..0xEF
    {columnTonePortamentoZero, tonePortamentoStep, "tone portamento"},            // 0xF0..0xFF
}};
static_assert(volumeColumnTable.size() == 16);
static_assert(everyEntryComplete(volumeColumnTable));

} // namespace

void effectTickZero(EffectContext& c)
{
    if (c.cell.effect < effectTable.size())
        effectTable[c.cell.effect].tickZero(c);
}

void effectOtherTick(EffectContext& c)
{
    if (c.cell.effect < effectTable.size())
        effectTable[c.cell.effect].otherTicks(c);
}

// The volume byte's high nibble is 0..15, so every value lands in the table.
void volumeColumnTickZero(EffectContext& c) { volumeColumnTable[std::size_t(high(c.cell.volume))].tickZero(c); }
void volumeColumnOtherTick(EffectContext& c) { volumeColumnTable[std::size_t(high(c.cell.volume))].otherTicks(c); }

} // namespace music
