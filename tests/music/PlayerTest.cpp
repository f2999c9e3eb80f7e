// The player as the application and the tools use it: the memory file, the
// facade's position reports, the output devices and the offline renderer.

#include "SongFixture.h"

#include "app/OutputRate.h"
#include "music/MusicPlayer.h"
#include "music/Output.h"
#include "music/SongRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace xm;
using namespace xmtest;

namespace {

// The player's block at the show's rate (20 ms): positions and offsets below
// count in it.
constexpr std::int64_t blockFrames = music::ringLayoutFor(app::outputRate).blockLength;

// One channel of 64 rows at speed 1 and 255 BPM: a row every 431 frames.
Module fastSong()
{
    Module s;
    s.speed = 1;
    s.bpm = 255;
    s.orders = {0, 1};
    s.patterns = {Pattern(64, 1), Pattern(64, 1)};
    s.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    std::vector<std::int16_t> values(64);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::int16_t(i % 2 ? 8000 : -8000);
    s.instruments = {simpleInstrument(values, 1, 0, 64)};
    return s;
}

} // namespace

TEST(MemoryFile, ReadSeekTell)
{
    std::vector<std::uint8_t> module(50);
    for (std::size_t i = 0; i < module.size(); ++i)
        module[i] = std::uint8_t(i);
    const std::vector<std::uint8_t> blob = toBlob(module);
    music::FileHandle f = music::openMemoryFile(blob.data());
    ASSERT_NE(f, nullptr);
    std::uint8_t buffer[100] = {};

    music::seekMemoryFile(f, 20, 0);
    EXPECT_EQ(music::readMemoryFile(buffer, 100, f), 30) << "100 asked, 30 left";
    EXPECT_EQ(buffer[0], 20);
    EXPECT_EQ(music::readMemoryFile(buffer, 1, f), 0) << "at the end";

    struct Seek {
        std::int32_t from, offset;
        int origin;
        std::int32_t expected;
    };
    const Seek seeks[] = {
        {0, 10, 2, 50},  // to the end, the offset ignored
        {0, 60, 0, 50},  // past the end: the end
        {10, 5, 1, 15},  // from the current position
        {10, -20, 1, 0}, // before the start: the start
        {10, 3, 7, 10},  // unknown origin: unchanged
    };
    for (const Seek& s : seeks) {
        music::seekMemoryFile(f, s.from, 0);
        music::seekMemoryFile(f, s.offset, s.origin);
        EXPECT_EQ(music::tellMemoryFile(f), s.expected) << s.offset << " from " << s.origin;
    }
    music::closeMemoryFile(f);
}

TEST(MusicPlayer, ReportsTheBlockBeingHeard)
{
    auto device = std::make_unique<platform::OfflineAudioDevice>();
    platform::OfflineAudioDevice& offline = *device;
    music::MusicPlayer player;
    ASSERT_TRUE(player.open(app::outputRate, std::move(device)));
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 0);

    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    ASSERT_TRUE(player.start(blob.data()));
    // The first block (880 frames at the show's rate) holds ticks at 0, 431 and 862.
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 2) << "the end of the first block, before anything was played";
    offline.setPlayedBytes(blockFrames * 4);
    EXPECT_TRUE(player.service());
    EXPECT_EQ(player.currentRow(), 4);
    offline.setPlayedBytes(std::uint64_t(31 * blockFrames * 4)); // block 31 ends at frame 28160: 66 ticks
    player.service();
    EXPECT_EQ(player.currentOrder(), 1);
    EXPECT_EQ(player.currentRow(), 1);

    // A second start releases the first song and starts from the top.
    ASSERT_TRUE(player.start(blob.data()));
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 2);

    player.stop();
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 0);
}

TEST(MusicPlayer, AListenersJumpIsHeardAtTheNextUnreadBlockAndTheMeterReadsTheVoices)
{
    auto device = std::make_unique<platform::OfflineAudioDevice>();
    platform::OfflineAudioDevice& offline = *device;
    music::MusicPlayer player;
    ASSERT_TRUE(player.open(app::outputRate, std::move(device)));
    EXPECT_FALSE(player.jumpToOrder(1)) << "nothing plays";
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    ASSERT_TRUE(player.start(blob.data()));

    std::array<std::uint8_t, music::voiceCount> levels{};
    player.output().audibleVoiceLevels(levels.data());
    EXPECT_GT(levels[0], 0) << "the note of row 0 sounds";
    EXPECT_TRUE(std::all_of(levels.begin() + 1, levels.end(), [](std::uint8_t l) { return l == 0; }));

    // Asked while block 1 is heard and block 2 already read: block 3 is the
    // first the device has not taken, and it starts order 1 at row 0 (rows
    // 0, 1 and 2 tick in its 880 frames), where order 0 row 8 would be.
    offline.setPlayedBytes(880 * 4);
    player.service();
    ASSERT_TRUE(player.jumpToOrder(1));
    offline.setPlayedBytes(2 * 880 * 4);
    player.service();
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 6);
    offline.setPlayedBytes(3 * 880 * 4);
    player.service();
    EXPECT_EQ(player.currentOrder(), 1);
    EXPECT_EQ(player.currentRow(), 2);
    EXPECT_EQ(player.output().playedFrames(), 3u * 880);
    player.output().audibleVoiceLevels(levels.data());
    EXPECT_GT(levels[0], 0) << "the looping note rings on into the jump";

    player.stop();
    player.output().audibleVoiceLevels(levels.data());
    EXPECT_EQ(levels[0], 0) << "nothing plays";
}

TEST(MusicPlayer, RefusedBlobLeavesNoSong)
{
    music::MusicPlayer player;
    ASSERT_TRUE(player.open(app::outputRate, std::make_unique<platform::OfflineAudioDevice>()));
    Module s = fastSong();
    s.channelCountOverride = 40;
    const std::vector<std::uint8_t> blob = toBlob(writeModule(s));
    music::LoadError error;
    EXPECT_FALSE(player.start(blob.data(), &error));
    EXPECT_NE(std::string(error.reason).find("40 channels"), std::string::npos);
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 0);
    player.stop();
}

TEST(MusicPlayer, SilentClockRunsTheShowWithoutASoundCard)
{
    // No audio driver can open: the player falls back to the clock.
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    music::MusicPlayer player;
    const bool opened = player.open(app::outputRate);
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(player.silent());

    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    ASSERT_TRUE(player.start(blob.data()));
    // A row lasts about 10 ms; the reported row follows the clock.
    int row = player.currentRow();
    for (int i = 0; i < 200 && row < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        row = player.currentRow();
    }
    EXPECT_GE(row, 10);
    player.stop();
    EXPECT_EQ(player.currentRow(), 0);
}

TEST(MusicPlayer, ExitWhilePlayingEndsWithItsOwnStatus)
{
    // Xlib calls exit() when the display server goes away, with the music
    // still playing; the process must end with that status, not abort.
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            music::MusicPlayer player;
            if (!player.open(app::outputRate) || !player.start(blob.data()))
                std::_Exit(99);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(MusicPlayer, StartAndStopWhileTheThreadMixes)
{
    music::MusicPlayer player;
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(player.open(app::outputRate, platform::createClockAudioDevice()));
        for (int start = 0; start < 2; ++start) {
            ASSERT_TRUE(player.start(blob.data()));
            for (int i = 0; i < 4; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
                EXPECT_LT(player.currentOrder(), 2);
                EXPECT_LT(player.currentRow(), 64);
            }
        }
        player.stop();
    }
}

namespace {

struct CollectingSink : music::BlockSink {
    std::vector<std::int16_t> samples;
    std::vector<music::BlockPosition> positions;
    bool take(std::int64_t index, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        EXPECT_EQ(index, std::int64_t(positions.size()));
        samples.insert(samples.end(), frames, frames + 2 * frameCount);
        positions.push_back(position);
        return true;
    }
};

} // namespace

TEST(SongRenderer, EqualsFillBlockBlockByBlock)
{
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    constexpr int blocks = 250; // more than two laps of the ring
    CollectingSink rendered;
    ASSERT_TRUE(music::renderSong(blob.data(), app::outputRate, blocks, rendered));

    // The same through fillBlock directly: the prefill, then one block at a time.
    music::Output output;
    ASSERT_TRUE(output.open(app::outputRate, std::make_unique<platform::OfflineAudioDevice>()));
    music::XmSong* song = music::loadSong(music::memoryFileCallbacks(), blob.data());
    ASSERT_TRUE(output.startPlayback(song));
    std::vector<std::int16_t> direct;
    std::vector<music::BlockPosition> positions;
    for (int b = 0; b < blocks; ++b) {
        if (b >= 100)
            output.fillBlock();
        const int slot = b % 100;
        direct.insert(direct.end(), output.outputBlock(slot), output.outputBlock(slot) + 2 * blockFrames);
        positions.push_back(output.blockPosition(slot));
    }
    output.stopPlayback(song);
    music::freeSong(song);
    output.close();

    ASSERT_EQ(rendered.samples.size(), direct.size());
    EXPECT_TRUE(rendered.samples == direct);
    ASSERT_EQ(rendered.positions.size(), positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(rendered.positions[i].order, positions[i].order) << i;
        EXPECT_EQ(rendered.positions[i].row, positions[i].row) << i;
    }
    EXPECT_NE(std::count(direct.begin(), direct.end(), 0), std::ptrdiff_t(direct.size())) << "not silence";
}

// Starting at a frame: the blocks heard are those of the song played from
// the start, from the block holding that frame on (the voices, ramps and
// effect memories carried through the unheard part), and the position
// reported is that block's.
TEST(MusicPlayer, StartsFromAFrameAsIfItHadPlayedAllAlong)
{
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    CollectingSink whole;
    ASSERT_TRUE(music::renderSong(blob.data(), app::outputRate, 300, whole));

    for (const std::int64_t fromFrame : {std::int64_t(0), blockFrames - 1, blockFrames, 137 * blockFrames + 5}) {
        const std::int64_t skipped = fromFrame / blockFrames;
        auto device = std::make_unique<platform::OfflineAudioDevice>();
        platform::OfflineAudioDevice& offline = *device;
        music::MusicPlayer player;
        ASSERT_TRUE(player.open(app::outputRate, std::move(device)));
        ASSERT_TRUE(player.start(blob.data(), nullptr, music::LoadMode::strict, fromFrame));
        const music::BlockPosition expected = whole.positions[std::size_t(skipped)];
        EXPECT_EQ(player.currentOrder(), expected.order) << fromFrame;
        EXPECT_EQ(player.currentRow(), expected.row) << fromFrame;
        // Two laps of the ring: the prefill and what the refills mix after it.
        for (std::int64_t block = 0; block < 150; ++block) {
            const int slot = int(block % 100);
            const std::int16_t* heard = player.output().outputBlock(slot);
            const auto wholeBlock = whole.samples.begin() + std::ptrdiff_t((skipped + block) * 2 * blockFrames);
            ASSERT_TRUE(std::equal(heard, heard + 2 * blockFrames, wholeBlock)) << fromFrame << ", block " << block;
            offline.setPlayedBytes(std::uint64_t((block + 1) * blockFrames * 4));
            player.service();
        }
        player.stop();
    }
}

TEST(SongRenderer, TheFirstPassEndsWhereARowStartsAgainInAStateSeenBefore)
{
    struct EffectAt {
        int pattern, row, channel;
        std::uint8_t effect, parameter;
    };
    struct Case {
        const char* what;
        std::vector<EffectAt> effects; // on a song of two 4-row orders at speed 1
        int rows;                      // rows in the first pass
        bool forEver;
    };
    const Case cases[] = {
        {"once through the order list", {}, 8, false},
        {"a loop played twice, then the next pattern from the loop's row",
         {{0, 1, 0, 0x0E, 0x60}, {0, 2, 0, 0x0E, 0x61}},
         6 + 3,
         false},
        {"a break whose loop count differs on each pass: three passes",
         {{0, 0, 1, 0x0E, 0x60}, {0, 1, 0, 0x0D, 0x00}, {0, 1, 1, 0x0E, 0x62}},
         3 * (2 + 4),
         false},
        {"two loop ends on one count: the loop never ends",
         {{0, 0, 0, 0x0E, 0x60}, {0, 1, 0, 0x0E, 0x61}, {0, 2, 0, 0x0E, 0x61}},
         2 + 3,
         true},
        {"a jump back to the first order", {{1, 3, 0, 0x0B, 0x00}}, 8, false},
    };
    for (const Case& c : cases) {
        Module s;
        s.channels = 2;
        s.speed = 1;
        s.orders = {0, 1};
        s.patterns = {Pattern(4, 2), Pattern(4, 2)};
        for (const EffectAt& e : c.effects)
            s.patterns[std::size_t(e.pattern)].at(e.row, e.channel) = {0, 0, 0, e.effect, e.parameter};
        const std::vector<std::uint8_t> blob = toBlob(writeModule(s));
        bool forEver = !c.forEver;
        EXPECT_EQ(music::songLengthFrames(blob.data(), app::outputRate, 1 << 30, nullptr, music::LoadMode::strict,
                                          &forEver),
                  c.rows * 880) // frames a tick at 125 BPM and 44,000 Hz
            << c.what;
        EXPECT_EQ(forEver, c.forEver) << c.what;
    }
}

TEST(SongRenderer, SongLengthIsOnceThroughTheOrderList)
{
    const std::vector<std::uint8_t> blob = toBlob(writeModule(fastSong()));
    EXPECT_EQ(music::songLengthFrames(blob.data(), app::outputRate, 1 << 30), 2 * 64 * 431);
    EXPECT_EQ(music::songLengthFrames(blob.data(), app::outputRate, 1000), 1000);
    std::vector<std::uint8_t> bad = blob;
    bad[6] = 'y';
    music::LoadError error;
    EXPECT_EQ(music::songLengthFrames(bad.data(), app::outputRate, 1000, &error), -1);
    EXPECT_NE(std::string(error.reason).find("not an XM module"), std::string::npos);
}

namespace {

// Two channels of looping noise whose volumes change every row: no block of
// its first thousand is silent or equal to another, so a block heard twice
// or out of its turn cannot pass for the right one.
Module neverRepeatingSong()
{
    Module s;
    s.speed = 1;
    s.bpm = 125;
    s.orders = {0, 1, 2, 3};
    for (int p = 0; p < 4; ++p) {
        Pattern pattern(64, 2);
        for (int row = 0; row < 64; ++row) {
            pattern.at(row, 0).volume = std::uint8_t(0x10 + 8 + (row * 7 + p * 13) % 57);
            pattern.at(row, 1).volume = std::uint8_t(0x10 + 8 + (row * 11 + p * 5) % 57);
        }
        pattern.at(0, 0).note = std::uint8_t(40 + p);
        pattern.at(0, 0).instrument = 1;
        pattern.at(0, 1).note = std::uint8_t(47 + p);
        pattern.at(0, 1).instrument = 1;
        s.patterns.push_back(pattern);
    }
    std::vector<std::int16_t> noise(4093);
    std::uint32_t seed = 12345;
    for (std::int16_t& v : noise) {
        seed = seed * 1103515245u + 12345u;
        v = std::int16_t(int(seed >> 16) % 20000 - 10000);
    }
    s.instruments = {simpleInstrument(noise, 1, 0, 4093)};
    return s;
}

struct Block {
    std::vector<std::int16_t> frames;
    music::BlockPosition position;
};

bool silent(const std::vector<std::int16_t>& frames)
{
    return std::all_of(frames.begin(), frames.end(), [](std::int16_t v) { return v == 0; });
}

} // namespace

// The ring is refilled by the count of blocks played, never by comparing
// slots: a writer held up for any number of blocks, anywhere in the ring and
// across its end, catches up. Every block of music is heard exactly once and
// in order; what the device played in the meantime is silence, and the
// position reported is that of the music last heard.
TEST(MusicOutput, ALateWriterInsertsSilenceNeverRepeatsOrSkipsMusic)
{
    const std::vector<std::uint8_t> blob = toBlob(writeModule(neverRepeatingSong()));
    constexpr int heardBlocks = 560;
    struct Rendered : music::BlockSink {
        std::vector<Block> blocks;
        bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
        {
            blocks.push_back({std::vector<std::int16_t>(frames, frames + 2 * frameCount), position});
            return true;
        }
    } reference;
    ASSERT_TRUE(music::renderSong(blob.data(), app::outputRate, heardBlocks, reference));
    for (std::size_t i = 0; i < reference.blocks.size(); ++i) {
        ASSERT_FALSE(silent(reference.blocks[i].frames)) << "block " << i;
        for (std::size_t j = i + 1; j < std::min(reference.blocks.size(), i + 210); ++j)
            ASSERT_NE(reference.blocks[i].frames, reference.blocks[j].frames) << i << " and " << j;
    }

    constexpr int ring = 100; // blocks
    struct Case {
        int firstMissed; // block whose playing the writer does not see
        int missed;      // refill calls left out from there on
    };
    std::vector<Case> cases;
    for (const int missed : {1, 2, 3, 50, ring - 1, ring + 5})
        for (const int first : {0, 137, 2 * ring - 2, 3 * ring - 3})
            cases.push_back({first, missed});

    // One case a call: its first fault ends it, the others still run.
    const auto play = [&](const Case& c) {
        auto device = std::make_unique<platform::OfflineAudioDevice>();
        platform::OfflineAudioDevice& offline = *device;
        music::MusicPlayer player;
        ASSERT_TRUE(player.open(app::outputRate, std::move(device)));
        ASSERT_TRUE(player.start(blob.data()));
        std::size_t next = 0; // the next music block due
        int silences = 0;
        bool reportedIsFresh = true;
        for (int block = 0; block < heardBlocks && next < reference.blocks.size(); ++block) {
            const int slot = block % ring;
            const std::vector<std::int16_t> heard(player.output().outputBlock(slot),
                                                  player.output().outputBlock(slot) + 2 * blockFrames);
            const music::BlockPosition reported{std::uint8_t(player.currentOrder()), std::uint8_t(player.currentRow())};
            if (heard == reference.blocks[next].frames) {
                if (reportedIsFresh) {
                    ASSERT_EQ(reported.order, reference.blocks[next].position.order) << "block " << block;
                    ASSERT_EQ(reported.row, reference.blocks[next].position.row) << "block " << block;
                }
                ++next;
            } else {
                ASSERT_TRUE(silent(heard)) << "block " << block << " is neither music block " << next << " nor silence";
                ASSERT_GT(next, 0u);
                if (reportedIsFresh) {
                    ASSERT_EQ(reported.order, reference.blocks[next - 1].position.order) << "block " << block;
                    ASSERT_EQ(reported.row, reference.blocks[next - 1].position.row) << "block " << block;
                }
                ++silences;
            }
            offline.setPlayedBytes(std::uint64_t((block + 1) * blockFrames * 4));
            reportedIsFresh = block < c.firstMissed || block >= c.firstMissed + c.missed;
            if (reportedIsFresh)
                player.service();
        }
        // The ring held the blocks up to 99 ahead of the one playing at the
        // last refill; the device ran on past them, and the refill that
        // comes at last finds it already playing one more: silence there
        // too, and nowhere else.
        EXPECT_EQ(silences, std::max(0, c.missed - (ring - 2)));
        EXPECT_EQ(next, std::size_t(heardBlocks - silences));
        player.stop();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.missed << " refills missed from block " << c.firstMissed);
        play(c);
    }
}
