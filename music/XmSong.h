#pragma once
// A loaded XM module: the order table, patterns, instruments and 16-bit
// samples, plus the sequencer's playing state. Everything the loader stores
// here has been made safe to index (see SongLoader.cpp for what is refused
// and what is clamped); the sequencer and mixer rely on that.

#include "music/ChannelState.h"
#include "music/Envelope.h"
#include "music/MixVoice.h"
#include "music/XmFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace music {

constexpr int maxChannels = 32;
constexpr int maxSamplesPerInstrument = 16;      // the show's player, and a strict load
constexpr int maxToolSamplesPerInstrument = 256; // the tools: a sample map entry names no more
constexpr int maxInstruments = 128;              // a pattern cell can name no more
constexpr int maxPatternRows = 65535;            // a 16-bit count
// Rows a pattern stores whatever its data: above this, only the rows its
// data reaches (the rest are empty), so that a count no tracker writes
// cannot make a small file take gigabytes.
constexpr int storedEmptyRows = 256;
constexpr std::uint8_t keyOffNote = 255;

struct PatternCell {
    std::uint8_t note = 0;       // 0 none, 1..96 C-0..B-7, 255 key-off
    std::uint8_t instrument = 0; // 0 none, 1..128
    std::uint8_t volume = 0;     // volume column byte
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

// A row of nothing, for every row a pattern does not store.
inline constexpr std::array<PatternCell, maxChannels> emptyRow{};

struct XmPattern {
    std::int32_t rowCount = 0;      // rows played
    std::vector<PatternCell> cells; // row by row, channel by channel; the rows past them are empty

    const PatternCell* rowCells(std::int32_t row, int channels) const
    {
        const std::size_t first = std::size_t(row) * std::size_t(channels);
        return first + std::size_t(channels) <= cells.size() ? cells.data() + first : emptyRow.data();
    }
};

// The names a file gives, as stored (not NUL-terminated when full), for the
// tools to show: where trackers' users write credits and greetings.
using XmName = std::array<char, 22>;

struct XmSample {
    XmName name{};
    std::vector<std::int16_t> data; // length + 8 entries; empty when the length is 0
    std::int32_t length = 0;        // frames
    std::int32_t loopStart = 0;     // frames
    std::int32_t loopLength = 0;    // frames; loop start + loop length <= length
    std::uint8_t volume = 0;
    std::int8_t finetune = 0; // 1/128 semitone; effect E5x overwrites it
    std::int32_t panning = 0; // 0..255
    std::uint8_t bits = 0;    // 16 once loaded
    std::uint8_t loopKind = 0;
    std::int8_t relativeNote = 0;
};

struct XmInstrument {
    XmName name{};
    std::int32_t sampleCount = 0;
    // At least maxSamplesPerInstrument slots, sized at load; slots past the
    // count point at the song's silentSample.
    std::vector<XmSample*> samples;
    std::vector<std::unique_ptr<XmSample>> ownedSamples;
    std::array<std::uint8_t, 96> sampleMap{}; // slot for notes 1..96 (index note - 1)
    Envelope volumeEnvelope{};
    Envelope panningEnvelope{};
    std::uint8_t volumePointCount = 0; // 2..12 when the envelope is on
    std::uint8_t panningPointCount = 0;
    std::uint8_t volumeSustain = 0;
    std::uint8_t volumeLoopStart = 0;
    std::uint8_t volumeLoopEnd = 0;
    std::uint8_t panningSustain = 0;
    std::uint8_t panningLoopStart = 0;
    std::uint8_t panningLoopEnd = 0;
    std::uint8_t volumeFlags = 0; // envelopeFlag bits
    std::uint8_t panningFlags = 0;
    std::uint8_t vibratoType = 0;
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
    std::uint16_t fadeout = 0; // twice the file's value

    // The envelopes as advanceEnvelope and setEnvelopePosition read them.
    EnvelopeShape volumeEnvelopeShape() const
    {
        return {volumeEnvelope, volumePointCount, volumeSustain, volumeLoopStart, volumeLoopEnd, volumeFlags};
    }
    EnvelopeShape panningEnvelopeShape() const
    {
        return {panningEnvelope, panningPointCount, panningSustain, panningLoopStart, panningLoopEnd, panningFlags};
    }
};

// The sequencer's song-wide state; written only by whoever drives `tick`.
// What playing changes lives here, in the channels, in the voices and in the
// samples' finetunes, and nowhere else: the player's snapshots (PlayerState)
// copy these whole, so that a restart from one sounds as if played through.
struct SongPlayState {
    std::int32_t globalVolume = 64; // 0..64
    std::int32_t speed = 0;         // ticks per row
    std::int32_t bpm = 0;
    std::int32_t outputRate = 0; // frames per second, for setTempo
    std::int32_t samplesPerTick = 0;
    std::int32_t samplesLeftInTick = 0; // kept by fillBlock
    std::int32_t tick = 0;
    std::int32_t order = 0;
    std::int32_t row = 0;
    std::int32_t nextOrder = -1; // -1 = none
    std::int32_t nextRow = -1;
    std::int32_t patternDelay = 0; // extra ticks of the current row
    std::uint8_t globalSlideMemory = 0;
    // The row flow as the tracker keeps it. A loop end (E6y) or a break sets
    // the break row; it outlives the row, so that after a loop has run the
    // next pattern starts at the loop's row too. A break or a jump (D, B)
    // leaves the pattern at the end of the row; a loop end only goes back.
    std::int32_t breakRow = 0;
    std::int32_t jumpOrder = -1; // B's order, -1 none (then the next one)
    bool loopBack = false;
    bool leavePattern = false;
    std::uint32_t wrapCount = 0; // times the song went back: end of the order list or a jump to an earlier order
};

struct XmSong {
    XmName title{};                   // 20 bytes in the file
    XmName trackerName{};             // 20 bytes in the file
    std::uint16_t formatVersion = 0;  // 0x0104 and so on
    std::int16_t songLength = 0;      // 1..256 once loaded
    std::int16_t restartPosition = 0; // below the song length once loaded
    std::int16_t channelCount = 0;    // 1..32 once loaded
    std::int32_t referencedPatternCount = 0;
    std::int32_t patternSlotCount = 0;
    std::int16_t instrumentCount = 0; // 0..128 once loaded
    std::uint16_t flags = 0;          // bit 0: linear frequency table
    std::int16_t defaultSpeed = 0;
    std::int16_t defaultBpm = 0;
    std::array<std::uint8_t, 256> orderTable{};
    std::uint8_t initialGlobalVolume = 64;
    std::vector<XmPattern> patterns;       // patternSlotCount
    std::vector<XmInstrument> instruments; // instrumentCount
    // What every empty sample slot points at: all fields zero, never written
    // (E5x leaves it alone), so a note without a sample plays nothing. The
    // song's own, so that no two songs share anything writable.
    XmSample silentSample;

    SongPlayState play;
    std::array<ChannelState, maxChannels> channels{};
    MixVoices* voices = nullptr; // bound by resetPlayback; channel i drives voice i

    bool linearFrequencies() const { return (flags & 1) != 0; }
};

// The stand-in for an instrument number beyond the song's: all fields zero.
extern const XmInstrument emptyInstrument;

} // namespace music
