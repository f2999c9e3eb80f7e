// Effect and volume-column commands, tick by tick.

#include "PlayerFixture.h"

#include "music/Periods.h"

#include <gtest/gtest.h>

using namespace xm;
using namespace xmtest;

TEST(Effects, Arpeggio037PlaysBaseThirdAndFifth)
{
    // Runs once with linear periods (flag 1) and once with Amiga periods (flag 0).
    for (bool linear : {true, false}) {
        Module s = oneChannelSong({{noteC4, 1, 0, 0x00, 0x37}});
        s.flags = linear ? 1 : 0;
        TickPlayer player(s);
        std::vector<int> deltas;
        for (int i = 0; i < 6; ++i) {
            player.tick();
            deltas.push_back(player.channel().vibratoDelta);
        }
        // Linear periods use 64 units a semitone, so a third is 3 × 64 = 192; Amiga periods come
        // from the table differences between notes 51 and 48, and 55 and 48.
        const int third = linear ? 3 * 64 : music::amigaPeriod(51, 0) - music::amigaPeriod(48, 0);
        const int fifth = linear ? 7 * 64 : music::amigaPeriod(55, 0) - music::amigaPeriod(48, 0);
        // The arpeggio cycles base, +3, +7 with each tick, starting at 0 on tick 0.
        EXPECT_EQ(deltas, (std::vector<int>{0, third, fifth, 0, third, fifth})) << (linear ? "linear" : "amiga");
    }
}

TEST(Effects, MultiRetrigVolumeTable)
{
    // Indexed by the retrig type nibble, starting from volume 32 (volume column 0x30): 1 to 5
    // subtract 1, 2, 4, 8 and 16; 6 gives 32 × 2/3 = 21; 7 halves; 0 and 8 keep it; 9 to D add 1,
    // 2, 4, 8 and 16; E gives × 3/2 = 48; F doubles to 64.
    const int expected[16] = {32, 31, 30, 28, 24, 16, 21, 16, 32, 33, 34, 36, 40, 48, 48, 64};
    for (int type = 0; type < 16; ++type) {
        TickPlayer player(oneChannelSong({{noteC4, 1, 0x30, 0x1B, std::uint8_t(type << 4 | 1)}}, 3));
        player.tick();
        // A nonzero position that then reads 0 proves that the tick retriggered the voice.
        player.voice().position32_32 = std::uint64_t(5) << 32;
        player.tick();
        EXPECT_EQ(player.channel().volume, expected[type]) << "type " << type;
        EXPECT_EQ(player.voice().position32_32, 0u) << "retriggered, type " << type;
    }
}

TEST(Effects, MultiRetrigIntervalAndMemory)
{
    // R13 (interval 3) on row 0, R00 keeps it on row 1; speed 6.
    TickPlayer player(oneChannelSong({{noteC4, 1, 0, 0x1B, 0x13}, {0, 0, 0, 0x1B, 0x00}}));
    std::vector<int> triggered;
    for (int i = 0; i < 12; ++i) {
        player.voice().position32_32 = std::uint64_t(5) << 32;
        player.tick();
        if (player.voice().position32_32 == 0)
            triggered.push_back(i);
    }
    // Tick 0 is the note itself and tick 3 the interval; row 1 starts at tick 6 without
    // retriggering, and tick 9 is its tick 3, so the count restarts with the row.
    EXPECT_EQ(triggered, (std::vector<int>{0, 3, 9}));
}

TEST(Effects, VolumeColumn)
{
    struct Case {
        std::uint8_t volumeByte;
        std::uint8_t sampleVolume;
        std::vector<int> volumes; // ticks 0..3
    };
    // For example 0x6F slides down by 15: 20, then 5, then 0. 0x30 sets the volume to 0x30 - 0x10
    // = 32.
    const Case cases[] = {
        {0x65, 64, {64, 59, 54, 49}}, // slide down, every tick but the first, as the tracker slides
        {0x75, 32, {32, 37, 42, 47}}, // slide up, the same
        {0x6F, 20, {20, 5, 0, 0}},    // not below 0
        {0x7F, 60, {60, 64, 64, 64}}, // not above 64
        {0x85, 64, {59, 59, 59, 59}}, // fine down, tick 0 only
        {0x95, 32, {37, 37, 37, 37}}, // fine up, tick 0 only
        {0x30, 64, {32, 32, 32, 32}}, // set volume
        {0x55, 64, {64, 64, 64, 64}}, // 0x51..0x5F mean nothing
    };
    for (const Case& c : cases) {
        Module s = oneChannelSong({{noteC4, 1, c.volumeByte, 0, 0}});
        s.instruments[0].samples[0].volume = c.sampleVolume;
        TickPlayer player(s);
        std::vector<int> volumes;
        for (int i = 0; i < 4; ++i) {
            player.tick();
            volumes.push_back(player.channel().volume);
        }
        EXPECT_EQ(volumes, c.volumes) << std::hex << int(c.volumeByte);
    }
}

TEST(Effects, VibratoWaveformThreeIsSquare)
{
    struct Case {
        std::uint8_t waveform;
        std::vector<int> deltas; // ticks 0..9 of the vibrato row, speed 4, depth 8
    };
    const Case cases[] = {
        {3, {-60, -60, -60, -60, -60, -60, -60, -60, -60, 60}},
        {0, {0, 0, -24, -44, -56, -60, -56, -44, -24, 0}},
    };
    for (const Case& c : cases) {
        TickPlayer player(
            oneChannelSong({{noteC4, 1, 0, 0x0E, std::uint8_t(0x40 | c.waveform)}, {0, 0, 0, 0x04, 0x48}}, 10));
        player.ticks(10);
        std::vector<int> deltas;
        for (int i = 0; i < 10; ++i) {
            player.tick();
            deltas.push_back(player.channel().vibratoDelta);
        }
        EXPECT_EQ(deltas, c.deltas) << "waveform " << int(c.waveform);
    }
}

TEST(Effects, TremoloWaveformThreeIsSine)
{
    struct Case {
        std::uint8_t waveform;
        std::vector<int> deltas; // ticks 1..4 of the tremolo row, speed 4, depth 8, volume 32
    };
    const Case cases[] = {
        {3, {0, 12, 22, 29}},  // sine
        {0, {0, 12, 22, 29}},  // sine
        {2, {31, 31, 31, 31}}, // square
    };
    for (const Case& c : cases) {
        TickPlayer player(
            oneChannelSong({{noteC4, 1, 0x30, 0x0E, std::uint8_t(0x70 | c.waveform)}, {0, 0, 0, 0x07, 0x48}}, 6));
        player.ticks(7);
        std::vector<int> deltas;
        for (int i = 0; i < 4; ++i) {
            player.tick();
            deltas.push_back(player.channel().tremoloDelta);
        }
        EXPECT_EQ(deltas, c.deltas) << "waveform " << int(c.waveform);
    }
}

TEST(Effects, PortamentoLimitsAndTickZeroOnlyCommands)
{
    // B-7: period 1600. 1FF lowers it by 1020 a tick, not below 56.
    TickPlayer up(oneChannelSong({{96, 1, 0, 0x01, 0xFF}}));
    std::vector<int> periods;
    for (int i = 0; i < 4; ++i) {
        up.tick();
        periods.push_back(up.channel().period);
    }
    // Each tick lowers the period by 0xFF × 4 = 1020: 1600, then 580, then 580 − 1020, which
    // clamps to 56.
    EXPECT_EQ(periods, (std::vector<int>{1600, 580, 56, 56}));

    // E12 and X13 move the period once, on tick 0.
    TickPlayer fine(oneChannelSong({{noteC4, 1, 0, 0x0E, 0x12}, {0, 0, 0, 0x21, 0x13}}));
    fine.tick();
    // E12 lowers the period by 2 × 4 = 8 on tick 0 only; the X13 on the next row lowers it by 3
    // more.
    EXPECT_EQ(fine.channel().period, 4608 - 8);
    fine.ticks(5);
    EXPECT_EQ(fine.channel().period, 4608 - 8);
    fine.tick();
    EXPECT_EQ(fine.channel().period, 4608 - 8 - 3);
    fine.ticks(5);
    EXPECT_EQ(fine.channel().period, 4608 - 8 - 3);
}

TEST(Effects, SampleOffsetPastTheLoopEndSilences)
{
    TickPlayer inside(oneChannelSong({{noteC4, 1, 0, 0x09, 0x00}}));
    inside.tick();
    EXPECT_NE(inside.voice().sample, nullptr);

    // The offset is 0x01 × 256 frames, past a 16-frame sample, so the voice is left with no
    // sample; offset 0 keeps it.
    TickPlayer past(oneChannelSong({{noteC4, 1, 0, 0x09, 0x01}})); // 256 frames into a 16-frame sample
    past.tick();
    EXPECT_EQ(past.voice().sample, nullptr);
}

TEST(Effects, NoteCutDelayAndGlobalVolume)
{
    // EC2 cuts on tick 2; ED3 keeps the old note until tick 3; G80 is 64.
    TickPlayer player(
        oneChannelSong({{noteC4, 1, 0, 0x0E, 0xC2}, {noteC4, 1, 0x20, 0x0E, 0xD3}, {0, 0, 0, 0x10, 0x80}}));
    player.ticks(2);
    EXPECT_EQ(player.channel().volume, 64);
    player.tick();
    EXPECT_EQ(player.channel().volume, 0);
    player.ticks(3);
    // The position is set so that a retrigger would show as 0.
    player.voice().position32_32 = std::uint64_t(3) << 32;
    player.tick(); // row 1, tick 0: nothing new yet
    EXPECT_EQ(player.voice().position32_32, std::uint64_t(3) << 32);
    player.ticks(2);
    EXPECT_EQ(player.voice().position32_32, std::uint64_t(3) << 32);
    player.tick(); // tick 3: the note starts, with the volume column's 0x20
    EXPECT_EQ(player.voice().position32_32, 0u);
    // The volume column's 0x20 gives 0x20 − 0x10 = 16.
    EXPECT_EQ(player.channel().volume, 16);
    player.ticks(2);
    // Setting 10 first shows that G80 took effect; 0x80 is above the limit and clamps to 64.
    player.song->play.globalVolume = 10;
    player.tick();
    EXPECT_EQ(player.play().globalVolume, 64);
}
