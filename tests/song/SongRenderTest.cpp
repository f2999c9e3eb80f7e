// The embedded song played through the player's own output path (the one the
// output thread and `dunes song` use): it never clips, sits in the loudness
// the show was balanced for, reaches the end of the show on time, and is
// silent only once the show is over.

#include "data/SongBlob.h"
#include "music/SongRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int outputRate = 44000;

struct Block {
    music::BlockPosition end; // song position at the end of the block
    std::vector<std::int16_t> frames; // left, right interleaved
};

class Collector : public music::BlockSink {
public:
    std::vector<Block> blocks;
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        blocks.push_back({position, std::vector<std::int16_t>(frames, frames + 2 * frameCount)});
        return true;
    }
};

// The song once through its order list, in 20 ms blocks.
std::vector<Block> renderEmbeddedSong()
{
    music::LoadError error;
    const std::int64_t frames = music::songLengthFrames(embeddedSongBlob, outputRate, std::int64_t(300) * outputRate,
                                                        &error);
    EXPECT_GT(frames, 0) << error.reason;
    Collector collector;
    const std::int64_t blockFrames = 880;
    EXPECT_TRUE(music::renderSong(embeddedSongBlob, outputRate, (frames + blockFrames - 1) / blockFrames, collector,
                                  &error))
        << error.reason;
    return std::move(collector.blocks);
}

struct Level {
    int peak = 0;        // largest magnitude
    double rmsDb = -999; // dBFS
};

// One channel (0 left, 1 right) over the blocks whose end position satisfies `inside`.
template <typename Inside>
Level levelOf(const std::vector<Block>& blocks, int channel, Inside inside)
{
    Level level;
    double sum = 0;
    std::size_t count = 0;
    for (const Block& b : blocks) {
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
    static void SetUpTestSuite() { blocks = new std::vector<Block>(renderEmbeddedSong()); }
    static void TearDownTestSuite() { delete blocks; }
    static std::vector<Block>* blocks;
};
std::vector<Block>* EmbeddedSongRender::blocks = nullptr;

TEST_F(EmbeddedSongRender, ReachesOrderSixteenRowFortyEightAfterAboutHundredSixteenAndAHalfSeconds)
{
    // 1072 rows of 6 ticks of 797 frames = 5126304 frames: the tick of row 48
    // starts inside block 5825 (frames 5126000..5126879), 116.5 seconds in.
    std::size_t firstAfterEnd = 0;
    while (firstAfterEnd < blocks->size() && beforeShowEnd((*blocks)[firstAfterEnd].end.order,
                                                           (*blocks)[firstAfterEnd].end.row))
        ++firstAfterEnd;
    EXPECT_EQ(firstAfterEnd, 5825u);
}

TEST_F(EmbeddedSongRender, NeverClipsAndSitsBetweenMinusTwentyAndMinusTwelveDbfs)
{
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        const Level level = levelOf(*blocks, channel, beforeShowEnd);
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
        const Level level = levelOf(*blocks, 0, [order](int o, int row) { return o == order && (o < 16 || row < 32); });
        EXPECT_GT(level.rmsDb, -40.0);
    }
    // From the block that ends on row 48 on, the show is over and the music has stopped.
    for (int channel = 0; channel < 2; ++channel) {
        const Level tail = levelOf(*blocks, channel, [](int o, int row) { return o == 16 && row >= 49; });
        EXPECT_LT(tail.peak, 33) << "channel " << channel; // below -60 dBFS
    }
}

} // namespace

namespace {

// The samples themselves, pinned: the mixer's output is exact, so a faster
// path or a refactor of the player keeps this fingerprint; a new song or an
// intended change of the mix updates it here.
TEST_F(EmbeddedSongRender, SamplesAreThePinnedOnes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a over the 16-bit samples, low byte first
    std::size_t samples = 0;
    for (const Block& b : *blocks) {
        for (std::int16_t s : b.frames) {
            const auto u = static_cast<std::uint16_t>(s);
            hash = (hash ^ (u & 0xFF)) * 0x100000001B3ull;
            hash = (hash ^ (u >> 8)) * 0x100000001B3ull;
        }
        samples += b.frames.size();
    }
    std::printf("[   INFO   ] %zu samples, 0x%016llXull\n", samples, static_cast<unsigned long long>(hash));
    EXPECT_EQ(samples, 10406880u);
    EXPECT_EQ(hash, 0x1889926558719376ull);
}

} // namespace
