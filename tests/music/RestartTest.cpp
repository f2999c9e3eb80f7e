// Restarts from the player's snapshots: a song started or restarted at any
// block from the nearest snapshot sounds exactly as the song played from its
// start, and a restart while the song plays goes on from the old sound to
// the new one with no block of silence between them.

#include "SongFixture.h"

#include "app/OutputRate.h"
#include "music/MusicPlayer.h"
#include "music/SongRenderer.h"
#include "music/SongSnapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace xm;
using namespace xmtest;

namespace {

constexpr std::int64_t blockFrames = music::ringLayoutFor(app::outputRate).blockLength;
constexpr int ringBlocks = music::ringLayoutFor(app::outputRate).blockCount;
constexpr std::int64_t spacing = music::SongSnapshots::spacingBlocks;
constexpr int noteC4 = 49;

// Two channels whose state carries far: looping noise with a new volume
// every row, and a tone that sets its sample's finetune (E5x, written into
// the song itself) on the first row only, then plays notes with vibrato
// from its memory (400) and a slow volume slide from its memory (A00).
// No two of its blocks are alike, so a block out of its turn cannot pass.
Module farReachingSong()
{
    Module s;
    s.speed = 3;
    s.bpm = 125;
    s.orders = {0, 1, 2, 3};
    std::vector<std::int16_t> noise(4093);
    std::uint32_t seed = 12345;
    for (std::int16_t& v : noise) {
        seed = seed * 1103515245u + 12345u;
        v = std::int16_t(int(seed >> 16) % 20000 - 10000);
    }
    std::vector<std::int16_t> tone(64);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(i < 32 ? 6000 : -6000);
    s.instruments = {simpleInstrument(noise, 1, 0, 4093), simpleInstrument(tone, 1, 0, 64)};
    for (int p = 0; p < 4; ++p) {
        Pattern pattern(64, 2);
        for (int row = 0; row < 64; ++row)
            pattern.at(row, 0).volume = std::uint8_t(0x10 + 8 + (row * 7 + p * 13) % 57);
        pattern.at(0, 0).note = std::uint8_t(40 + p);
        pattern.at(0, 0).instrument = 1;
        for (int row = 0; row < 64; row += 16) {
            Cell& note = pattern.at(row, 1);
            note.note = std::uint8_t(noteC4 + row / 16 + p);
            note.instrument = 2;
            note.effect = 0x04;
            note.parameter = row == 0 ? 0x46 : 0;
            pattern.at(row + 8, 1).effect = 0x0A;
            pattern.at(row + 8, 1).parameter = row == 0 ? 0x01 : 0;
        }
        if (p == 0) {
            pattern.at(0, 1).effect = 0x0E;
            pattern.at(0, 1).parameter = 0x5C;
        }
        s.patterns.push_back(pattern);
    }
    return s;
}

// The whole song, block by block, and the snapshots kept by the same mix.
struct Recording : music::BlockSink {
    std::vector<std::vector<std::int16_t>> blocks;
    std::vector<music::BlockPosition> positions;
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        blocks.emplace_back(frames, frames + 2 * frameCount);
        positions.push_back(position);
        return true;
    }
};

std::vector<std::int16_t> slotFrames(const music::MusicPlayer& player, std::int64_t block)
{
    const std::int16_t* frames = player.output().outputBlock(int(block % ringBlocks));
    return {frames, frames + 2 * blockFrames};
}

class Restarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        blob = toBlob(writeModule(farReachingSong()));
        ASSERT_TRUE(music::renderSong(blob.data(), app::outputRate, songBlocks, whole));
        Recording shorter;
        ASSERT_TRUE(music::renderSong(blob.data(), app::outputRate, snapshotBlocks, shorter, nullptr,
                                      music::LoadMode::strict, -1, &snapshots));
        ASSERT_EQ(snapshots.count(), std::size_t((snapshotBlocks + ringBlocks - 1) / spacing + 1));
        for (std::size_t i = 1; i < whole.blocks.size(); ++i)
            ASSERT_NE(whole.blocks[i - 1], whole.blocks[i]) << "block " << i;
    }

    // A player with the snapshots, its device moved by the test.
    bool open(music::MusicPlayer& player)
    {
        auto device = std::make_unique<platform::OfflineAudioDevice>();
        offline = device.get();
        if (!player.open(app::outputRate, std::move(device)))
            return false;
        player.snapshots() = snapshots;
        return true;
    }
    // The device plays block on: the refill behind it follows.
    void play(music::MusicPlayer& player, std::int64_t block)
    {
        offline->setPlayedBytes(std::uint64_t(block * blockFrames * 4));
        player.service();
    }

    static constexpr std::int64_t songBlocks = 1000;
    // The mix that keeps the snapshots runs a ring of blocks past this.
    static constexpr std::int64_t snapshotBlocks = 600;
    std::vector<std::uint8_t> blob;
    Recording whole;
    music::SongSnapshots snapshots;
    platform::OfflineAudioDevice* offline = nullptr;
};

// Around snapshots, between them and past the last one (block 650).
const std::int64_t restartBlocks[] = {0, 1, spacing - 1, spacing, spacing + 1, 7 * spacing + 23, 17 * spacing + 49};

TEST_F(Restarts, AStartFromSnapshotsIsTheSongAsPlayedFromItsStart)
{
    for (const std::int64_t block : restartBlocks) {
        music::MusicPlayer player;
        ASSERT_TRUE(open(player));
        ASSERT_TRUE(player.start(blob.data(), nullptr, music::LoadMode::strict, block * blockFrames + 7));
        EXPECT_EQ(player.currentOrder(), whole.positions[std::size_t(block)].order) << block;
        EXPECT_EQ(player.currentRow(), whole.positions[std::size_t(block)].row) << block;
        for (std::int64_t heard = 0; heard < 150 && block + heard < songBlocks; ++heard) {
            ASSERT_EQ(slotFrames(player, heard), whole.blocks[std::size_t(block + heard)])
                << "from block " << block << ", block " << heard << " heard";
            play(player, heard + 1);
        }
        player.stop();
    }
}

// While the song plays, the blocks the device has read are the old sound,
// and from the first unread one on the new: no silence, nothing repeated.
// The position reported is the new one before the output takes it over.
TEST_F(Restarts, ARestartWhilePlayingHandsTheNewSoundOverWithoutAGap)
{
    music::MusicPlayer player;
    ASSERT_TRUE(open(player));
    ASSERT_TRUE(player.start(blob.data()));
    std::int64_t played = 0; // device blocks
    std::int64_t songBlock = 0;
    for (std::size_t k = 0; k < std::size(restartBlocks); ++k) {
        const std::int64_t target = restartBlocks[(k * 3 + 5) % std::size(restartBlocks)];
        for (int heard = 0; heard < 60; ++heard, ++played, ++songBlock) {
            ASSERT_EQ(slotFrames(player, played), whole.blocks[std::size_t(songBlock)])
                << "restart " << k << ", song block " << songBlock;
            play(player, played + 1);
        }
        ASSERT_TRUE(player.restartFrom(target * blockFrames));
        EXPECT_EQ(player.currentOrder(), whole.positions[std::size_t(target)].order) << k;
        EXPECT_EQ(player.currentRow(), whole.positions[std::size_t(target)].row) << k;
        // The output's next refill, before the device moves on: the block
        // playing is the old sound's last.
        player.service();
        ASSERT_EQ(slotFrames(player, played), whole.blocks[std::size_t(songBlock)]) << "restart " << k;
        play(player, ++played);
        songBlock = target;
    }
    player.stop();
}

// Restarts asked for faster than the output thread takes them, on the
// clock's silent device: each is reported at once, one not yet taken gives
// way to the next, and the thread plays on from the last one.
TEST_F(Restarts, RestartsWhileTheThreadMixesAreReportedAtOnce)
{
    music::MusicPlayer player;
    ASSERT_TRUE(player.open(app::outputRate, platform::createClockAudioDevice()));
    player.snapshots() = snapshots;
    ASSERT_TRUE(player.start(blob.data()));
    for (int k = 0; k < 60; ++k) {
        const std::int64_t target = restartBlocks[std::size_t(k) % std::size(restartBlocks)];
        ASSERT_TRUE(player.restartFrom(target * blockFrames));
        EXPECT_EQ(player.currentOrder(), whole.positions[std::size_t(target)].order) << k;
        EXPECT_EQ(player.currentRow(), whole.positions[std::size_t(target)].row) << k;
        if (k % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(k % 12));
    }
    // Then from the start: some 20 ms on, the first of its 64 rows of 60 ms
    // play (a busy machine may take longer, not two seconds).
    ASSERT_TRUE(player.restartFrom(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_LT(player.currentRow(), 32);
    player.stop();
}

} // namespace
