#pragma once
// A song blob played once through its order list by the player's own output
// path (the one the output thread and `dunes song` use), kept whole for
// measuring: 20 ms blocks with the song position at each block's end.

#include "app/OutputRate.h"
#include "data/SongBlob.h"
#include "music/Output.h"
#include "music/SongRenderer.h"
#include "music/Tempo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace songtest {

constexpr int outputRate = app::outputRate;
constexpr int blockFrames = music::ringLayoutFor(outputRate).blockLength;
// The song's speed in ticks of its tempo (six of 797 frames at 138 BPM).
// Row r of order o starts at frame (rows per order × o + r) × framesPerRow:
// every pattern has as many rows and nothing in the score delays or jumps.
constexpr int framesPerRow = data::songSpeed * music::samplesPerTick(outputRate, data::songBpm);

constexpr std::int64_t frameOfRow(int order, int row)
{
    return (std::int64_t(order) * data::songRowsPerOrder + row) * framesPerRow;
}

struct Block {
    music::BlockPosition end;         // song position at the end of the block
    std::vector<std::int16_t> frames; // left, right interleaved
};

struct Render {
    std::vector<Block> blocks;
    std::vector<std::int16_t> frames; // all blocks in a row, left, right interleaved

    std::int64_t frameCount() const { return std::int64_t(frames.size() / 2); }
    int left(std::int64_t frame) const { return frames[std::size_t(2 * frame)]; }
    int right(std::int64_t frame) const { return frames[std::size_t(2 * frame + 1)]; }
};

inline Render renderOnce(const void* blob)
{
    class Collector : public music::BlockSink {
    public:
        Render render;
        bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
        {
            render.blocks.push_back({position, std::vector<std::int16_t>(frames, frames + 2 * frameCount)});
            render.frames.insert(render.frames.end(), frames, frames + 2 * frameCount);
            return true;
        }
    };
    music::LoadError error;
    const std::int64_t frames = music::songLengthFrames(blob, outputRate, std::int64_t(300) * outputRate, &error);
    EXPECT_GT(frames, 0) << error.reason;
    Collector collector;
    EXPECT_TRUE(music::renderSong(blob, outputRate, (frames + blockFrames - 1) / blockFrames, collector, &error))
        << error.reason;
    return std::move(collector.render);
}

} // namespace songtest
