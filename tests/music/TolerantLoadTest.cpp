// What a tolerant load (the tools') reads beyond a strict one (the
// show's): the older 1.02/1.03 layouts, instruments declaring more samples
// than the show's player holds, ADPCM-packed samples; and that a strict load still
// refuses each with its reason.

#include "LayoutFixtures.h"
#include "SongFixture.h"

#include "music/SongRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace xm;
using namespace xmtest;

namespace {

// What one tolerant render produced: every stereo value the renderer handed over, and the position
// reported with each block.
struct Rendering {
    std::vector<std::int16_t> samples; // left, right interleaved
    // One entry per block taken, in render order, so entry i belongs to the i-th block.
    std::vector<music::BlockPosition> positions;
};

// Copies every block into the Rendering it was built with; the Rendering must outlive the sink.
struct CollectingSink : music::BlockSink {
    Rendering& out;
    explicit CollectingSink(Rendering& rendering) : out(rendering) {}
    // Returns true on every block, and ignores its first argument.
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        // Each frame is a left and a right value, so frameCount frames are 2 * frameCount entries
        // of the buffer.
        out.samples.insert(out.samples.end(), frames, frames + 2 * frameCount);
        out.positions.push_back(position);
        return true;
    }
};

// The module once through its order list, loaded tolerantly as the song tool loads it.
Rendering renderOnce(const std::vector<std::uint8_t>& module)
{
    // Both songLengthFrames and renderSong read the module as a blob, its 32-bit byte count first.
    const std::vector<std::uint8_t> blob = toBlob(module);
    Rendering rendering;
    music::LoadError error;
    // The third argument is 60 seconds' worth of frames at layoutRate; the length and the render
    // both use the tolerant mode, as the song tool does.
    const std::int64_t frames = music::songLengthFrames(blob.data(), layoutRate, std::int64_t(60) * layoutRate, &error,
                                                        music::LoadMode::tolerant);
    // A length of zero or less fails here with the loader's reason, and the empty rendering
    // returned then fails the callers' size checks.
    EXPECT_GT(frames, 0) << error.reason;
    if (frames <= 0)
        return rendering;
    CollectingSink sink(rendering);
    // Rounds the frame count up in steps of 880, so a partial step is still rendered: 1000 frames
    // give (1000 + 879) / 880 = 2.
    EXPECT_TRUE(
        music::renderSong(blob.data(), layoutRate, (frames + 879) / 880, sink, nullptr, music::LoadMode::tolerant));
    return rendering;
}

// The (order, row) of every row played once through the order list, in order.
std::vector<std::pair<int, int>> rowsInPlayOrder(const Module& module)
{
    // Follows the order list as written, with no jumps or pattern loops, and indexes patterns by
    // each order's value: orders {0, 1} over patterns of 256 and 1 rows give 257 pairs.
    std::vector<std::pair<int, int>> rows;
    for (std::size_t order = 0; order < module.orders.size(); ++order)
        for (int row = 0; row < module.patterns[module.orders[order]].rows; ++row)
            rows.emplace_back(int(order), row);
    return rows;
}

// Each row of the song sounds exactly when a note is played on it: the notes
// came out of the file on their rows and with sample data to play.
void expectNotesOnTheirRows(const Module& module, const std::vector<std::uint8_t>& bytes,
                            const std::set<std::pair<int, int>>& noteRows, const char* what)
{
    // Row k of the play order is taken to fill frames k * layoutFramesPerRow up to (k + 1) *
    // layoutFramesPerRow, each frame two values.
    const Rendering rendering = renderOnce(bytes);
    const std::vector<std::pair<int, int>> rows = rowsInPlayOrder(module);
    // Ensures every row's slice below lies inside the rendering before any is read.
    ASSERT_GE(rendering.samples.size(), 2 * rows.size() * layoutFramesPerRow) << what;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto begin = rendering.samples.begin() + std::ptrdiff_t(2 * k * layoutFramesPerRow);
        // Any nonzero value in either channel counts as sound, so a row is silent only if all of
        // its values are zero.
        const bool sounds = std::any_of(begin, begin + 2 * layoutFramesPerRow, [](std::int16_t v) { return v != 0; });
        EXPECT_EQ(sounds, noteRows.count(rows[k]) == 1)
            << what << ": order " << rows[k].first << " row " << rows[k].second;
    }
}

} // namespace

// The 1.04 rendering is the reference; each older layout must match it value for value and block
// for block, down to the order and row each block reports.
TEST(TolerantLoad, OlderLayoutsRenderTheSameSamplesAsTheirOwnSongIn104)
{
    const Rendering reference = renderOnce(writeModule(layoutSong()));
    ASSERT_FALSE(reference.samples.empty());
    for (std::uint16_t version : {version102, version103}) {
        const std::vector<std::uint8_t> older = writeModule(layoutSong(version));
        // If the version changed no bytes, the comparison below would prove nothing.
        ASSERT_NE(older, writeModule(layoutSong())) << "the layouts differ in their bytes";
        const Rendering rendering = renderOnce(older);
        // std::hex prints the version as its layout number: 0x0102 shows as 102.
        EXPECT_TRUE(rendering.samples == reference.samples) << std::hex << version;
        ASSERT_EQ(rendering.positions.size(), reference.positions.size());
        for (std::size_t i = 0; i < reference.positions.size(); ++i) {
            EXPECT_EQ(rendering.positions[i].order, reference.positions[i].order) << i;
            EXPECT_EQ(rendering.positions[i].row, reference.positions[i].row) << i;
        }
    }
}

TEST(TolerantLoad, EachLayoutPlaysItsNotesOnTheirRows)
{
    struct Case {
        const char* what;
        Module module;
        std::set<std::pair<int, int>> noteRows;
    };
    // Combines the ADPCM packing with the 1.02 layout, where the instruments come before the
    // patterns.
    Module olderAdpcm = adpcmSong();
    olderAdpcm.version = version102;
    const Case cases[] = {
        {"1.04", layoutSong(), layoutSongNoteRows()},
        {"1.03", layoutSong(version103), layoutSongNoteRows()},
        {"1.02", layoutSong(version102), layoutSongNoteRows()},
        {"23 samples", oversizedInstrumentSong(), oversizedSongNoteRows()},
        {"ADPCM", adpcmSong(), adpcmSongNoteRows()},
        {"ADPCM in 1.02", olderAdpcm, adpcmSongNoteRows()},
    };
    // Each case is written, rendered once tolerantly, and checked row by row against its own set
    // of rows that hold notes.
    for (const Case& c : cases)
        expectNotesOnTheirRows(c.module, writeModule(c.module), c.noteRows, c.what);
}

// The names the tools show: the song's, the tracker's, each instrument's and
// each sample's, in every layout; a name of the full 22 bytes keeps its last
// one (no terminating zero in the file), and a sample header cut before its
// name leaves the name empty.
TEST(TolerantLoad, KeepsTheNamesInEveryLayout)
{
    for (const std::uint16_t version : {version104, version103, version102}) {
        Module s = layoutSong(version);
        s.name = "dune song";
        s.trackerName = "FastTracker v2.00";
        // Exactly 22 characters, so the name fills its field and the file holds no zero after it.
        s.instruments[0].name = "lead by someone22chars";
        s.instruments[0].samples[0].name = "ramp";
        s.instruments[0].samples[1].name = "bass";
        // The stated sample header size is 30 bytes, less than the 40 the writer's sample headers
        // take with their 22-byte name at the end; the test expects this sample's name to come out
        // empty.
        s.instruments[1].sampleHeaderSize = 30;
        s.instruments[1].samples[0].name = "not read";
        const std::vector<std::uint8_t> blob = toBlob(writeModule(s));
        music::LoadError error;
        music::XmSong* song =
            music::loadSong(music::memoryFileCallbacks(), blob.data(), nullptr, &error, music::LoadMode::tolerant);
        ASSERT_NE(song, nullptr) << error.reason;
        // strnlen stops at 22, so a name that fills all 22 bytes with no zero is still read whole
        // and no further.
        const auto text = [](const music::XmName& name) { return std::string(name.data(), strnlen(name.data(), 22)); };
        // Labels every failure below with the layout version it came from.
        SCOPED_TRACE(version);
        EXPECT_EQ(text(song->title), "dune song");
        EXPECT_EQ(text(song->trackerName), "FastTracker v2.00");
        EXPECT_EQ(song->formatVersion, version);
        EXPECT_EQ(text(song->instruments[0].name), "lead by someone22chars");
        EXPECT_EQ(text(song->instruments[0].samples[0]->name), "ramp");
        EXPECT_EQ(text(song->instruments[0].samples[1]->name), "bass");
        EXPECT_EQ(text(song->instruments[1].samples[0]->name), "");
        // This song came from loadSong as a plain pointer, not a SongPtr, so it is freed by hand.
        music::freeSong(song);
    }
}

TEST(TolerantLoad, OneByteRowCountsOf102)
{
    // 1.02 stores a row count less one: 256 rows fit, and one row is 0.
    Module s = layoutSong(version102);
    s.orders = {0, 1};
    // Pattern 0 has 256 rows, one more than a byte holds, and pattern 1 has a single row; both
    // have 2 channels.
    s.patterns = {Pattern(256, 2), Pattern(1, 2)};
    // The last row of the 256, on channel 1: were the count read wrong, this cell would fall
    // outside the pattern.
    s.patterns[0].at(255, 1) = {49, 1, 0, 0, 0};
    s.patterns[1].at(0, 0) = {50, 2, 0, 0, 0};
    const std::vector<std::uint8_t> bytes = writeModule(s);
    music::LoadError error;
    const SongPtr song = loadTolerantly(bytes, &error);
    ASSERT_TRUE(song) << error.reason;
    EXPECT_EQ(song->patterns[0].rowCount, 256);
    // Cells are row by row: row 255, channel 1 of 2 is index 2 * 255 + 1 = 511.
    EXPECT_EQ(song->patterns[0].cells[2 * 255 + 1].note, 49);
    EXPECT_EQ(song->patterns[1].rowCount, 1);
    EXPECT_EQ(song->patterns[1].cells[0].note, 50);
    // In 1.02 the sample data follows the patterns, so a pattern length read wrong would also
    // misplace this sample's 51 values.
    EXPECT_EQ(song->instruments[1].samples[0]->length, 51) << "sample data found after the patterns";
}

TEST(TolerantLoad, OlderLayoutFindsThePatternsPastInstrumentsNoCellNames)
{
    // Instruments 129 and 130 cannot be played, but in 1.02 their headers
    // stand between the instruments kept and the patterns.
    Module s = layoutSong(version102);
    // Adds copies of instrument 1 up to 130 instruments, two past the 128 a cell can name.
    s.instruments.resize(130, s.instruments[1]);
    music::LoadError error;
    const SongPtr song = loadTolerantly(writeModule(s), &error);
    ASSERT_TRUE(song) << error.reason;
    // The 128 that a cell can name are kept; the last two headers are read only to get past them.
    EXPECT_EQ(song->instrumentCount, 128);
    EXPECT_EQ(song->patterns[1].cells[1].note, 37);
    // Instrument 127 is the last copy kept; its sample data matching the written values shows the
    // data was found in the right place.
    EXPECT_EQ(song->instruments[127].samples[0]->data[50], s.instruments[1].samples[0].values[50]);
    EXPECT_STREQ(error.warnings, "the module declares 130 instruments; a pattern cell names at most 128: "
                                 "instruments 129 to 130 are skipped\n");
}

TEST(TolerantLoad, KeepsEverySampleASampleMapCanName)
{
    const Module s = oversizedInstrumentSong();
    music::LoadError error;
    const SongPtr song = loadTolerantly(writeModule(s), &error);
    ASSERT_TRUE(song) << error.reason;
    const music::XmInstrument& crowded = song->instruments[0];
    // 23 samples, more than the 16 the show's player holds, are kept because a sample map can name
    // them all.
    EXPECT_EQ(crowded.sampleCount, 23);
    for (int j = 0; j < 23; ++j) {
        const Sample& written = s.instruments[0].samples[std::size_t(j)];
        const music::XmSample& loaded = *crowded.samples[std::size_t(j)];
        // Lengths are in values, so a 16-bit sample of n values stated as 2n bytes loads as n.
        ASSERT_EQ(loaded.length, std::int32_t(written.values.size())) << j;
        EXPECT_EQ(loaded.data[std::size_t(loaded.length - 1)], written.values.back()) << j;
    }
    // The next instrument's sample is read right after all 23 samples' data, so a wrong size for
    // any of them would misplace it.
    const music::XmSample& after = *song->instruments[1].samples[0];
    ASSERT_EQ(after.length, 33);
    EXPECT_EQ(after.data[32], s.instruments[1].samples[0].values[32]);
    // Keeping all 23 samples is no repair, so no warning is given.
    EXPECT_STREQ(error.warnings, "");

    // Past the 256 a map entry can name, the rest are skipped by their sizes,
    // with a warning; many such instruments end the warnings with a line
    // saying more were left out.
    Module crowd;
    // 21 rows on one channel: row r plays note 49 on instrument r + 1, one row for each of the 21
    // instruments.
    crowd.patterns.emplace_back(21, 1);
    for (int row = 0; row < 21; ++row)
        crowd.patterns[0].at(row, 0) = {49, std::uint8_t(row + 1), 0, 0, 0}; // all played: every repair heard
    Instrument huge;
    for (int i = 0; i < 258; ++i)
        huge.samples.push_back(shortSample({std::int16_t(256 * (i % 100 + 1))}, i % 2 == 1));
    for (std::size_t note = 0; note < huge.sampleMap.size(); ++note)
        huge.sampleMap[note] = 255;
    // Twenty copies of the crowded instrument, then the plain second instrument of the first song,
    // as instrument index 20.
    crowd.instruments.assign(20, huge);
    crowd.instruments.push_back(s.instruments[1]);
    const SongPtr many = loadTolerantly(writeModule(crowd), &error);
    ASSERT_TRUE(many) << error.reason;
    EXPECT_EQ(many->instruments[0].sampleCount, 256);
    // Sample 255 holds 256 * (255 % 100 + 1) = 256 * 56 = 14336.
    EXPECT_EQ(many->instruments[0].samples[255]->data[0], 256 * (255 % 100 + 1));
    EXPECT_EQ(many->instruments[20].samples[0]->data[32], s.instruments[1].samples[0].values[32])
        << "found past the skipped samples' data";
    const std::string warnings = error.warnings;
    // The first instrument's warning starts the text, at position 0.
    EXPECT_EQ(warnings.find("instrument 1 declares 258 samples; a sample map names at most 256: samples 257 to 258 "
                            "are skipped\n"),
              0u);
    // Instrument 20's warning does not appear; by then the warnings have been cut off.
    EXPECT_EQ(warnings.find("instrument 20 declares"), std::string::npos);
    const std::string more = "(more warnings left out)\n";
    ASSERT_GE(warnings.size(), more.size());
    EXPECT_EQ(warnings.substr(warnings.size() - more.size()), more);
    // The closing line appears once, only at the end.
    EXPECT_EQ(warnings.find(more), warnings.size() - more.size()) << "said once";
}

namespace {
// The hook is a plain function, so it records its calls in these globals, reset by the test before
// use.
int adpcmHookCalls = 0;
std::int32_t adpcmHookBytes[2] = {};
void fillWithSevens(void* destination, std::int32_t byteCount, int, int, int)
{
    // Only the first two byte counts are kept; later calls are only counted.
    if (adpcmHookCalls < 2)
        adpcmHookBytes[adpcmHookCalls] = byteCount;
    ++adpcmHookCalls;
    // Every byte the hook is given becomes 7, which the test then finds in the loaded data.
    std::memset(destination, 7, std::size_t(byteCount));
}
} // namespace

TEST(TolerantLoad, UnpacksAdpcmSamples)
{
    const Module s = adpcmSong();
    const std::vector<std::uint8_t> whole = writeModule(s);
    music::LoadError error;
    const SongPtr song = loadTolerantly(whole, &error);
    ASSERT_TRUE(song) << error.reason;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::int16_t>& written = s.instruments[i].samples[0].values;
        const music::XmSample& loaded = *song->instruments[i].samples[0];
        ASSERT_EQ(loaded.length, std::int32_t(written.size())) << i;
        EXPECT_TRUE(std::equal(written.begin(), written.end(), loaded.data.begin())) << i;
        // The loaded data holds one more value past the sample's length, and it is zero.
        EXPECT_EQ(loaded.data[written.size()], 0) << i;
    }
    EXPECT_STREQ(error.warnings, "");

    // A hook fills the unpacked bytes; the packed ones are skipped in the file.
    adpcmHookCalls = 0;
    const SongPtr hooked = loadTolerantly(whole, nullptr, fillWithSevens);
    ASSERT_TRUE(hooked);
    // One call for each of the two ADPCM samples, given their unpacked byte counts.
    ASSERT_EQ(adpcmHookCalls, 2);
    EXPECT_EQ(adpcmHookBytes[0], 61);
    EXPECT_EQ(adpcmHookBytes[1], 7);
    // The second sample's bytes are all 7; an 8-bit value keeps its byte as the high byte, so 7
    // loads as 7 * 256 = 1792.
    EXPECT_EQ(hooked->instruments[1].samples[0]->data[6], 7 * 256);

    // Cut inside the first sample's step indices: the values that are there.
    const std::size_t secondInstrumentBytes = 263 + 40 + 16 + 4;
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - std::ptrdiff_t(secondInstrumentBytes + 10));
    EXPECT_FALSE(loadModuleBytes(cut, &error)) << "a strict load refuses ADPCM";
    const SongPtr tolerated = loadTolerantly(cut, &error);
    ASSERT_TRUE(tolerated) << error.reason;
    const music::XmSample& first = *tolerated->instruments[0].samples[0];
    // Each index byte that is left gives two values: 31 - 10 = 21 bytes give 42.
    EXPECT_EQ(first.length, 2 * (31 - 10)) << "31 bytes of indices, 10 of them cut";
    EXPECT_EQ(first.data[std::size_t(first.length - 1)],
              s.instruments[0].samples[0].values[std::size_t(first.length - 1)]);
    // The second instrument is cut off entirely and keeps no samples.
    EXPECT_EQ(tolerated->instruments[1].sampleCount, 0);
}

TEST(TolerantLoad, SixteenBitDataWithTheAdpcmMarkIsPlain)
{
    Module s;
    s.patterns.emplace_back(1, 1);
    Instrument ins;
    ins.samples = {shortSample({300, -300, 1200}, true), shortSample({512, 1024}, false)};
    // The mark sits on a 16-bit sample, whose data is stored as plain deltas.
    ins.samples[0].adpcm = true; // the writer marks it but stores plain deltas
    s.instruments = {ins};
    music::LoadError error;
    const SongPtr song = loadTolerantly(writeModule(s), &error);
    ASSERT_TRUE(song) << error.reason;
    // 1200 is the third value of plain deltas 300, -600, 1500; ADPCM unpacking would not give it.
    EXPECT_EQ(song->instruments[0].samples[0]->data[2], 1200);
    EXPECT_EQ(song->instruments[0].samples[1]->data[1], 1024);
    EXPECT_TRUE(loadTestSong(s)) << "nothing packed: a strict load takes it too";
}

TEST(TolerantLoad, StrictLoadsRefuseWhatOnlyATolerantOneReads)
{
    struct Case {
        const char* what;
        Module module;
        const char* reason;
    };
    const Case cases[] = {
        {"1.02", layoutSong(version102), "XM 1.02 module (instruments before the patterns)"},
        {"1.03", layoutSong(version103), "XM 1.03 module (instruments before the patterns)"},
        {"23 samples", oversizedInstrumentSong(), "instrument 1 declares 23 samples; an instrument holds at most 16"},
        {"ADPCM", adpcmSong(), "instrument 1, sample 1 is packed as ADPCM"},
    };
    for (const Case& c : cases) {
        music::LoadError error;
        // The same error is reused: the strict load must leave a reason naming the layout or the
        // limit it refused.
        EXPECT_FALSE(loadTestSong(c.module, &error)) << c.what;
        EXPECT_NE(std::string(error.reason).find(c.reason), std::string::npos) << c.what << ": " << error.reason;
        // The same bytes must load in tolerant mode, so each refusal above comes only from
        // strictness.
        EXPECT_TRUE(loadTolerantly(writeModule(c.module), &error)) << c.what << ": " << error.reason;
    }
}

TEST(TolerantLoad, DamagedOlderLayoutsAreRefusedWithTheirReason)
{
    // In 1.02 a pattern header holds 8 bytes; the patterns come after the
    // instruments and are still cut short by an early end.
    struct Case {
        const char* what;
        // Changes the module before it is written; a case that only cuts bytes leaves it as it is.
        void (*damage)(Module&);
        // Bytes removed from the end of the written module; 0 keeps the whole file.
        std::size_t cutBytes;
        // nullptr means the damaged module must still load; otherwise the refusal's reason must
        // contain this text.
        const char* reason;
    };
    const Case cases[] = {
        {"7-byte pattern header", [](Module& s) { s.patterns[1].headerSize = 7; }, 0,
         "pattern 1's header of 7 bytes is too small"},
        {"9-byte pattern header, followed", [](Module& s) { s.patterns[1].headerSize = 9; }, 0, nullptr},
        {"cut inside the patterns", [](Module&) {}, 106 + 51 + 10, "pattern 1 is cut short"},
        {"cut inside the sample data", [](Module&) {}, 10, nullptr},
    };
    for (const Case& c : cases) {
        Module s = layoutSong(version102);
        c.damage(s);
        std::vector<std::uint8_t> bytes = writeModule(s);
        bytes.resize(bytes.size() - c.cutBytes);
        music::LoadError error;
        const SongPtr song = loadTolerantly(bytes, &error);
        if (!c.reason) {
            EXPECT_TRUE(song) << c.what << ": " << error.reason;
            continue;
        }
        EXPECT_FALSE(song) << c.what;
        EXPECT_NE(std::string(error.reason).find(c.reason), std::string::npos) << c.what << ": " << error.reason;
    }
}
