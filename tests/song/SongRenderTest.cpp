// The embedded song played through the player's own output path: it never
// clips, sits in the loudness the show was balanced for, reaches the end of
// the show on time and is silent only once the show is over; every row the
// pictures react to is heard as an accent, the beat drops in, and the mix is
// wide and bright enough.

#include "SongRender.h"
#include "data/SongBlob.h"
#include "data/SongCues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using data::embeddedSongBlob;

namespace {

using songtest::frameOfRow;
using songtest::Render;

struct Level {
    int peak = 0;        // largest magnitude
    double rmsDb = -999; // dBFS
};

// One channel (0 left, 1 right) over the blocks whose end position satisfies `inside`.
template <typename Inside>
Level levelOf(const Render& render, int channel, Inside inside)
{
    Level level;
    double sum = 0;
    std::size_t count = 0;
    for (const songtest::Block& b : render.blocks) {
        if (!inside(b.end.order, b.end.row))
            continue;
        for (std::size_t i = std::size_t(channel); i < b.frames.size(); i += 2) {
            level.peak = std::max(level.peak, std::abs(int(b.frames[i])));
            sum += double(b.frames[i]) * b.frames[i];
        }
        count += b.frames.size() / 2;
    }
    if (count && sum > 0)
        level.rmsDb = 10 * std::log10(sum / double(count) / (32768.0 * 32768.0));
    return level;
}

// Energy of both channels over frames [from, to).
double energy(const Render& render, std::int64_t from, std::int64_t to)
{
    double sum = 0;
    for (std::int64_t f = from; f < to; ++f)
        sum += double(render.left(f)) * render.left(f) + double(render.right(f)) * render.right(f);
    return sum;
}

double decibels(double ratio) { return 10 * std::log10(ratio); }

bool beforeShowEnd(int order, int row) { return order < 16 || row < 48; }

class EmbeddedSongRender : public testing::Test {
protected:
    static void SetUpTestSuite() { render = new Render(songtest::renderOnce(embeddedSongBlob)); }
    static void TearDownTestSuite() { delete render; }
    static Render* render;
};
Render* EmbeddedSongRender::render = nullptr;

TEST_F(EmbeddedSongRender, ReachesOrderSixteenRowFortyEightInTheBlockItsRowStartsIn)
{
    // Rows of the song's speed in ticks of its tempo (at 138 BPM, 1072 rows
    // of 6 ticks of 797 frames = 5126304 frames, inside block 5825, 116.5 s
    // in): the player's position gets there in that block, not before.
    const std::vector<songtest::Block>& blocks = render->blocks;
    std::size_t firstAfterEnd = 0;
    while (firstAfterEnd < blocks.size() &&
           beforeShowEnd(blocks[firstAfterEnd].end.order, blocks[firstAfterEnd].end.row))
        ++firstAfterEnd;
    EXPECT_EQ(firstAfterEnd, std::size_t(frameOfRow(16, 48) / songtest::blockFrames));
}

TEST_F(EmbeddedSongRender, NeverClipsAndSitsBetweenMinusTwentyAndMinusTwelveDbfs)
{
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        const Level level = levelOf(*render, channel, beforeShowEnd);
        EXPECT_LT(level.peak, 32767);
        EXPECT_GE(level.rmsDb, -20.0);
        EXPECT_LE(level.rmsDb, -12.0);
        std::printf("[   INFO   ] %s: peak %d, RMS %.2f dBFS\n", channel == 0 ? "left" : "right", level.peak,
                    level.rmsDb);
    }
}

TEST_F(EmbeddedSongRender, EveryOrderSoundsAndTheEndRingsOutBeforeRowFortyEight)
{
    for (int order = 0; order <= 16; ++order) {
        SCOPED_TRACE(order);
        const Level level = levelOf(*render, 0, [order](int o, int row) { return o == order && (o < 16 || row < 32); });
        EXPECT_GT(level.rmsDb, -40.0);
    }
    // From the block that ends on row 48 on, the show is over and the music has stopped.
    for (int channel = 0; channel < 2; ++channel) {
        const Level tail = levelOf(*render, channel, [](int o, int row) { return o == 16 && row >= 49; });
        EXPECT_LT(tail.peak, 33) << "channel " << channel; // below -60 dBFS
    }
}

// An accent is heard where the sound gets louder at once: the 25 ms after the
// row at least 4 dB above the 25 ms before it. A hit under a voice that is
// still sounding at full level does not make it.
TEST_F(EmbeddedSongRender, EveryRowThePicturesReactToRisesAtLeastFourDecibels)
{
    constexpr std::int64_t window = songtest::outputRate / 40;
    double weakest = 1e9;
    int cues = 0;
    for (const data::CueOrder& cue : data::cueOrders) {
        for (int row : cue.rows) {
            const std::int64_t at = frameOfRow(cue.order, row);
            const double rise = decibels(energy(*render, at, at + window) / energy(*render, at - window, at));
            EXPECT_GE(rise, 4.0) << "order " << cue.order << ", row " << row;
            weakest = std::min(weakest, rise);
            ++cues;
        }
    }
    EXPECT_EQ(cues, 71);
    std::printf("[   INFO   ] weakest cue rises %.2f dB\n", weakest);
}

// The beat arriving at order 2 is louder than the build that leads to it.
TEST_F(EmbeddedSongRender, TheBeatDropsInAtOrderTwo)
{
    const double drop = energy(*render, frameOfRow(2, 0), frameOfRow(2, 16));
    const double build = energy(*render, frameOfRow(1, 48), frameOfRow(2, 0));
    const double gain = decibels(drop / build); // both stretches are 16 rows long
    EXPECT_GE(gain, 1.0);
    std::printf("[   INFO   ] order 2's first bar is %.2f dB above order 1's last\n", gain);
}

// Fourth-order Butterworth high-pass (two biquads) for the share of the
// energy above a frequency.
class HighPass {
public:
    HighPass(double cutoff, double rate)
    {
        constexpr std::array<double, 2> qualities = {0.54119610, 1.30656296};
        const double w = 2 * 3.14159265358979323846 * cutoff / rate;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const double alpha = std::sin(w) / (2 * qualities[i]);
            const double a0 = 1 + alpha;
            Stage& s = stages[i];
            s.b0 = (1 + std::cos(w)) / 2 / a0;
            s.b1 = -(1 + std::cos(w)) / a0;
            s.b2 = s.b0;
            s.a1 = -2 * std::cos(w) / a0;
            s.a2 = (1 - alpha) / a0;
        }
    }
    double process(double x)
    {
        for (Stage& s : stages) {
            const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        return x;
    }

private:
    struct Stage {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Stage, 2> stages{};
};

// Over the body of the song (orders 2 to 13): what differs between left and
// right carries enough energy against what they share, and enough of the
// energy lies above 5 kHz (snare crack, hats, the top of the pads).
TEST_F(EmbeddedSongRender, TheMixIsWideAndBright)
{
    const std::int64_t from = frameOfRow(2, 0);
    const std::int64_t to = frameOfRow(14, 0);
    double mid = 0, side = 0, all = 0, high = 0;
    HighPass highLeft(5000, songtest::outputRate), highRight(5000, songtest::outputRate);
    for (std::int64_t f = from; f < to; ++f) {
        const double l = render->left(f), r = render->right(f);
        mid += (l + r) * (l + r) / 4;
        side += (l - r) * (l - r) / 4;
        all += l * l + r * r;
        const double hl = highLeft.process(l), hr = highRight.process(r);
        high += hl * hl + hr * hr;
    }
    EXPECT_GE(decibels(side / mid), -11.0) << "side against mid";
    EXPECT_GE(decibels(high / all), -19.0) << "above 5 kHz against the whole";
    std::printf("[   INFO   ] side/mid %.2f dB, above 5 kHz %.2f dB\n", decibels(side / mid), decibels(high / all));
}

// The samples themselves, pinned: the mixer's output is exact, so a faster
// path or a refactor of the player keeps this fingerprint; a new song or an
// intended change of the mix updates it here.
TEST_F(EmbeddedSongRender, SamplesAreThePinnedOnes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a over the 16-bit samples, low byte first
    for (std::int16_t s : render->frames) {
        const auto u = static_cast<std::uint16_t>(s);
        hash = (hash ^ (u & 0xFF)) * 0x100000001B3ull;
        hash = (hash ^ (u >> 8)) * 0x100000001B3ull;
    }
    std::printf("[   INFO   ] %zu samples, 0x%016llXull\n", render->frames.size(),
                static_cast<unsigned long long>(hash));
    EXPECT_EQ(render->frames.size(), 10406880u);
    EXPECT_EQ(hash, 0xF05B50B57345C511ull);
}

} // namespace
