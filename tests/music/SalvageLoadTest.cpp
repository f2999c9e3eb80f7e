// Modules cut short by the end of their file, as they are found: a
// salvaging load (the tools' default) plays what each holds and says what
// it repaired, line by line; a tolerant one (the tools' --strict) treats
// each as it always has; a strict one (the show's) never salvages.

#include "SongFixture.h"

#include "music/SongRenderer.h"
#include "tools/xm/DamagedModules.h"

#include <gtest/gtest.h>

#include <string>

using namespace xmtest;

namespace {

// Rendering sink that only records whether any sample of any block is nonzero; it returns true for
// every block, as Recording does.
struct NonSilence : music::BlockSink {
    bool heard = false;
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition) override
    {
        // Each frame is two interleaved int16 values, so a block holds 2 * frameCount samples.
        for (int i = 0; i < 2 * frameCount; ++i)
            heard = heard || frames[i] != 0;
        return true;
    }
};

} // namespace

// Each damaged module is loaded three ways. The salvaging load must succeed with exactly the
// expected warnings. The tolerant load either matches those warnings or fails with the module's
// strictReason. The strict default load is then checked, and finally the salvaged song is played
// through once.
TEST(SalvageLoad, EachCutModulePlaysWithItsWarningsAndStrictLoadsTreatItAsBefore)
{
    for (const xm::DamagedModule& damaged : xm::damagedModules()) {
        SCOPED_TRACE(damaged.name);
        music::LoadError error;
        const SongPtr salvaged = loadModuleBytes(damaged.bytes, &error, nullptr, music::LoadMode::salvage);
        ASSERT_TRUE(salvaged) << error.reason;
        // The whole warnings text is compared as one string, so the wording, order and line
        // endings of every repair are part of the contract.
        EXPECT_EQ(std::string(error.warnings), damaged.warnings);

        const SongPtr tolerated = loadTolerantly(damaged.bytes, &error);
        // An empty strictReason marks a module the tolerant mode also accepts; otherwise the
        // tolerant load must refuse it with exactly that reason.
        if (damaged.strictReason.empty()) {
            EXPECT_TRUE(tolerated) << error.reason;
            EXPECT_EQ(std::string(error.warnings), damaged.warnings) << "the same repairs, told the same way";
        } else {
            EXPECT_FALSE(tolerated);
            EXPECT_EQ(std::string(error.reason), damaged.strictReason);
        }
        // The expectation fails only when a strict load succeeds on a module that has a
        // strictReason; for modules without one, the strict load may either succeed or fail.
        EXPECT_FALSE(loadModuleBytes(damaged.bytes, &error) && !damaged.strictReason.empty())
            << "a strict load never salvages";

        // Once through, with every order played: nothing read out of bounds
        // (the sanitizer builds) and the part before the cut is heard.
        const std::vector<std::uint8_t> blob = xm::toBlob(damaged.bytes);
        // The length is asked for at 44100 frames per second, with the third argument at 44100 *
        // 60, that is 2646000 frames.
        const std::int64_t frames =
            music::songLengthFrames(blob.data(), 44100, 44100 * 60, &error, music::LoadMode::salvage);
        // A zero or negative length counts as a failure, and the error's reason is printed.
        ASSERT_GT(frames, 0) << error.reason;
        NonSilence sink;
        // The block count is frames / 880 + 1, so 44100 frames give 51 blocks; the extra block
        // covers any remainder.
        ASSERT_TRUE(music::renderSong(blob.data(), 44100, frames / 880 + 1, sink, &error, music::LoadMode::salvage));
        // Only the two pattern-cut modules may render silence; every other salvaged module must
        // produce at least one nonzero sample.
        EXPECT_TRUE(sink.heard || damaged.name == "cut-pattern-header.xm" || damaged.name == "cut-pattern.xm")
            << "the instruments are there: the notes sound";
    }
}

// The first damaged module is cut inside pattern 1, and its salvaged load is compared with the
// intact module.
TEST(SalvageLoad, APatternCutShortKeepsItsWholeRowsAndItsLength)
{
    const std::vector<xm::DamagedModule> all = xm::damagedModules();
    const SongPtr whole = loadModuleBytes(xm::wholeModule());
    ASSERT_TRUE(whole);
    const SongPtr cut = loadModuleBytes(all[0].bytes, nullptr, nullptr, music::LoadMode::salvage);
    ASSERT_TRUE(cut);
    const music::XmPattern& kept = cut->patterns[1];
    const music::XmPattern& written = whole->patterns[1];
    // The pattern keeps its full row count and cell array even though the file ended partway
    // through it.
    ASSERT_EQ(kept.rowCount, 16);
    ASSERT_EQ(kept.cells.size(), written.cells.size());
    for (std::size_t i = 0; i < kept.cells.size(); ++i) {
        // Cells run row by row with two channels to a row, so index i < 10 covers rows 0 to 4;
        // every later cell must be an empty PatternCell.
        const bool inKeptRows = i < 5 * 2;
        const music::PatternCell expected = inKeptRows ? written.cells[i] : music::PatternCell{};
        EXPECT_EQ(kept.cells[i].note, expected.note) << i;
        EXPECT_EQ(kept.cells[i].instrument, expected.instrument) << i;
    }
    // Cell 12 (row 6, channel 0) holds a note in the intact module, which shows that the empty
    // cells in the cut copy are a real loss and not a coincidence.
    EXPECT_NE(written.cells[6 * 2].note, 0) << "row 6 had a note the cut took";
    // A pattern lost entirely after the cut loads with 64 empty rows.
    EXPECT_EQ(cut->patterns[2].rowCount, 64) << "missing: empty, as patterns the file never had";
    EXPECT_EQ(cut->instruments.size(), 3u);
    EXPECT_EQ(cut->instruments[0].sampleCount, 0);
}

// The fourth damaged module cuts sample 1 of instrument 2; only 1200 frames of it survive.
TEST(SalvageLoad, ASampleCutShortPlaysWhatIsThereWithItsLoopClamped)
{
    const std::vector<xm::DamagedModule> all = xm::damagedModules();
    const SongPtr whole = loadModuleBytes(xm::wholeModule());
    ASSERT_TRUE(whole);
    const SongPtr cut = loadModuleBytes(all[3].bytes, nullptr, nullptr, music::LoadMode::salvage);
    ASSERT_TRUE(cut);
    const music::XmSample& kept = *cut->instruments[2].samples[1];
    const music::XmSample& written = *whole->instruments[2].samples[1];
    ASSERT_EQ(kept.length, 1200);
    // Loop start 500 plus loop length 700 ends exactly at the 1200 kept frames, so the loop is
    // clamped to the data that remains.
    EXPECT_EQ(kept.loopStart, 500);
    EXPECT_EQ(kept.loopLength, 700);
    EXPECT_TRUE(std::equal(kept.data.begin(), kept.data.begin() + 1200, written.data.begin()));
    // The data holds one entry past the length, a copy of the loop start's value, so interpolation
    // at the last frame reads the sample it wraps to.
    EXPECT_EQ(kept.data[1200], kept.data[500]) << "the loop's wrap value for the interpolation";
}

// Files cut at 40, 61, 79 and 82 bytes all end inside the song header; every load mode refuses
// them with the same message, which names the cut size.
TEST(SalvageLoad, AFileCutInsideItsSongHeaderIsRefusedSayingSo)
{
    const std::vector<std::uint8_t> whole = xm::wholeModule();
    for (const std::size_t size : {std::size_t(40), std::size_t(61), std::size_t(79), std::size_t(82)}) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        for (const music::LoadMode mode :
             {music::LoadMode::strict, music::LoadMode::tolerant, music::LoadMode::salvage}) {
            music::LoadError error;
            EXPECT_FALSE(loadModuleBytes(cut, &error, nullptr, mode)) << size;
            EXPECT_EQ(std::string(error.reason), "the file ends inside its header, at byte " + std::to_string(size));
        }
    }
}

// One field of the module's structure at a value no tracker writes: a
// salvaging load follows what the file holds, telling each repair.
TEST(SalvageLoad, HeaderSizesAndCountsNoTrackerWritesArePlayed)
{
    const std::vector<std::uint8_t> whole = xm::wholeModule();
    // Reads a little-endian 32-bit value; the top byte is widened to size_t before the 24-bit
    // shift, so the shift is done in size_t rather than int.
    const auto le32 = [&](std::size_t at) {
        return std::size_t(whole[at] | whole[at + 1] << 8 | whole[at + 2] << 16 | std::size_t(whole[at + 3]) << 24);
    };
    // The song header's size is stored at offset 60, so pattern 0 starts at 60 plus that size.
    // Each pattern then spans its header length plus the 16-bit packed data size at header bytes 7
    // and 8.
    const std::size_t pattern0 = 60 + le32(60);
    const std::size_t pattern1 = pattern0 + le32(pattern0) + (whole[pattern0 + 7] | whole[pattern0 + 8] << 8);
    std::size_t instrument1 = pattern1;
    // Steps over patterns 1 and 2, leaving the offset just past the last pattern, which the
    // warnings call instrument 1.
    for (int p = 1; p < 3; ++p)
        instrument1 += le32(instrument1) + (whole[instrument1 + 7] | whole[instrument1 + 8] << 8);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int size;
        const char* warnings;
    };
    // Each case overwrites size bytes at offset at with value. Offset instrument1 + 29 is the
    // sample header size field, which follows the 4-byte size, 22-byte name, 1-byte type and
    // 2-byte sample count.
    const Case cases[] = {
        {"a pattern header length past the end of the file", pattern1, 0xFFFFFFFF, 4,
         "pattern 1's header of 4294967295 bytes runs past the end of the file: the standard 9 are read\n"},
        {"a pattern header too small for its fields", pattern1, 5, 4,
         "pattern 1's header of 5 bytes is too small for its fields: the standard 9 are read\n"},
        {"an instrument header size past the end of the file", instrument1, 0xFFFF, 4,
         "instrument 1's header of 65535 bytes cannot be followed: the standard 263 are read\n"},
        {"an instrument header that cannot hold its sample count", instrument1, 4, 4,
         "instrument 1's header of 4 bytes cannot be followed: the standard 263 are read\n"},
        {"sample headers that cannot hold their fields", instrument1 + 29, 0, 4,
         "instrument 1's sample headers of 0 bytes cannot be followed: the standard 40 are read\n"},
        {"sample headers past the end of the file", instrument1 + 29, 0xFFFF, 4,
         "instrument 1's sample headers of 65535 bytes cannot be followed: the standard 40 are read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = whole;
        // The value is written lowest byte first, matching le32.
        for (int i = 0; i < c.size; ++i)
            bytes[c.at + std::size_t(i)] = std::uint8_t(c.value >> (8 * i));
        music::LoadError error;
        const SongPtr song = loadModuleBytes(bytes, &error, nullptr, music::LoadMode::salvage);
        ASSERT_TRUE(song) << error.reason;
        EXPECT_EQ(std::string(error.warnings), c.warnings);
        const SongPtr intact = loadModuleBytes(whole);
        ASSERT_TRUE(intact);
        // After each repair the reader falls back to the standard header size, so the sample data
        // and pattern read after the damaged field must match the intact module.
        EXPECT_EQ(song->instruments[2].samples[1]->data, intact->instruments[2].samples[1]->data)
            << "the instruments after it read as written";
        EXPECT_EQ(song->patterns[2].cells.size(), intact->patterns[2].cells.size());
    }
}
