#pragma once
// Modules for the mixer's benchmarks, built in code through the XM writer:
// every kind of sound the mixer meets, at 4 to 32 channels. Each channel
// plays a note every few rows with its own volume, slides and instrument, so
// that voices start, ramp and loop as in a real module.

#include "tools/xm/XmWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class ModuleKind {
    longForward,  // samples of 24000 frames, a long forward loop
    longPingPong, // the same with ping-pong loops
    longOneShot,  // the same without loop: voices end and are struck again
    chip,         // chip-style waves of 16 to 64 frames, the whole sample looped
};

constexpr std::array<ModuleKind, 4> moduleKinds = {ModuleKind::longForward, ModuleKind::longPingPong,
                                                   ModuleKind::longOneShot, ModuleKind::chip};

inline std::string moduleName(ModuleKind kind, int channels)
{
    const char* names[] = {"long-forward", "long-pingpong", "long-oneshot", "chip"};
    return std::string(names[int(kind)]) + "/" + std::to_string(channels) + "ch";
}

namespace detail {

constexpr int instrumentCount = 5;
constexpr double pi = 3.14159265358979323846;

// A tone with a few partials and a slow swell, so that neighbouring frames differ.
inline std::vector<std::int16_t> longTone(int instrument, int frames)
{
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / 64.0 * (1.0 + 0.25 * instrument);
        const double v = std::sin(t) * 0.6 + std::sin(2.01 * t) * 0.25 + std::sin(5.3 * t) * 0.1;
        const double swell = 0.6 + 0.4 * std::sin(double(i) / double(frames) * 2 * pi);
        values[std::size_t(i)] = std::int16_t(std::lround(v * swell * 24000));
    }
    return values;
}

// One cycle of a square, saw or triangle wave.
inline std::vector<std::int16_t> chipWave(int instrument, int frames)
{
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double phase = double(i) / frames;
        double v = 0;
        switch (instrument % 3) {
        case 0: v = phase < 0.5 ? 1 : -1; break;
        case 1: v = 2 * phase - 1; break;
        default: v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
        }
        values[std::size_t(i)] = std::int16_t(std::lround(v * 20000));
    }
    return values;
}

inline xm::Instrument instrumentFor(ModuleKind kind, int index)
{
    xm::Instrument instrument;
    instrument.name = "bench " + std::to_string(index);
    xm::Sample sample;
    sample.panning = std::uint8_t(32 + 48 * index);
    sample.volume = 64;
    if (kind == ModuleKind::chip) {
        constexpr int lengths[instrumentCount] = {16, 24, 32, 48, 64};
        sample.values = chipWave(index, lengths[index]);
        sample.type = xm::sampleLoop::forward;
        sample.loopStart = 0;
        sample.loopLength = std::uint32_t(lengths[index]);
        // Pitched so that one cycle sounds the note: C-4 at 8363 frames a second.
        sample.relativeNote = std::int8_t(lengths[index] >= 48 ? 12 : 0);
    } else {
        sample.values = longTone(index, 24000);
        sample.relativeNote = 24; // about one frame per frame at C-4
        if (kind != ModuleKind::longOneShot) {
            sample.type = kind == ModuleKind::longForward ? xm::sampleLoop::forward : xm::sampleLoop::pingPong;
            sample.loopStart = 4000;
            sample.loopLength = 20000 - std::uint32_t(1000 * index);
        }
    }
    instrument.samples.push_back(std::move(sample));
    // A plain envelope that holds: volume changes come from the pattern.
    instrument.volumePoints = {{0, 64}, {16, 48}};
    instrument.volumeSustain = 1;
    instrument.volumeFlags = xm::envelopeFlag::on | xm::envelopeFlag::sustain;
    instrument.fadeout = 512;
    return instrument;
}

} // namespace detail

inline xm::Module buildModule(ModuleKind kind, int channels)
{
    xm::Module module;
    module.name = "bench";
    module.channels = channels;
    module.speed = 6;
    module.bpm = 125;
    module.orders = {0, 1, 0, 1};
    constexpr int rows = 64;
    const int lowNote = kind == ModuleKind::chip ? 49 : 37; // C-4 or C-3
    for (int p = 0; p < 2; ++p) {
        xm::Pattern pattern(rows, channels);
        for (int c = 0; c < channels; ++c) {
            const int every = 2 + (c + p) % 3;
            for (int row = (c % 2); row < rows; row += every) {
                xm::Cell& cell = pattern.at(row, c);
                cell.note = std::uint8_t(lowNote + (row * 7 + c * 5 + p * 3) % 24);
                cell.instrument = std::uint8_t(1 + (c + row / 8) % detail::instrumentCount);
                cell.volume = std::uint8_t(0x10 + 24 + (row * 13 + c * 11) % 40);
                // Every other note slides its volume or pitch: targets move each tick.
                switch ((row / every + c) % 4) {
                case 1: cell.effect = 0xA; cell.parameter = 0x02; break; // volume slide down
                case 2: cell.effect = 0x4; cell.parameter = 0x46; break; // vibrato
                case 3: cell.effect = 0x8; cell.parameter = std::uint8_t(row * 4); break; // pan
                default: break;
                }
            }
        }
        module.patterns.push_back(std::move(pattern));
    }
    for (int i = 0; i < detail::instrumentCount; ++i)
        module.instruments.push_back(detail::instrumentFor(kind, i));
    return module;
}

} // namespace bench
