#pragma once
// The song as the generator builds it, before it becomes XM bytes: plain
// data shaped like the file (one sample per instrument is all we need).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gensong {

// XM cell values. Notes count semitones from C-0 = 1; 97 is key-off.
struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0; // volume-column byte (0x10 + v sets volume v)
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
    bool operator==(const Cell&) const = default;
};

constexpr std::uint8_t keyOffNote = 97;

constexpr int channelCount = 8;
constexpr int rowsPerPattern = 64;

struct Pattern {
    std::array<Cell, rowsPerPattern * channelCount> cells{}; // row by row, channel by channel
    Cell& at(int row, int channel) { return cells[std::size_t(row * channelCount + channel)]; }
    const Cell& at(int row, int channel) const { return cells[std::size_t(row * channelCount + channel)]; }
};

struct EnvelopePoint {
    std::uint16_t tick;
    std::uint16_t value; // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points; // at most 12; fewer than 2 = off
    int sustainPoint = -1;             // -1 = no sustain
};

enum class LoopKind : std::uint8_t { none = 0, forward = 1 };

struct Instrument {
    std::string name;
    // Exactly one of the two holds the sample frames.
    std::vector<std::int8_t> frames8;
    std::vector<std::int16_t> frames16;
    LoopKind loop = LoopKind::none;
    std::uint32_t loopStart = 0;  // frames
    std::uint32_t loopLength = 0; // frames
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;     // 1/128 semitone
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0; // semitones
    Envelope volumeEnvelope;
    std::uint16_t fadeout = 0;    // as stored in the file (the player doubles it)
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;

    std::size_t frameCount() const { return frames8.empty() ? frames16.size() : frames8.size(); }
};

struct Module {
    std::string name;
    std::vector<std::uint8_t> orders;
    std::uint16_t restartPosition = 0;
    std::uint16_t defaultSpeed = 6;
    std::uint16_t defaultBpm = 125;
    bool linearFrequencies = true;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

} // namespace gensong
