#pragma once
// An Extended Module as the file stores it, field by field, before it becomes
// bytes. Fields named ...Override make the file state another count or length
// than the data holds: fixtures that are damaged on purpose. The header sizes
// may differ from the standard ones, as some trackers' files do.

#include "music/XmFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xm {

// Notes count semitones from C-0 = 1; 97 is key-off.
constexpr std::uint8_t keyOffNote = 97;

struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0; // 1-based; 0 none
    std::uint8_t volume = 0;     // volume-column byte (0x10 + v sets volume v)
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
    bool operator==(const Cell&) const = default;
};

struct Pattern {
    int rows = 0;
    int channels = 0;
    std::vector<Cell> cells; // row by row, channel by channel
    // Packed: a mask byte names the fields that follow (a cell with all five
    // is stored whole, which is a byte shorter). Unpacked: five bytes a cell.
    bool packed = true;
    // The header length the file states: by default 9, or 8 in the 1.02
    // layout. A longer header is padded with zeros.
    std::optional<std::uint32_t> headerSize;

    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(std::size_t(rowCount * channelCount))
    {
    }
    Cell& at(int row, int channel) { return cells[std::size_t(row * channels + channel)]; }
    const Cell& at(int row, int channel) const { return cells[std::size_t(row * channels + channel)]; }
};

struct EnvelopePoint {
    std::uint16_t tick = 0;
    std::uint16_t value = 0; // 0..64
};

// The stored bits are the player's own description of the format.
namespace envelopeFlag = music::envelopeFlag;
namespace sampleLoop {
constexpr std::uint8_t forward = music::sampleType::forwardLoop;
constexpr std::uint8_t pingPong = music::sampleType::pingPongLoop;
} // namespace sampleLoop

struct Sample {
    std::string name;
    // As the player holds them: a 16-bit sample stores each value, an 8-bit
    // one its high byte (the player multiplies by 256). Stored delta-coded.
    std::vector<std::int16_t> values;
    bool sixteenBit = true;
    std::uint8_t type = 0;        // loop bits as stored (sampleLoop)
    std::uint32_t loopStart = 0;  // frames
    std::uint32_t loopLength = 0; // frames
    std::uint8_t volume = 64;
    std::int8_t finetune = 0; // 1/128 semitone
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0; // semitones
    // 8-bit data stored as 4-bit ADPCM (0xAD in the header's reserved byte): a
    // table of 16 steps, then one index a value. Exact when the sample moves
    // by at most 16 different steps; otherwise each value takes the nearest.
    // A 16-bit sample gets the mark over plain data (no tracker packs those).
    bool adpcm = false;
    std::optional<std::uint32_t> lengthOverrideBytes;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;
    std::array<std::uint8_t, 96> sampleMap{}; // note → sample, every note to sample 0 unless set
    std::vector<EnvelopePoint> volumePoints;  // at most 12 are stored
    std::vector<EnvelopePoint> panningPoints;
    std::uint8_t volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
    std::uint8_t panningSustain = 0, panningLoopStart = 0, panningLoopEnd = 0;
    std::uint8_t volumeFlags = 0, panningFlags = 0; // envelopeFlag bits
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    std::uint16_t fadeout = 0; // as stored (the player doubles it)
    std::uint32_t headerSize = 263;
    // Each sample header is its 40 bytes cut or padded to this size.
    std::uint32_t sampleHeaderSize = 40;
    std::optional<int> volumePointCountOverride;
    std::optional<int> sampleCountOverride;
};

constexpr std::uint16_t linearFrequencies = 1; // Module::flags

// Module::version. 1.04 stores each instrument with its sample data after the
// patterns. The older 1.02 and 1.03 store every instrument and sample header
// before the patterns and all sample data after them; 1.02 also stores a
// pattern's row count in one byte, as the count less one.
constexpr std::uint16_t version102 = 0x0102;
constexpr std::uint16_t version103 = 0x0103;
constexpr std::uint16_t version104 = 0x0104;

struct Module {
    std::string name;
    std::string trackerName = "dunes";
    std::uint16_t version = version104;
    int channels = 1;
    std::vector<std::uint8_t> orders = {0};
    int restart = 0;
    std::uint16_t flags = linearFrequencies;
    int speed = 6;
    int bpm = 125;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    // From the size field to the end of the order table, which holds the
    // orders that fit: headerSize - 20 of them, at most 256.
    std::uint32_t headerSize = 276;
    std::optional<int> songLengthOverride;
    std::optional<int> channelCountOverride;
    std::optional<int> patternCountOverride;
    std::optional<int> instrumentCountOverride;
};

} // namespace xm
