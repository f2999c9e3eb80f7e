#pragma once
// Modules in the layouts other trackers write, beyond the 1.04 one the show's
// song uses: the older 1.02 and 1.03 layouts, an instrument declaring more
// samples than the show's player holds, ADPCM-packed samples. Each is a short song
// whose notes sound on known rows only, for the loader tests, the song
// tool's tests and the fuzzer's seeds.

#include "app/OutputRate.h"
#include "tools/xm/XmModule.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace xmtest {

// Speed 3 at 125 BPM: ticks of a fiftieth of a second (880 frames at the
// output rate), a row every 2640.
constexpr int layoutRate = app::outputRate;
constexpr int layoutFramesPerRow = 3 * (layoutRate / 50);

// A plain sample far shorter than a row at the notes played here, so that
// each note sounds within its own row.
inline xm::Sample shortSample(std::vector<std::int16_t> values, bool sixteenBit)
{
    xm::Sample s;
    s.values = std::move(values);
    s.sixteenBit = sixteenBit;
    return s;
}

inline std::vector<std::int16_t> eightBitRamp(int length, int step)
{
    std::vector<std::int16_t> values;
    for (int i = 0; i < length; ++i)
        values.push_back(std::int16_t(((i * step) % 200 - 100) * 256));
    return values;
}

// Two channels, two patterns played 0, 1, 0; instrument 1 has an 8-bit and a
// 16-bit sample (split at note 61) and a volume envelope, instrument 2 one
// 8-bit sample.
inline xm::Module layoutSong(std::uint16_t version = xm::version104)
{
    xm::Module s;
    s.version = version;
    s.channels = 2;
    s.speed = 3;
    s.bpm = 125;
    s.orders = {0, 1, 0};
    xm::Pattern first(8, 2);
    first.at(1, 0) = {49, 1, 0, 0, 0};
    first.at(4, 1) = {65, 1, 0x30, 0, 0};
    xm::Pattern second(6, 2);
    second.at(0, 1) = {37, 2, 0, 0, 0};
    second.at(5, 0) = {50, 2, 0, 0x0C, 0x20};
    s.patterns = {first, second};

    xm::Instrument one;
    one.samples = {shortSample(eightBitRamp(90, 7), false),
                   shortSample({1000, 3000, -2000, 5000, -7000, 2500, 0, -1500}, true)};
    for (std::size_t note = 60; note < one.sampleMap.size(); ++note)
        one.sampleMap[note] = 1;
    one.volumePoints = {{0, 64}, {20, 32}};
    one.volumeFlags = xm::envelopeFlag::on;
    xm::Instrument two;
    two.samples = {shortSample(eightBitRamp(51, 13), false)};
    s.instruments = {one, two};
    return s;
}

// Rows (order, row) on which layoutSong's notes sound.
inline std::set<std::pair<int, int>> layoutSongNoteRows() { return {{0, 1}, {0, 4}, {1, 0}, {1, 5}, {2, 1}, {2, 4}}; }

// Instrument 1 declares 23 samples (sample 3 for the low notes, sample 20,
// beyond the 16 the show's player holds, for the high ones); instrument 2
// follows, found past all their data.
inline xm::Module oversizedInstrumentSong()
{
    xm::Module s;
    s.speed = 3;
    s.bpm = 125;
    xm::Pattern p(8, 1);
    p.at(1, 0) = {49, 1, 0, 0, 0};
    p.at(3, 0) = {73, 1, 0, 0, 0}; // sample 20: past the show's 16
    p.at(6, 0) = {49, 2, 0, 0, 0};
    s.patterns = {p};
    xm::Instrument crowded;
    for (int i = 0; i < 23; ++i)
        crowded.samples.push_back(shortSample(eightBitRamp(40 + 3 * i, 5 + i), i % 2 == 1));
    for (std::size_t note = 0; note < crowded.sampleMap.size(); ++note)
        crowded.sampleMap[note] = note < 60 ? 2 : 19;
    xm::Instrument after;
    after.samples = {shortSample(eightBitRamp(33, 9), false)};
    s.instruments = {crowded, after};
    return s;
}

inline std::set<std::pair<int, int>> oversizedSongNoteRows() { return {{0, 1}, {0, 3}, {0, 6}}; }

// Both instruments' samples are ADPCM-packed 8-bit data of odd lengths (the
// last byte holds one index); the second is found past the first's packed data.
inline xm::Module adpcmSong()
{
    xm::Module s;
    s.speed = 3;
    s.bpm = 125;
    xm::Pattern p(6, 1);
    p.at(0, 0) = {49, 1, 0, 0, 0};
    p.at(4, 0) = {44, 2, 0, 0, 0};
    s.patterns = {p};
    xm::Instrument one;
    one.samples = {shortSample(eightBitRamp(61, 11), false)};
    one.samples[0].adpcm = true;
    xm::Instrument two;
    two.samples = {shortSample({256, -512, 768, 0, 2560, -256, 512}, false)};
    two.samples[0].adpcm = true;
    s.instruments = {one, two};
    return s;
}

inline std::set<std::pair<int, int>> adpcmSongNoteRows() { return {{0, 0}, {0, 4}}; }

} // namespace xmtest
