// The embedded song read back through the demo's own loader: the structure
// the show depends on, the effects the score may use, and drums on every row
// the pictures react to.

#include "Composition.h"
#include "Instruments.h"
#include "SongBuild.h"
#include "data/SongBlob.h"
#include "data/SongCues.h"
#include "music/MemoryFile.h"
#include "music/SongLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

using data::embeddedSongBlob;

namespace {

struct SongDeleter {
    void operator()(music::XmSong* song) const { music::freeSong(song); }
};
using SongPtr = std::unique_ptr<music::XmSong, SongDeleter>;

SongPtr loadEmbeddedSong()
{
    music::LoadError error;
    SongPtr song(music::loadSong(music::memoryFileCallbacks(), embeddedSongBlob, nullptr, &error));
    EXPECT_TRUE(song) << error.reason;
    return song;
}

const music::PatternCell& cellAt(const music::XmSong& song, int order, int row, int channel)
{
    const music::XmPattern& p = song.patterns[song.orderTable[std::size_t(order)]];
    return p.cells[std::size_t(row * song.channelCount + channel)];
}

bool struck(const music::PatternCell& c) { return c.note >= 1 && c.note <= 96; }

TEST(EmbeddedSong, HasTheStructureTheShowIsTimedBy)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    // As long as its header says: the show must end inside it.
    EXPECT_EQ(song->songLength, data::songOrderCount);
    EXPECT_EQ(song->restartPosition, 0);
    EXPECT_EQ(song->channelCount, gensong::channelCount);
    EXPECT_EQ(song->instrumentCount, gensong::instrumentCount);
    EXPECT_TRUE(song->linearFrequencies());
    // The tempo the generator asks for, which its header states for the
    // timeline and the tests to count by.
    EXPECT_EQ(song->defaultSpeed, gensong::songSpeed);
    EXPECT_EQ(song->defaultBpm, gensong::songBpm);
    EXPECT_EQ(data::songSpeed, gensong::songSpeed);
    EXPECT_EQ(data::songBpm, gensong::songBpm);
    // Every order plays a pattern of the rows the timeline counts by.
    for (int order = 0; order < song->songLength; ++order) {
        const int pattern = song->orderTable[std::size_t(order)];
        ASSERT_LT(pattern, song->patternSlotCount) << "order " << order;
        EXPECT_EQ(song->patterns[std::size_t(pattern)].rowCount, data::songRowsPerOrder) << "order " << order;
    }
}

TEST(EmbeddedSong, InstrumentsAreShortSamplesLoopedWhereTheySustain)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    for (int i = 0; i < song->instrumentCount; ++i) {
        SCOPED_TRACE(i + 1);
        const music::XmInstrument& ins = song->instruments[std::size_t(i)];
        ASSERT_EQ(ins.sampleCount, 1);
        const music::XmSample& s = *ins.samples[0];
        EXPECT_GT(s.length, 0);
        EXPECT_LE(s.length, 8192);
        const bool oneShot =
            i + 1 == gensong::kickInstrument || i + 1 == gensong::snareInstrument || i + 1 == gensong::hatInstrument;
        EXPECT_EQ(s.loopKind, oneShot ? music::loopKind::none : music::loopKind::forward);
        // A looped sample rings for ever unless its envelope ends it or holds for a key-off.
        if (!oneShot) {
            EXPECT_TRUE(ins.volumeFlags & music::envelopeFlag::on);
        }
    }
}

TEST(EmbeddedSong, PatternsUseOnlyPanningOffsetSlideNoteCutAndRetrig)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    for (std::size_t p = 0; p < song->patterns.size(); ++p) {
        for (const music::PatternCell& c : song->patterns[p].cells) {
            const bool allowed = (c.effect == 0 && c.parameter == 0) || c.effect == 0x08 || c.effect == 0x09 ||
                                 c.effect == 0x0A || (c.effect == 0x0E && (c.parameter >> 4) == 0xC) ||
                                 c.effect == 0x1B;
            EXPECT_TRUE(allowed) << "pattern " << p << ": effect " << int(c.effect) << " " << int(c.parameter);
            if (struck(c)) {
                EXPECT_TRUE(c.instrument >= 1 && c.instrument <= gensong::instrumentCount) << "pattern " << p;
            }
        }
    }
}

// Where the scenes react to the music, a drum must be struck.
TEST(EmbeddedSong, DrumsLandOnEveryRowThePicturesReactTo)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    for (const data::CueOrder& cue : data::cueOrders) {
        for (int row : cue.rows) {
            const bool drum = struck(cellAt(*song, cue.order, row, gensong::kickChannel)) ||
                              struck(cellAt(*song, cue.order, row, gensong::snareChannel));
            EXPECT_TRUE(drum) << "order " << cue.order << ", row " << row;
        }
    }
    // The big crashes: the light bulb, both negative flashes, the title's accents, the end.
    for (auto [order, row] : {std::pair{1, 48}, {8, 0}, {10, 0}, {10, 32}, {11, 0}, {11, 32}, {13, 0}, {16, 0}}) {
        const music::PatternCell& c = cellAt(*song, order, row, gensong::crashChannel);
        EXPECT_TRUE(struck(c) && c.instrument == gensong::cymbalInstrument) << "order " << order << ", row " << row;
    }
}

// Each part of the arrangement (the drum kit, the bass, the two pads, the
// lead, the arpeggio) changes something at least every 16 bars in orders 1
// to 13: no bar there equals the bar four before it (one pattern earlier) for
// twelve bars running. Volumes do not count as a change; notes, instruments
// and effects do.
TEST(EmbeddedSong, NoPartRepeatsOnePhraseForSixteenBars)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    struct Part {
        const char* name;
        std::vector<int> channels;
    };
    const std::array<Part, 5> parts = {{
        {"drums", {gensong::kickChannel, gensong::snareChannel, gensong::hatChannel, gensong::crashChannel}},
        {"bass", {gensong::bassChannel}},
        {"pads", {gensong::padChannel, gensong::padAlternateChannel}},
        {"lead", {gensong::leadChannel, gensong::counterChannel}},
        {"arpeggio", {gensong::arpChannel}},
    }};
    constexpr int firstOrder = 1, lastOrder = 13, barRows = 16, phraseBars = 4;
    const auto barsEqual = [&](const Part& part, int barA, int barB) {
        for (int r = 0; r < barRows; ++r) {
            for (int channel : part.channels) {
                const int rowA = barA * barRows + r, rowB = barB * barRows + r;
                const music::PatternCell& a = cellAt(*song, firstOrder + rowA / 64, rowA % 64, channel);
                const music::PatternCell& b = cellAt(*song, firstOrder + rowB / 64, rowB % 64, channel);
                if (a.note != b.note || a.instrument != b.instrument || a.effect != b.effect ||
                    a.parameter != b.parameter)
                    return false;
            }
        }
        return true;
    };
    const int bars = (lastOrder - firstOrder + 1) * 64 / barRows;
    for (const Part& part : parts) {
        int run = 0, longest = 0, longestEnd = 0;
        for (int bar = phraseBars; bar < bars; ++bar) {
            run = barsEqual(part, bar, bar - phraseBars) ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                longestEnd = bar;
            }
        }
        EXPECT_LT(longest + phraseBars, 16)
            << part.name << ": the same phrase for " << longest + phraseBars << " bars up to order "
            << firstOrder + longestEnd / 4 << ", bar " << longestEnd % 4 + 1;
    }
}

TEST(EmbeddedSong, LastOrderStrikesOnlyItsFirstRow)
{
    const SongPtr song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    int struckOnRowZero = 0;
    for (int channel = 0; channel < song->channelCount; ++channel) {
        struckOnRowZero += struck(cellAt(*song, 16, 0, channel)) ? 1 : 0;
        for (int row = 1; row < 64; ++row)
            EXPECT_FALSE(struck(cellAt(*song, 16, row, channel))) << "row " << row << ", channel " << channel;
    }
    EXPECT_EQ(struckOnRowZero, song->channelCount);
}

} // namespace
