#pragma once
// A tiny XM writer for tests: builds modules in memory, field by field as
// the loader reads them, so that each test states only what it needs.

#include "music/XmSong.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xmtest {

struct Sample {
    std::vector<std::int16_t> values; // as the player should hold them (the writer delta-encodes)
    bool sixteenBit = true;
    std::uint8_t type = 0;          // loop bits as stored: 1 forward, 2 ping-pong
    std::uint32_t loopStart = 0;    // frames
    std::uint32_t loopLength = 0;   // frames
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
    std::int64_t lengthOverrideBytes = -1; // >= 0: header states this length instead
};

struct Instrument {
    std::vector<Sample> samples;
    std::vector<std::uint8_t> sampleMap = std::vector<std::uint8_t>(96, 0);
    std::vector<music::EnvelopePoint> volumePoints;
    std::vector<music::EnvelopePoint> panningPoints;
    std::uint8_t volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
    std::uint8_t panningSustain = 0, panningLoopStart = 0, panningLoopEnd = 0;
    std::uint8_t volumeFlags = 0, panningFlags = 0;
    std::int32_t volumePointCountOverride = -1; // >= 0: store this count instead of the list size
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    std::uint16_t fadeout = 0; // as stored (the player doubles it)
    std::uint32_t headerSize = 263;
    std::int32_t sampleCountOverride = -1;
};

struct Pattern {
    int rows = 64;
    int channels = 1;
    std::vector<music::PatternCell> cells;
    bool packed = true;
    Pattern() = default;
    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(std::size_t(rowCount * channelCount))
    {
    }
    music::PatternCell& at(int row, int channel) { return cells[std::size_t(row * channels + channel)]; }
};

struct Song {
    int channels = 1;
    std::vector<std::uint8_t> orders = {0};
    int songLengthOverride = -1; // >= 0: store this song length instead of orders.size()
    int restart = 0;
    std::uint16_t flags = 1; // linear
    int speed = 6;
    int bpm = 125;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    std::uint32_t headerSize = 276;
    int patternCountOverride = -1;
    int instrumentCountOverride = -1;
    int channelCountOverride = -1000;
};

// The module bytes, and the same bytes as a blob (32-bit count first).
std::vector<std::uint8_t> writeModule(const Song& song);
std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module);

// One instrument with one looping or plain sample: the common fixture.
Instrument simpleInstrument(std::vector<std::int16_t> values, std::uint8_t type = 0, std::uint32_t loopStart = 0,
                            std::uint32_t loopLength = 0);

} // namespace xmtest
