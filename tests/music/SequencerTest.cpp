// The sequencer driven tick by tick: song flow, tempo, notes and instruments,
// envelopes, key-off, fadeout and auto-vibrato, and what reaches the voices.

#include "PlayerFixture.h"

#include "music/Envelope.h"
#include "music/Periods.h"
#include "music/Tempo.h"

#include <gtest/gtest.h>

using namespace xm;
using namespace xmtest;

namespace {

using Rows = std::vector<std::pair<int, int>>;

// Places one effect and its parameter in one cell of a flow song.
struct EffectAt {
    int pattern, row, channel;
    std::uint8_t effect, parameter;
};

// One song-flow scenario. It describes a song of orders patterns with restart as its restart
// order, plus the (order, row) sequence expected at each row start.
struct FlowCase {
    const char* what;
    int orders; // order i plays pattern i, each of 4 rows and 2 channels
    int restart;
    std::vector<EffectAt> effects;
    Rows expected;         // (order, row) of each row as it starts
    int shortPattern = -1; // this pattern has only 2 rows
};

// Builds a song at speed 1, so each row lasts one tick and a row start is one step of the flow.
Module flowSong(const FlowCase& c)
{
    Module s;
    s.channels = 2;
    s.speed = 1;
    s.restart = c.restart;
    // Drops whatever orders a default Module already holds, so that order i plays pattern i.
    s.orders.clear();
    for (int i = 0; i < c.orders; ++i) {
        s.orders.push_back(std::uint8_t(i));
        s.patterns.emplace_back(i == c.shortPattern ? 2 : 4, 2);
    }
    for (const EffectAt& e : c.effects)
        s.patterns[std::size_t(e.pattern)].at(e.row, e.channel) = {0, 0, 0, e.effect, e.parameter};
    return s;
}

} // namespace

TEST(Sequencer, SongFlow)
{
    // In the cases, D's parameter is read as two decimal digits: 0x02 is row 2, and 0x70 is row
    // 70, past the 4 rows, so the next order starts at row 0. Channel order matters, as the "B
    // then D" and "D then B" cases show. An order number or target row the song lacks falls back
    // to order 0 or row 0.
    const FlowCase cases[] = {
        {"rows, orders and the restart position",
         3,
         1,
         {},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {1, 0}}},
        {"B jumps to an order's first row", 3, 0, {{0, 1, 0, 0x0B, 2}}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"B05 in a song of 5 orders goes to order 0",
         5,
         0,
         {{1, 0, 0, 0x0B, 5}},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 0}, {0, 1}}},
        {"D goes to a row of the next order", 3, 0, {{0, 0, 1, 0x0D, 0x02}}, {{0, 0}, {1, 2}, {1, 3}, {2, 0}}},
        {"D70 (row 70) goes to row 0", 3, 0, {{0, 1, 0, 0x0D, 0x70}}, {{0, 0}, {0, 1}, {1, 0}}},
        {"B then D: B's order, D's row", 3, 0, {{0, 0, 0, 0x0B, 2}, {0, 0, 1, 0x0D, 0x01}}, {{0, 0}, {2, 1}}},
        {"D then B: B's order, row 0", 3, 0, {{0, 0, 0, 0x0D, 0x01}, {0, 0, 1, 0x0B, 2}}, {{0, 0}, {2, 0}}},
        {"D after the last order goes to the restart position",
         3,
         1,
         {{0, 0, 0, 0x0B, 2}, {2, 0, 0, 0x0D, 0x01}},
         {{0, 0}, {2, 0}, {1, 1}}},
        {"E60 ... E61 plays the section twice, and the next pattern from the loop's row",
         2,
         0,
         {{0, 1, 1, 0x0E, 0x60}, {0, 2, 1, 0x0E, 0x61}},
         {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 1}}},
        {"a loop is skipped when B came earlier in the row",
         3,
         0,
         {{0, 0, 1, 0x0E, 0x60}, {0, 1, 0, 0x0B, 2}, {0, 1, 1, 0x0E, 0x61}},
         {{0, 0}, {0, 1}, {2, 0}}},
        {"D to a row the next pattern lacks starts it from the top",
         3,
         0,
         {{0, 0, 0, 0x0D, 0x03}},
         {{0, 0}, {1, 0}, {1, 1}, {2, 0}},
         1},
    };
    for (const FlowCase& c : cases) {
        TickPlayer player(flowSong(c));
        ASSERT_TRUE(player.song) << c.what;
        // Only the first expected.size() row starts are compared; the song plays on past them.
        EXPECT_EQ(player.rowsPlayed(int(c.expected.size())), c.expected) << c.what;
    }
}

// Two orders of 4 rows each make 8 row starts without a wrap. The ninth start returns to order 0
// and raises wrapCount to 1.
TEST(Sequencer, WrapCountMarksTheSongsEnd)
{
    FlowCase c{"", 2, 0, {}, {}};
    TickPlayer player(flowSong(c));
    player.rowsPlayed(8);
    EXPECT_EQ(player.play().wrapCount, 0u);
    player.rowsPlayed(1);
    EXPECT_EQ(player.play().wrapCount, 1u) << "back at order 0 after the last order";
}

TEST(Sequencer, TempoFigures)
{
    struct Case {
        int bpm;
        int samplesPerTick;
    };
    // Each figure equals 110000 / bpm rounded down: 125 gives 880, 138 gives 797, 255 gives 431
    // and 32 gives 3437.
    const Case cases[] = {{125, 880}, {138, 797}, {255, 431}, {32, 3437}};
    TickPlayer player(oneChannelSong({{}}));
    for (const Case& c : cases) {
        music::setTempo(*player.song, c.bpm);
        EXPECT_EQ(player.play().samplesPerTick, c.samplesPerTick) << c.bpm;
        EXPECT_EQ(player.play().bpm, c.bpm);
    }
}

// Over 6 + 18 + 4 = 28 ticks, a new entry is pushed each time play().row changes, and each tick is
// counted into the row it lands in. EE2 repeats row 1 twice more at speed 6, which gives 18 ticks.
TEST(Sequencer, TicksPerRowUnderSpeedPatternDelayAndF)
{
    // Row 0 lasts 6 ticks; EE2 makes row 1 last 18; F00 then makes every
    // tick a row; F20 sets 32 BPM.
    Module s = oneChannelSong({{}, {0, 0, 0, 0x0E, 0xE2}, {0, 0, 0, 0x0F, 0x00}, {}, {0, 0, 0, 0x0F, 0x20}, {}});
    TickPlayer player(s);
    std::vector<int> ticksPerRow;
    int lastRow = -1;
    for (int i = 0; i < 6 + 18 + 4; ++i) {
        player.tick();
        if (player.play().row != lastRow) {
            ticksPerRow.push_back(0);
            lastRow = player.play().row;
        }
        ++ticksPerRow.back();
    }
    EXPECT_EQ(ticksPerRow, (std::vector<int>{6, 18, 1, 1, 1, 1}));
    EXPECT_EQ(player.play().bpm, 32);
    // 3437 matches the 32 BPM case of TempoFigures.
    EXPECT_EQ(player.play().samplesPerTick, 3437);
}

TEST(Sequencer, NoteReachesTheVoice)
{
    TickPlayer player(oneChannelSong({{noteC4, 1, 0, 0, 0}}));
    player.tick();
    const music::MixVoice& v = player.voice();
    EXPECT_EQ(player.channel().period, 4608);
    EXPECT_EQ(v.frequency, 8363);
    // The step is the frequency over the output rate in 32.32 fixed point.
    EXPECT_EQ(v.step32_32, (std::uint64_t(8363) << 32) / app::outputRate);
    EXPECT_EQ(v.sample, player.song->instruments[0].samples[0]);
    EXPECT_EQ(v.volume, 127) << "every factor at full scale";
    EXPECT_EQ(v.pan, 128);
    // With pan 128, the left target uses 255 - 128 = 127. In integer division, 127 * 127 / 255 and
    // 127 * 128 / 255 are both 63.
    EXPECT_EQ(v.leftTarget, 127 * 127 / 255);
    EXPECT_EQ(v.rightTarget, 127 * 128 / 255);
    EXPECT_EQ(v.currentLeft8_8, 0) << "a new note ramps in from silence";
}

TEST(Sequencer, Periods)
{
    // The cell's note 49 (noteC4) yields the same 4608 as linearPeriod(48, 0), which is 7680 - 48
    // * 64. Finetune -127 adds 127 / 2 = 63, rounded toward zero.
    EXPECT_EQ(music::linearPeriod(48, 0), 4608);
    EXPECT_EQ(music::linearPeriod(48, -127), 4608 + 63);
    EXPECT_EQ(music::amigaPeriod(0, 0), 27392);
    // 27392 divided by 16 over four octaves gives 1712.
    EXPECT_EQ(music::amigaPeriod(48, 0), 1712);
    EXPECT_EQ(music::periodFrequency(false, 1712, 0), 8362);
    // 768 period units, or 12 notes of 64, make one octave, doubling the frequency 8363 to 16726.
    EXPECT_EQ(music::periodFrequency(true, 4608 - 768, 0), 16726);
    EXPECT_EQ(music::periodFrequency(true, 4608, 768), 16726) << "a positive vibrato delta raises the pitch";
}

// The note's position is set to 7 and its fadeout to 100 just before row 1's first tick. This
// shows the tone portamento keeps the playing sample while the instrument's volume and fadeout are
// reset.
TEST(Sequencer, TonePortamentoKeepsTheSampleButResetsTheInstrument)
{
    // Row 0: C-4 at volume 32. Row 1: C-5 with instrument under 310 (64 per tick).
    TickPlayer player(oneChannelSong({{noteC4, 1, 0, 0x0C, 32}, {61, 1, 0, 0x03, 0x10}}));
    player.ticks(6);
    EXPECT_EQ(player.channel().volume, 32);
    player.voice().position32_32 = std::uint64_t(7) << 32;
    player.channel().fadeoutVolume = 100;
    player.tick();
    EXPECT_EQ(player.voice().position32_32, std::uint64_t(7) << 32) << "no retrigger";
    EXPECT_EQ(player.channel().volume, 64) << "the instrument's volume again";
    EXPECT_EQ(player.channel().fadeoutVolume, 65536);
    EXPECT_EQ(player.channel().period, 4608);
    // 3840 is note 61's linear period, 7680 - 60 * 64. The period then falls 64 per tick from 4608
    // toward it.
    EXPECT_EQ(player.channel().tonePortamentoTarget, 3840);
    for (int expected : {4544, 4480, 4416, 4352, 4288}) {
        player.tick();
        EXPECT_EQ(player.channel().period, expected);
    }
}

TEST(Sequencer, KeyOffWithoutEnvelopeSilencesAtOnceUntilAVolumeCommand)
{
    TickPlayer player(oneChannelSong({{noteC4, 1, 0, 0, 0}, {xm::keyOffNote, 0, 0, 0, 0}, {}, {0, 0, 0, 0x0C, 0x40}}));
    player.ticks(6);
    EXPECT_EQ(player.voice().volume, 127);
    player.tick();
    EXPECT_EQ(player.channel().volume, 0);
    EXPECT_EQ(player.voice().volume, 0);
    // Plays the rest of row 1 and all of row 2; the tick after that is row 3's, where C40 sets
    // volume 64.
    player.ticks(5 + 6);
    EXPECT_EQ(player.voice().volume, 0) << "silent on the rows after";
    player.tick();
    EXPECT_EQ(player.voice().volume, 127) << "C40 brings the note back, as in the tracker";
}

TEST(Sequencer, KeyOffLeavesTheSustainAndStartsTheFadeout)
{
    Module s = oneChannelSong({{noteC4, 1, 0, 0, 0}, {0, 0, 0, 0x14, 0}});
    xm::EnvelopePoint points[] = {{0, 64}, {4, 32}, {8, 48}};
    s.instruments[0].volumePoints.assign(std::begin(points), std::end(points));
    s.instruments[0].volumeFlags = 1 | 2;
    s.instruments[0].volumeSustain = 1;
    // The envelope is enabled (flag 1) and has a sustain (flag 2) at point 1, which is (4, 32).
    s.instruments[0].fadeout = 0x800; // 4096 per tick once doubled
    TickPlayer player(s);
    std::vector<int> outputs;
    std::vector<int> fadeouts;
    for (int i = 0; i < 12; ++i) {
        player.tick();
        outputs.push_back(player.channel().volumeEnvelope.output);
        fadeouts.push_back(player.channel().fadeoutVolume);
    }
    // Row 0 holds at the sustain point; K00 on row 1 (tick 6) lets it go on.
    EXPECT_EQ(outputs, (std::vector<int>{64, 56, 48, 40, 32, 32, 32, 36, 40, 44, 48, 48}));
    // Fadeout starts from 65536 on the key-off tick and drops 4096 each tick after.
    EXPECT_EQ(fadeouts,
              (std::vector<int>{65536, 65536, 65536, 65536, 65536, 65536, 61440, 57344, 53248, 49152, 45056, 40960}));
    EXPECT_TRUE(player.channel().volumeEnvelope.finished);
}

TEST(Sequencer, EnvelopeSteps)
{
    struct Case {
        const char* what;
        std::vector<music::EnvelopePoint> points;
        std::uint8_t flags;
        int sustain, loopStart, loopEnd;
        bool keyOff;
        std::vector<int> outputs; // one per tick
    };
    // Flags 1, 2 and 4 enable the envelope, its sustain and its loop. In the loop case, reaching
    // point 2 outputs the loop start's 64 instead of that point's 32. With keyOff set from the
    // start, the sustain at point 1 is passed by 16 per tick.
    const Case cases[] = {
        {"holds its last point", {{0, 64}, {2, 0}}, 1, 0, 0, 0, false, {64, 32, 0, 0, 0}},
        {"loop end jumps back to the loop start",
         {{0, 0}, {2, 64}, {4, 32}},
         1 | 4,
         0,
         1,
         2,
         false,
         {0, 32, 64, 48, 64, 48, 64}},
        {"sustain holds until key-off", {{0, 0}, {2, 64}, {4, 32}}, 1 | 2, 1, 0, 0, false, {0, 32, 64, 64, 64}},
        {"sustain is passed after key-off", {{0, 0}, {2, 64}, {4, 32}}, 1 | 2, 1, 0, 0, true, {0, 32, 64, 48, 32}},
    };
    for (const Case& c : cases) {
        music::Envelope points{};
        std::copy(c.points.begin(), c.points.end(), points.begin());
        const music::EnvelopeShape shape{points, int(c.points.size()), c.sustain, c.loopStart, c.loopEnd, c.flags};
        music::EnvelopeState state;
        std::vector<int> outputs;
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            music::advanceEnvelope(state, shape, c.keyOff);
            outputs.push_back(state.output);
        }
        EXPECT_EQ(outputs, c.outputs) << c.what;
    }
}

TEST(Sequencer, AutoVibratoSweepsInOverItsSweepTicks)
{
    Module s = oneChannelSong({{noteC4, 1, 0, 0, 0}});
    // Rate 0 keeps the phase from moving, so the square wave stays on its positive half.
    s.instruments[0].vibratoType = 1; // square: +64 while the phase is below 128
    s.instruments[0].vibratoDepth = 8;
    s.instruments[0].vibratoSweep = 4;
    s.instruments[0].vibratoRate = 0;
    TickPlayer player(s);
    std::vector<int> deltas;
    for (int i = 0; i < 6; ++i) {
        player.tick();
        deltas.push_back(player.channel().vibratoDelta);
    }
    // The delta rises by depth / sweep = 2 per tick from 0 until it reaches the full depth of 8 on
    // the fifth tick.
    EXPECT_EQ(deltas, (std::vector<int>{0, 2, 4, 6, 8, 8}));
}

TEST(Sequencer, PatternLoopRowPlaysOutBeforeTheJump)
{
    // Row 0: E60 with a note; row 1: E61 with a volume-column slide down.
    TickPlayer player(oneChannelSong({{noteC4, 1, 0, 0x0E, 0x60}, {0, 0, 0x61, 0x0E, 0x61}, {}}, 3));
    // At speed 3, the first three ticks play row 0, where E60 marks the loop start.
    player.ticks(3);
    std::vector<std::pair<int, int>> rowAndVolume;
    for (int i = 0; i < 4; ++i) {
        player.tick();
        rowAndVolume.emplace_back(player.play().row, player.channel().volume);
    }
    // Row 1 plays all three of its ticks, with volume 64 and then slides to 63 and 62, before E61
    // jumps back to row 0, whose note restores volume 64.
    EXPECT_EQ(rowAndVolume, (std::vector<std::pair<int, int>>{{1, 64}, {1, 63}, {1, 62}, {0, 64}}));
}
