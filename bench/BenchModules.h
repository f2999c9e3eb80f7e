#pragma once
// Modules for the mixer's benchmarks, built in code through the XM writer:
// every kind of module the player meets. Each channel plays a note every few
// rows with its own volume, slides and instrument, so that voices start, ramp
// and loop as in a real module.

#include "tools/xm/XmWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

namespace detail {

constexpr double pi = 3.14159265358979323846;

// A tone with a few partials and a slow swell, so that neighbouring frames differ.
inline std::vector<std::int16_t> longTone(int instrument, int frames)
{
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / 64.0 * (1.0 + 0.25 * (instrument % 5));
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

// A plain envelope that holds: volume changes come from the pattern.
inline void holdingEnvelope(xm::Instrument& instrument)
{
    instrument.volumePoints = {{0, 64}, {16, 48}};
    instrument.volumeSustain = 1;
    instrument.volumeFlags = xm::envelopeFlag::on | xm::envelopeFlag::sustain;
    instrument.fadeout = 512;
}

// A chip wave of frames, the whole of it looped (forward or ping-pong).
inline xm::Instrument chipInstrument(int index, int frames, std::uint8_t loop = xm::sampleLoop::forward)
{
    xm::Instrument instrument;
    instrument.name = "chip " + std::to_string(index);
    xm::Sample sample;
    sample.panning = std::uint8_t(32 + 48 * (index % 5));
    sample.values = chipWave(index, frames);
    sample.type = loop;
    sample.loopLength = std::uint32_t(frames);
    // An octave or two up, as chip tunes play their waves: at the notes of
    // the patterns a loop pass lasts some 10 to 60 output frames.
    sample.relativeNote = std::int8_t(frames >= 48 ? 24 : 12);
    instrument.samples.push_back(std::move(sample));
    holdingEnvelope(instrument);
    return instrument;
}

// A tone of frames with a loop from loopStart to its end (no loop: loopStart < 0).
inline xm::Instrument toneInstrument(int index, int frames, int loopStart, std::uint8_t loop)
{
    xm::Instrument instrument;
    instrument.name = "tone " + std::to_string(index);
    xm::Sample sample;
    sample.panning = std::uint8_t(32 + 48 * (index % 5));
    sample.values = longTone(index, frames);
    sample.relativeNote = 24; // about one frame per frame at C-4
    if (loopStart >= 0) {
        sample.type = loop;
        sample.loopStart = std::uint32_t(loopStart);
        sample.loopLength = std::uint32_t(frames - loopStart);
    }
    instrument.samples.push_back(std::move(sample));
    holdingEnvelope(instrument);
    return instrument;
}

// Two patterns of notes on every channel, instruments taken in turn; notes
// from lowNote over two octaves.
inline void writeNotes(xm::Module& module, int lowNote, int instruments)
{
    constexpr int rows = 64;
    for (int p = 0; p < 2; ++p) {
        xm::Pattern pattern(rows, module.channels);
        for (int c = 0; c < module.channels; ++c) {
            const int every = 2 + (c + p) % 3;
            for (int row = (c % 2); row < rows; row += every) {
                xm::Cell& cell = pattern.at(row, c);
                cell.note = std::uint8_t(lowNote + (row * 7 + c * 5 + p * 3) % 24);
                cell.instrument = std::uint8_t(1 + (c * 7 + row / 2 + p * 3) % instruments);
                cell.volume = std::uint8_t(0x10 + 24 + (row * 13 + c * 11) % 40);
                // Every other note slides its volume or pitch: targets move each tick.
                switch ((row / every + c) % 4) {
                case 1:
                    cell.effect = 0xA;
                    cell.parameter = 0x02;
                    break; // volume slide down
                case 2:
                    cell.effect = 0x4;
                    cell.parameter = 0x46;
                    break; // vibrato
                case 3:
                    cell.effect = 0x8;
                    cell.parameter = std::uint8_t(row * 4);
                    break; // pan
                default: break;
                }
            }
        }
        module.patterns.push_back(std::move(pattern));
    }
    module.orders = {0, 1, 0, 1};
}

inline xm::Module emptyModule(int channels)
{
    xm::Module module;
    module.name = "bench";
    module.channels = channels;
    module.speed = 6;
    module.bpm = 125;
    return module;
}

} // namespace detail

struct BenchModule {
    std::string name;
    xm::Module module;
};

// 4 channels of chip waves of 16 to 64 frames: a loop pass every few dozen frames.
inline xm::Module chipModule()
{
    xm::Module module = detail::emptyModule(4);
    constexpr int lengths[] = {16, 24, 32, 48, 64};
    for (int i = 0; i < 5; ++i)
        module.instruments.push_back(detail::chipInstrument(i, lengths[i]));
    detail::writeNotes(module, 49, 5);
    return module;
}

// 8 channels of ping-pong loops, from chip-short (40 frames) to long (16000).
inline xm::Module pingPongModule()
{
    xm::Module module = detail::emptyModule(8);
    module.instruments.push_back(detail::chipInstrument(0, 40, xm::sampleLoop::pingPong));
    module.instruments.push_back(detail::chipInstrument(1, 96, xm::sampleLoop::pingPong));
    module.instruments.push_back(detail::toneInstrument(2, 1200, 200, xm::sampleLoop::pingPong));
    module.instruments.push_back(detail::toneInstrument(3, 6000, 2000, xm::sampleLoop::pingPong));
    module.instruments.push_back(detail::toneInstrument(4, 20000, 4000, xm::sampleLoop::pingPong));
    detail::writeNotes(module, 37, 5);
    return module;
}

// 8 channels of short loops where the pattern loops (E6x) of the channels
// nest: rows 0-31 twice on channel 0, rows 8-15 three times on channel 1
// inside it, rows 40-43 four times on channel 2.
inline xm::Module nestedLoopsModule()
{
    xm::Module module = detail::emptyModule(8);
    constexpr int lengths[] = {32, 48, 64, 128, 256};
    for (int i = 0; i < 5; ++i)
        module.instruments.push_back(detail::chipInstrument(i, lengths[i]));
    detail::writeNotes(module, 49, 5);
    for (xm::Pattern& pattern : module.patterns) {
        const auto loop = [&](int row, int channel, std::uint8_t parameter) {
            xm::Cell& cell = pattern.at(row, channel);
            cell.effect = 0xE;
            cell.parameter = parameter;
        };
        loop(0, 0, 0x60);
        loop(31, 0, 0x62);
        loop(8, 1, 0x60);
        loop(15, 1, 0x63);
        loop(40, 2, 0x60);
        loop(43, 2, 0x64);
    }
    return module;
}

// 16 channels through 96 instruments of every length: each note may be a
// sample the mixer has not played for a while.
inline xm::Module manyInstrumentsModule()
{
    xm::Module module = detail::emptyModule(16);
    for (int i = 0; i < 96; ++i) {
        if (i % 3 == 0)
            module.instruments.push_back(detail::chipInstrument(i, 16 + 8 * (i % 12)));
        else if (i % 3 == 1)
            module.instruments.push_back(detail::toneInstrument(i, 2000 + 300 * i, 1000, xm::sampleLoop::forward));
        else
            module.instruments.push_back(detail::toneInstrument(i, 3000 + 200 * i, -1, 0));
    }
    detail::writeNotes(module, 37, 96);
    return module;
}

// 32 channels of long forward loops.
inline xm::Module thirtyTwoChannelsModule()
{
    xm::Module module = detail::emptyModule(32);
    for (int i = 0; i < 5; ++i)
        module.instruments.push_back(detail::toneInstrument(i, 24000, 4000 + 1000 * i, xm::sampleLoop::forward));
    detail::writeNotes(module, 37, 5);
    return module;
}

// 8 channels of long 16-bit samples (a quarter to a half million frames),
// some looped, some struck again as they end.
inline xm::Module longSamplesModule()
{
    xm::Module module = detail::emptyModule(8);
    for (int i = 0; i < 4; ++i)
        module.instruments.push_back(
            detail::toneInstrument(i, 250000 + 80000 * i, i % 2 == 0 ? 100000 : -1, xm::sampleLoop::forward));
    detail::writeNotes(module, 37, 4);
    return module;
}

// 16 channels whose volume and panning envelopes move every tick (twelve
// points, looped): every voice ramps on every tick.
inline xm::Module envelopesModule()
{
    xm::Module module = detail::emptyModule(16);
    for (int i = 0; i < 5; ++i) {
        xm::Instrument instrument = i < 2 ? detail::chipInstrument(i, 32 + 32 * i)
                                          : detail::toneInstrument(i, 8000, 2000, xm::sampleLoop::forward);
        instrument.volumePoints.clear();
        instrument.panningPoints.clear();
        for (int p = 0; p < 12; ++p) {
            const int volume = p % 2 == 0 ? 64 - 4 * p : 8 + 3 * p;
            instrument.volumePoints.push_back({std::uint16_t(p * 3), std::uint16_t(volume)});
            instrument.panningPoints.push_back({std::uint16_t(p * 4), std::uint16_t(p % 2 == 0 ? 8 : 56)});
        }
        instrument.volumeFlags = xm::envelopeFlag::on | xm::envelopeFlag::loop;
        instrument.volumeLoopStart = 1;
        instrument.volumeLoopEnd = 11;
        instrument.panningFlags = xm::envelopeFlag::on | xm::envelopeFlag::loop;
        instrument.panningLoopStart = 0;
        instrument.panningLoopEnd = 11;
        instrument.fadeout = 64;
        module.instruments.push_back(std::move(instrument));
    }
    detail::writeNotes(module, 37, 5);
    return module;
}

// 22 channels of long 16-bit samples, most looped far from their start: a
// big module (some 2 MB) whose voices seldom repeat a cached stretch.
inline xm::Module twentyTwoChannelsModule()
{
    xm::Module module = detail::emptyModule(22);
    for (int i = 0; i < 12; ++i)
        module.instruments.push_back(
            detail::toneInstrument(i, 40000 + 9000 * i, i % 4 == 3 ? -1 : 20000 + 3000 * i,
                                   i % 5 == 4 ? xm::sampleLoop::pingPong : xm::sampleLoop::forward));
    detail::writeNotes(module, 37, 12);
    return module;
}

// 12 channels through instruments of 16 samples each, split over the notes
// (and one of 20, the last four of which the song tool skips with a warning):
// every note may pick another sample of its instrument.
inline xm::Module multiSampleModule()
{
    xm::Module module = detail::emptyModule(12);
    for (int i = 0; i < 6; ++i) {
        xm::Instrument instrument = detail::toneInstrument(i, 3000, 1000, xm::sampleLoop::forward);
        const int samples = i == 5 ? 20 : 16;
        for (int s = 1; s < samples; ++s) {
            xm::Sample sample =
                s % 2 == 0 ? detail::toneInstrument(i * 16 + s, 2000 + 400 * s, 500, xm::sampleLoop::forward).samples[0]
                           : detail::chipInstrument(i * 16 + s, 16 + 4 * s).samples[0];
            instrument.samples.push_back(std::move(sample));
        }
        for (std::size_t note = 0; note < instrument.sampleMap.size(); ++note)
            instrument.sampleMap[note] = std::uint8_t((note / 3) % 16);
        module.instruments.push_back(std::move(instrument));
    }
    detail::writeNotes(module, 37, 6);
    return module;
}

// 8 channels in the older 1.02 layout (instrument headers before the
// patterns, all sample data at the end), some of its samples 8-bit.
inline xm::Module olderLayoutModule()
{
    xm::Module module = detail::emptyModule(8);
    module.version = xm::version102;
    for (int i = 0; i < 6; ++i) {
        xm::Instrument instrument = i % 2 == 0
                                        ? detail::chipInstrument(i, 32 + 16 * i)
                                        : detail::toneInstrument(i, 6000 + 2000 * i, 1500, xm::sampleLoop::forward);
        if (i % 3 == 1)
            instrument.samples[0].sixteenBit = false;
        module.instruments.push_back(std::move(instrument));
    }
    detail::writeNotes(module, 49, 6);
    return module;
}

inline std::vector<BenchModule> benchModules()
{
    return {
        {"chip-4ch", chipModule()},
        {"pingpong-8ch", pingPongModule()},
        {"nested-loops-8ch", nestedLoopsModule()},
        {"many-instr-16ch", manyInstrumentsModule()},
        {"long-32ch", thirtyTwoChannelsModule()},
        {"long-16bit-8ch", longSamplesModule()},
        {"envelopes-16ch", envelopesModule()},
        {"long-22ch", twentyTwoChannelsModule()},
        {"multi-sample-12ch", multiSampleModule()},
        {"layout-1.02-8ch", olderLayoutModule()},
    };
}

} // namespace bench
