// The embedded song played through the player's own output path: it never
// clips, sits in the loudness the show was balanced for, reaches the end of
// the show on time and is silent only once the show is over.

#include "SongRender.h"
#include "data/SongBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

bool beforeShowEnd(int order, int row)
{
    return order < 16 || row < 48;
}

class EmbeddedSongRender : public testing::Test {
protected:
    static void SetUpTestSuite() { render = new Render(songtest::renderOnce(embeddedSongBlob)); }
    static void TearDownTestSuite() { delete render; }
    static Render* render;
};
Render* EmbeddedSongRender::render = nullptr;

TEST_F(EmbeddedSongRender, ReachesOrderSixteenRowFortyEightAfterAboutHundredSixteenAndAHalfSeconds)
{
    // 1072 rows of 6 ticks of 797 frames = 5126304 frames: the tick of row 48
    // starts inside block 5825 (frames 5126000..5126879), 116.5 seconds in.
    const std::vector<songtest::Block>& blocks = render->blocks;
    std::size_t firstAfterEnd = 0;
    while (firstAfterEnd < blocks.size() && beforeShowEnd(blocks[firstAfterEnd].end.order, blocks[firstAfterEnd].end.row))
        ++firstAfterEnd;
    EXPECT_EQ(firstAfterEnd, 5825u);
    EXPECT_EQ(frameOfRow(16, 48), 5126304);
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
    EXPECT_EQ(hash, 0x1889926558719376ull);
}

} // namespace
