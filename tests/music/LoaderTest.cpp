// The XM loader: what a well-formed module turns into, and what happens to
// damaged ones (refused with a reason, or clamped so that the rest plays).

#include "PlayerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace xm;
using namespace xmtest;
using music::PatternCell;

namespace {

// Tests the XM loader by describing modules as xm::Module values, writing them to bytes with
// writeModule, sometimes patching those bytes at computed offsets, loading them through
// loadTestSong or loadModuleBytes, and checking the song that comes back. Byte offsets are worked
// out from the layout: a 60-byte prefix, a song header of 276 bytes unless headerSize says
// otherwise, then 9-byte pattern headers, 263-byte instrument headers and 40-byte sample headers.
// fillWithFives and its two counters are the only shared state; the hook test zeroes hookCalls
// before it loads, since every call increments it.
Module twoChannelSong()
{
    Module s;
    s.channels = 2;
    s.orders = {0, 1, 0};
    s.restart = 1;
    s.speed = 5;
    s.bpm = 140;
    Pattern p0(4, 2);
    // Cells are stored row by row, channel by channel (index row * channels + channel), so this is
    // cells[0] and the key-off at row 1, channel 1 is cells[3].
    p0.at(0, 0) = {49, 1, 0x40, 0x0C, 0x20};
    p0.at(1, 1) = {97, 0, 0, 0, 0};
    p0.at(3, 0) = {0, 0, 0, 0x0F, 0x03};
    Pattern p1(2, 2);
    p1.packed = false;
    p1.at(1, 1) = {12, 1, 0, 0x01, 0x02};
    s.patterns = {p0, p1};
    s.instruments.push_back(simpleInstrument({100, -200, 300}));
    return s;
}

} // namespace

TEST(Loader, ReadsHeaderOrdersAndPatterns)
{
    // With two channels, pattern 0's cells[6] is row 3, channel 0, and pattern 1's cells[3] is row
    // 1, channel 1.
    const SongPtr song = loadTestSong(twoChannelSong());
    ASSERT_TRUE(song);
    EXPECT_EQ(song->songLength, 3);
    EXPECT_EQ(song->restartPosition, 1);
    EXPECT_EQ(song->channelCount, 2);
    EXPECT_EQ(song->defaultSpeed, 5);
    EXPECT_EQ(song->defaultBpm, 140);
    EXPECT_TRUE(song->linearFrequencies());
    EXPECT_EQ(song->initialGlobalVolume, 64);
    EXPECT_EQ(song->referencedPatternCount, 2);
    EXPECT_EQ(song->patternSlotCount, 2);
    ASSERT_EQ(song->patterns[0].rowCount, 4);
    ASSERT_EQ(song->patterns[0].cells.size(), 8u);
    const PatternCell& c = song->patterns[0].cells[0];
    EXPECT_EQ(c.note, 49);
    EXPECT_EQ(c.instrument, 1);
    EXPECT_EQ(c.volume, 0x40);
    EXPECT_EQ(c.effect, 0x0C);
    EXPECT_EQ(c.parameter, 0x20);
    EXPECT_EQ(song->patterns[0].cells[3].note, music::keyOffNote) << "file note 97 is key-off";
    EXPECT_EQ(song->patterns[0].cells[6].effect, 0x0F);
    EXPECT_EQ(song->patterns[1].rowCount, 2);
    EXPECT_EQ(song->patterns[1].cells[3].note, 12) << "unpacked cells read as well";
    EXPECT_EQ(song->patterns[1].cells[3].parameter, 0x02);
}

TEST(Loader, PatternEdgeCases)
{
    Module s;
    // Order 20 names a pattern past the 15 written, so the loader makes 21 slots and fills slots
    // 15 to 20 with 64 empty rows each.
    s.orders = {20};
    for (int i = 0; i < 15; ++i)
        s.patterns.emplace_back(2, 1);
    // Pattern 0: packed size 0 (every cell empty). Written by hand below.
    s.patterns[0].cells.clear();
    // No cells but 7 rows gives a packed size of 0, which the loader must still expand to 7 empty
    // cells for the one channel.
    s.patterns[0].rows = 7;
    std::vector<std::uint8_t> module = writeModule(s);
    const SongPtr song = loadModuleBytes(module);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->referencedPatternCount, 21);
    EXPECT_EQ(song->patternSlotCount, 21);
    EXPECT_EQ(song->patterns[0].rowCount, 7);
    EXPECT_EQ(song->patterns[0].cells.size(), 7u);
    for (int p = 15; p <= 20; ++p) {
        EXPECT_EQ(song->patterns[std::size_t(p)].rowCount, 64) << p;
        EXPECT_EQ(song->patterns[std::size_t(p)].cells.size(), 64u) << p;
    }
}

TEST(Loader, FollowsTheSizesTheFileStates)
{
    // Longer headers than the standard ones (the song header's orders, a
    // pattern's 9 bytes, an instrument's 263, a sample's 40), shorter ones
    // that still hold every field read, and packed data padded past its
    // cells: each next part starts where the size says.
    Module s;
    s.channels = 2;
    s.orders = {1, 0};
    // 20 bytes of fixed fields plus 2 order bytes, so the first pattern header starts at 60 + 22
    // instead of 60 + 276.
    s.headerSize = 20 + 2; // the order table holds only the two orders played
    Pattern first(3, 2);
    // 13 and 21 are longer than the 9 bytes a pattern header needs; the loader must skip the extra
    // bytes before reading the cells.
    first.headerSize = 13;
    first.at(0, 0) = {49, 1, 0, 0, 0};
    first.at(2, 1) = {61, 2, 0x30, 0x0C, 0x10};
    Pattern second(2, 2);
    second.headerSize = 21;
    second.at(1, 0) = {97, 0, 0, 0, 0};
    s.patterns = {first, second};
    Instrument longer = simpleInstrument({100, 200, 300});
    // 300 is past the standard 263, and 64 is past the standard 40, so both kinds of header carry
    // bytes the loader must skip.
    longer.headerSize = 300;
    longer.sampleHeaderSize = 64;
    longer.samples.push_back(longer.samples[0]);
    longer.samples[1].values = {-5, -6};
    Instrument shorter = simpleInstrument({7, 8});
    shorter.headerSize = 243;      // the fields end at 241
    shorter.sampleHeaderSize = 18; // no name; the fields end with the reserved byte
    shorter.fadeout = 0x10;
    shorter.samples.push_back(shorter.samples[0]);
    shorter.samples[1].values = {9};
    s.instruments = {longer, shorter};
    std::vector<std::uint8_t> module = writeModule(s);
    // Three bytes of padding after the first pattern's packed cells.
    const std::size_t firstHeader = 60 + 22;
    const std::size_t firstData = firstHeader + 13;
    // The packed size is a little-endian 16-bit field at bytes 7 and 8 of the pattern header
    // (after the 4-byte header length, the packing byte and the 2-byte row count).
    const std::uint16_t packedSize = std::uint16_t(module[firstHeader + 7] | module[firstHeader + 8] << 8);
    // Only the low byte is raised by 3, matching the three padding bytes inserted after the cells;
    // the loader must skip them to find the second pattern.
    module[firstHeader + 7] = std::uint8_t(packedSize + 3);
    module.insert(module.begin() + std::ptrdiff_t(firstData + packedSize), {0x99, 0x99, 0x99});

    const SongPtr song = loadModuleBytes(module);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->orderTable[0], 1);
    EXPECT_EQ(song->orderTable[1], 0);
    // The song header holds only two order bytes, so the third entry is never read from the file
    // and stays 0.
    EXPECT_EQ(song->orderTable[2], 0) << "past the song header: no order bytes";
    const auto& a = song->patterns[0];
    ASSERT_EQ(a.rowCount, 3);
    EXPECT_EQ(a.cells[0].note, 49);
    EXPECT_EQ(a.cells[5].note, 61);
    EXPECT_EQ(a.cells[5].parameter, 0x10);
    const auto& b = song->patterns[1];
    ASSERT_EQ(b.rowCount, 2);
    EXPECT_EQ(b.cells[2].note, music::keyOffNote);
    EXPECT_EQ(b.cells[0].note, 0);

    ASSERT_EQ(song->instrumentCount, 2);
    const music::XmInstrument& i0 = song->instruments[0];
    ASSERT_EQ(i0.sampleCount, 2);
    EXPECT_EQ(i0.samples[0]->length, 3);
    EXPECT_EQ(i0.samples[0]->data[2], 300);
    EXPECT_EQ(i0.samples[1]->length, 2);
    EXPECT_EQ(i0.samples[1]->data[1], -6);
    const music::XmInstrument& i1 = song->instruments[1];
    ASSERT_EQ(i1.sampleCount, 2);
    // The 0x10 written is read back as 0x20, the same doubling SamplesAreSixteenBitWithLoopFixUp
    // shows for 0x1234.
    EXPECT_EQ(i1.fadeout, 0x20);
    EXPECT_EQ(i1.samples[0]->length, 2);
    EXPECT_EQ(i1.samples[0]->data[1], 8);
    EXPECT_EQ(i1.samples[1]->length, 1);
    EXPECT_EQ(i1.samples[1]->data[0], 9);

    // A 16-bit sample of an odd byte count: the last byte is no value, and the
    // next sample's data starts after it.
    Module odd;
    Instrument pair = simpleInstrument({-300, 600, 900});
    pair.samples.push_back(pair.samples[0]);
    pair.samples[1].values = {21, 22};
    odd.instruments = {pair};
    module = writeModule(odd);
    // This module has no patterns, so the instrument header starts at 60 + 276; its sample headers
    // follow its 263 bytes, and each begins with the 4-byte length in bytes.
    const std::size_t firstSampleHeader = 60 + 276 + 263;
    // Both sample headers come before any sample data, hence two times 40.
    const std::size_t firstSampleData = firstSampleHeader + 2 * 40;
    ASSERT_EQ(module[firstSampleHeader], 6);
    // Declaring 7 bytes for three 16-bit values leaves one byte over; inserting it after the 6
    // data bytes keeps the file consistent, so the second sample starts one byte later.
    module[firstSampleHeader] = 7;
    module.insert(module.begin() + std::ptrdiff_t(firstSampleData + 6), 0x55);
    const SongPtr oddSong = loadModuleBytes(module);
    ASSERT_TRUE(oddSong);
    EXPECT_EQ(oddSong->instruments[0].samples[0]->length, 3);
    EXPECT_EQ(oddSong->instruments[0].samples[0]->data[2], 900);
    EXPECT_EQ(oddSong->instruments[0].samples[1]->data[1], 22);

    // A sample header size of 0 cannot be followed: the headers are the format's 40 bytes.
    Module plain;
    Instrument two = simpleInstrument({11, 12});
    two.samples.push_back(two.samples[0]);
    two.samples[1].values = {13};
    plain.instruments = {two};
    module = writeModule(plain);
    // The instrument header's sample-header-size field sits after its 4-byte size, 22-byte name,
    // 1-byte type and 2-byte sample count, at byte 29.
    const std::size_t sampleHeaderSizeField = 60 + 276 + 29;
    ASSERT_EQ(module[sampleHeaderSizeField], 40);
    module[sampleHeaderSizeField] = 0;
    const SongPtr zero = loadModuleBytes(module);
    // Load still succeeds: with a stated size of 0, 40-byte headers are assumed and the second
    // sample's single value is found where it was written.
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->instruments[0].samples[1]->length, 1);
    EXPECT_EQ(zero->instruments[0].samples[1]->data[0], 13);
}

TEST(Loader, CellDecodingQuirks)
{
    // Raw cells after a one-channel, two-row pattern header: 0x80 is an empty
    // packed cell; a first byte 0 is an unpacked cell without note that still
    // reads four more bytes. Instrument 200 is no instrument.
    Module s;
    s.patterns.emplace_back(3, 1);
    std::vector<std::uint8_t> module = writeModule(s);
    const std::size_t headerEnd = 60 + 276;
    // One cell per row of the one channel: 0x80 alone is row 0; 0x00 starts an unpacked row 1
    // whose next four bytes are instrument 5, volume 0x30, effect 0x0A, parameter 0x0F; 0x83 marks
    // note and instrument present for row 2, giving 98 and 200.
    const std::vector<std::uint8_t> cells = {0x80, 0x00, 0x05, 0x30, 0x0A, 0x0F, 0x83, 98, 200};
    // Header length 9 (little-endian), packing byte 0, 3 rows, then the packed size of the nine
    // cell bytes.
    std::vector<std::uint8_t> pattern = {9, 0, 0, 0, 0, 3, 0, std::uint8_t(cells.size()), 0};
    pattern.insert(pattern.end(), cells.begin(), cells.end());
    // Drops whatever writeModule put after the song header and replaces it with this hand-built
    // pattern.
    module.resize(headerEnd);
    module.insert(module.end(), pattern.begin(), pattern.end());
    const SongPtr song = loadModuleBytes(module);
    ASSERT_TRUE(song);
    const auto& c = song->patterns[0].cells;
    EXPECT_EQ(c[0].note, 0);
    EXPECT_EQ(c[0].instrument, 0);
    EXPECT_EQ(c[1].note, 0);
    EXPECT_EQ(c[1].instrument, 5);
    EXPECT_EQ(c[1].volume, 0x30);
    EXPECT_EQ(c[1].effect, 0x0A);
    EXPECT_EQ(c[1].parameter, 0x0F);
    EXPECT_EQ(c[2].note, 0) << "note 98 does not exist";
    EXPECT_EQ(c[2].instrument, 0) << "instrument 200 does not exist";
}

TEST(Loader, SamplesAreSixteenBitWithLoopFixUp)
{
    Module s;
    s.orders = {0};
    s.patterns.emplace_back(1, 1);
    Instrument ins;
    Sample eight;
    eight.sixteenBit = false;
    eight.values = {256, -512, 32512, -32768};
    eight.type = 1;
    eight.loopStart = 1;
    eight.loopLength = 3;
    eight.finetune = -16;
    eight.relativeNote = -12;
    eight.panning = 40;
    Sample pingPong;
    pingPong.values = {10, 20, 30, 40, 50};
    pingPong.type = 3; // both loop bits: ping-pong wins
    pingPong.loopStart = 1;
    pingPong.loopLength = 3;
    Sample noLoop;
    noLoop.values.assign(500, 7);
    noLoop.type = 1; // forward bit but loop length 0: no loop over the whole sample
    noLoop.loopStart = 100;
    noLoop.loopLength = 0;
    ins.samples = {eight, pingPong, noLoop};
    ins.sampleMap[10] = 2;
    ins.volumePoints = {{0, 64}};
    ins.volumeFlags = 1;
    ins.fadeout = 0x1234;
    // A second instrument with no samples, so every one of its sample slots can be checked against
    // silentSample.
    s.instruments = {ins, Instrument{}};
    const SongPtr song = loadTestSong(s);
    ASSERT_TRUE(song);
    ASSERT_EQ(song->instrumentCount, 2);
    const music::XmInstrument& i0 = song->instruments[0];
    EXPECT_EQ(i0.sampleCount, 3);
    // The file's fadeout 0x1234 is read back doubled as 0x2468.
    EXPECT_EQ(i0.fadeout, 0x2468);
    EXPECT_EQ(i0.volumeFlags, 0) << "a one-point envelope is switched off";
    EXPECT_EQ(i0.sampleMap[10], 2);
    // Slot 3 is past the instrument's three samples, so it points at the song's silentSample, not
    // at null.
    EXPECT_EQ(i0.samples[3], &song->silentSample);

    const music::XmSample& a = *i0.samples[0];
    EXPECT_EQ(a.bits, 16);
    EXPECT_EQ(a.length, 4);
    EXPECT_EQ(a.loopKind, music::loopKind::forward);
    EXPECT_EQ(a.finetune, -16);
    EXPECT_EQ(a.relativeNote, -12);
    EXPECT_EQ(a.panning, 40);
    // Four frames of data plus eight entries after them, where the loop fix-up writes the frames
    // that follow the loop.
    ASSERT_EQ(a.data.size(), 12u);
    EXPECT_EQ(a.data[0], 256);
    EXPECT_EQ(a.data[1], -512);
    EXPECT_EQ(a.data[2], 32512);
    EXPECT_EQ(a.data[3], -32768) << "8-bit data is expanded by 256 after delta decoding";
    EXPECT_EQ(a.data[4], -512) << "forward loop: the entry after the loop repeats its start";

    const music::XmSample& b = *i0.samples[1];
    EXPECT_EQ(b.length, 5);
    EXPECT_EQ(b.loopKind, music::loopKind::pingPong);
    EXPECT_EQ(b.data[4], 40) << "ping-pong: the entry after the loop repeats its last (50 is overwritten)";

    const music::XmSample& c = *i0.samples[2];
    EXPECT_EQ(c.length, 500) << "1000 bytes of 16-bit data";
    EXPECT_EQ(c.loopKind, music::loopKind::none);
    EXPECT_EQ(c.loopStart, 0);
    EXPECT_EQ(c.loopLength, 500);
    EXPECT_EQ(c.data[500], 0) << "no loop: nothing after the end";

    const music::XmInstrument& empty = song->instruments[1];
    EXPECT_EQ(empty.sampleCount, 0);
    for (const music::XmSample* slot : empty.samples)
        EXPECT_EQ(slot, &song->silentSample);
}

namespace {
// Counts every call of fillWithFives, including those past the second, whose arguments are not
// recorded.
int hookCalls = 0;
// One row per recorded call: byte count, bits, instrument index, sample index.
int hookArguments[2][4];
void fillWithFives(void* destination, std::int32_t byteCount, int bits, int instrument, int sample)
{
    if (hookCalls < 2) {
        hookArguments[hookCalls][0] = byteCount;
        hookArguments[hookCalls][1] = bits;
        hookArguments[hookCalls][2] = instrument;
        hookArguments[hookCalls][3] = sample;
    }
    ++hookCalls;
    // Writes byte 5 throughout, so an 8-bit sample reads as 5 per frame and a 16-bit one as
    // 0x0505.
    std::memset(destination, 5, std::size_t(byteCount));
}
} // namespace

TEST(Loader, SampleDataHookReplacesReadingAndDeltaDecoding)
{
    Module s;
    s.patterns.emplace_back(1, 1);
    Instrument ins = simpleInstrument({0x100, 0x200, 0x300});
    // Three 8-bit frames take 3 bytes and the second instrument's two 16-bit frames take 4, the
    // byte counts the hook is expected to receive.
    ins.samples[0].sixteenBit = false;
    s.instruments = {ins, simpleInstrument({1, 2})};
    // Reset before loading, since hookCalls keeps its count from any earlier call.
    hookCalls = 0;
    const SongPtr song = loadModuleBytes(writeModule(s), nullptr, fillWithFives);
    ASSERT_TRUE(song);
    ASSERT_EQ(hookCalls, 2);
    EXPECT_EQ(hookArguments[0][0], 3);
    EXPECT_EQ(hookArguments[0][1], 8);
    EXPECT_EQ(hookArguments[0][2], 0);
    EXPECT_EQ(hookArguments[1][0], 4);
    EXPECT_EQ(hookArguments[1][1], 16);
    EXPECT_EQ(hookArguments[1][2], 1);
    EXPECT_EQ(hookArguments[1][3], 0);
    const music::XmSample& a = *song->instruments[0].samples[0];
    // 5 expanded by 256; with delta decoding the third frame would have summed to 15 * 256
    // instead.
    EXPECT_EQ(a.data[0], 5 * 256);
    EXPECT_EQ(a.data[2], 5 * 256) << "no delta decoding after the hook";
    EXPECT_EQ(song->instruments[1].samples[0]->length, 2) << "the hooked data was skipped in the file";
}

TEST(Loader, RefusesWhatCannotPlayRight)
{
    struct Case {
        const char* what;
        void (*damage)(Module&);
        // Matched as a substring of error.reason, not as the whole text.
        const char* reason; // a part of the reason
    };
    const Case cases[] = {
        {"no channels", [](Module& s) { s.channelCountOverride = 0; }, "0 channels"},
        {"33 channels", [](Module& s) { s.channelCountOverride = 33; }, "33 channels"},
        {"empty order list", [](Module& s) { s.songLengthOverride = 0; }, "order list"},
        {"257 orders", [](Module& s) { s.songLengthOverride = 257; }, "257 entries"},
        {"257 patterns", [](Module& s) { s.patternCountOverride = 257; }, "257 patterns"},
        {"17 samples", [](Module& s) { s.instruments[0].sampleCountOverride = 17; }, "17 samples"},
        {"tempo 0", [](Module& s) { s.bpm = 0; }, "0 BPM"},
        // The header's counts are unsigned, and said as the file holds them.
        {"speed 65535", [](Module& s) { s.speed = 0xFFFF; }, "speed of 65535 ticks"},
        {"tempo 65535", [](Module& s) { s.bpm = 0xFFFF; }, "tempo of 65535 BPM"},
        {"65535 channels", [](Module& s) { s.channelCountOverride = 0xFFFF; }, "has 65535 channels"},
        {"65535 orders", [](Module& s) { s.songLengthOverride = 0xFFFF; }, "has 65535 entries"},
        // Sizes that cannot hold what follows them: following them would read
        // one thing as another.
        {"orders past the song header",
         [](Module& s) {
             s.orders = {0, 0, 0};
             s.headerSize = 20 + 2;
         },
         "3 entries but the song header holds 2"},
        {"pattern header of 5 bytes", [](Module& s) { s.patterns[0].headerSize = 5; },
         "pattern 0's header of 5 bytes is too small"},
        {"instrument header cut into its envelopes", [](Module& s) { s.instruments[0].headerSize = 100; },
         "instrument 1's header of 100 bytes is too small"},
        {"empty instrument header without its sample count",
         [](Module& s) {
             s.instruments[0].samples.clear();
             s.instruments[0].headerSize = 20;
         },
         "instrument 1's header of 20 bytes is too small"},
    };
    // Each case starts from a fresh one-pattern, one-instrument module, so only its own damage can
    // cause the refusal.
    for (const Case& c : cases) {
        Module s;
        s.patterns.emplace_back(4, 1);
        s.instruments.push_back(simpleInstrument({1, 2, 3}));
        c.damage(s);
        music::LoadError error;
        EXPECT_FALSE(loadTestSong(s, &error)) << c.what;
        EXPECT_NE(std::string(error.reason).find(c.reason), std::string::npos) << c.what << ": " << error.reason;
    }

    std::vector<std::uint8_t> notXm = writeModule(Module{});
    // Byte 9 lies in the signature text at the start of the file, so the loader must refuse before
    // reading any counts.
    notXm[9] = 'x';
    music::LoadError error;
    EXPECT_FALSE(loadModuleBytes(notXm, &error));
    EXPECT_NE(std::string(error.reason).find("not an XM module"), std::string::npos);

    // A null source passed to the memory callbacks is the case where the open callback fails.
    EXPECT_EQ(music::loadSong(music::memoryFileCallbacks(), nullptr, nullptr, &error), nullptr)
        << "open callback refused the source";
    EXPECT_NE(std::string(error.reason).find("cannot be opened"), std::string::npos);
    music::FileCallbacks withoutTell = music::memoryFileCallbacks();
    // With tell missing the callback set is refused as incomplete, even though the blob itself is
    // a whole module.
    withoutTell.tell = nullptr;
    const std::vector<std::uint8_t> blob = xm::toBlob(writeModule(Module{}));
    EXPECT_EQ(music::loadSong(withoutTell, blob.data(), nullptr, &error), nullptr) << "a callback missing";
    EXPECT_NE(std::string(error.reason).find("file callbacks are incomplete"), std::string::npos);
    // Freeing a null song reports false.
    EXPECT_FALSE(music::freeSong(nullptr));
}

TEST(Loader, PatternsOfUpTo65535RowsPlayAsStored)
{
    Module s;
    s.channels = 2;
    s.orders = {0, 1};
    s.patterns = {Pattern(300, 2), Pattern(8, 2)};
    s.patterns[0].at(280, 1) = {49, 1, 0, 0, 0};
    s.patterns[1].at(3, 0) = {50, 1, 0, 0, 0};
    s.patterns[1].at(6, 1).effect = 0x0D;
    s.instruments.push_back(simpleInstrument({1, 2, 3}));
    // The second pattern states 65,535 rows: past its data's 8 they are
    // empty, and held in no memory.
    std::vector<std::uint8_t> bytes = writeModule(s);
    // The second pattern's header starts after the first's 9-byte header and its packed cells,
    // whose size is read from bytes 7 and 8 of that header (60 + 276 = 336).
    const std::size_t second = 60 + 276 + 9 + (bytes[336 + 7] | bytes[336 + 8] << 8);
    // Bytes 5 and 6 of a pattern header are its row count; 0xFFFF makes 65535 rows while the cells
    // written still cover only 8.
    bytes[second + 5] = 0xFF;
    bytes[second + 6] = 0xFF;
    const SongPtr song = loadModuleBytes(bytes);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->patterns[0].rowCount, 300);
    EXPECT_EQ(song->patterns[0].rowCells(280, 2)[1].note, 49);
    EXPECT_EQ(song->patterns[1].rowCount, 65535);
    EXPECT_EQ(song->patterns[1].rowCells(3, 2)[0].note, 50);
    // At most the 8 rows written times 2 channels are stored; rowCells must give empty cells for
    // the rows past them.
    EXPECT_LE(song->patterns[1].cells.size(), 2u * 8);
    EXPECT_EQ(song->patterns[1].rowCells(65534, 2)[1].note, 0);

    TickPlayer player(s);
    // Six ticks per row walks through all 300 rows of the first pattern.
    for (int row = 0; row < 300; ++row)
        player.ticks(6);
    EXPECT_EQ(player.play().order, 0);
    EXPECT_EQ(player.play().row, 299);
    // Seven more rows of six ticks plus one tick passes the 0x0D on row 6 of the second pattern.
    player.ticks(6 * 7 + 1);
    EXPECT_EQ(player.play().order, 0) << "the break on row 6 of the second pattern leads back to order 0";
}

TEST(Loader, ClampsWhereTheRestStillPlays)
{
    Module s;
    s.orders = {0, 0};
    // Restart position 5 with only two orders is clamped to 0 instead of refusing the song.
    s.restart = 5; // beyond the two orders
    s.patterns.push_back(Pattern(0, 1));
    // 130 is cut to 128; only two instruments are written, so the rest load as empty.
    s.instrumentCountOverride = 130;
    Instrument ins = simpleInstrument({1, 2, 3, 4});
    ins.samples[0].type = 1;
    ins.samples[0].loopStart = 2;
    ins.samples[0].loopLength = 10; // runs past the end
    // Points with y past 64 and x going back, to show how the loader clamps them: y 900 becomes 64
    // and x 5 is raised to the previous 10.
    ins.volumePoints = {{0, 64}, {10, 900}, {5, 20}, {30, 0}};
    // 40 points declared is cut to 12, and the sustain and loop points past that are moved to the
    // last point, 11.
    ins.volumePointCountOverride = 40;
    ins.volumeSustain = 50;
    ins.volumeLoopStart = 20;
    ins.volumeLoopEnd = 30;
    ins.volumeFlags = 7;
    Instrument past = simpleInstrument({1, 2, 3, 4});
    past.samples[0].type = 2;
    past.samples[0].loopStart = 6; // wholly past the end
    past.samples[0].loopLength = 2;
    Instrument empty = simpleInstrument({});
    empty.samples[0].type = 1;
    empty.samples[0].loopStart = 3;
    // Zero frames with a loop: the loader gives no loop and a length of 0, and leaves data empty.
    empty.samples[0].loopLength = 100; // a loop in a sample of no frames
    s.instruments = {ins, past, empty};
    const SongPtr song = loadTestSong(s);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->restartPosition, 0);
    EXPECT_EQ(song->instrumentCount, 128) << "a cell can name no more; the file ends after two anyway";
    EXPECT_EQ(song->patterns[0].rowCount, 64) << "a 0-row pattern plays as 64 empty rows";

    const music::XmSample& a = *song->instruments[0].samples[0];
    EXPECT_EQ(a.loopStart, 2);
    // A forward loop from 2 running past the 4 frames is shortened to 4 - 2 = 2.
    EXPECT_EQ(a.loopLength, 2);
    EXPECT_EQ(a.loopKind, music::loopKind::forward);
    const music::XmSample& b = *song->instruments[1].samples[0];
    EXPECT_EQ(b.loopKind, music::loopKind::none);
    // A loop starting past the end cannot be shortened, so it is dropped and the loop length
    // becomes the whole 4 frames.
    EXPECT_EQ(b.loopLength, 4);

    const music::XmSample& c = *song->instruments[2].samples[0];
    EXPECT_EQ(c.length, 0);
    EXPECT_EQ(c.loopKind, music::loopKind::none);
    EXPECT_EQ(c.loopLength, 0);
    EXPECT_TRUE(c.data.empty());

    const music::XmInstrument& i0 = song->instruments[0];
    EXPECT_EQ(i0.volumePointCount, 12);
    EXPECT_EQ(i0.volumeSustain, 11);
    EXPECT_EQ(i0.volumeLoopStart, 11);
    EXPECT_EQ(i0.volumeLoopEnd, 11);
    EXPECT_EQ(i0.volumeEnvelope[1].y, 64);
    EXPECT_EQ(i0.volumeEnvelope[2].x, 10) << "x never goes back";
    EXPECT_EQ(song->instruments[127].sampleCount, 0) << "instruments past the file's end are empty";
}

TEST(Loader, ShortFilesLoadWithMissingDataAsZero)
{
    Module s;
    s.patterns.emplace_back(4, 1);
    s.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    s.patterns[0].at(3, 0) = {50, 1, 0, 0, 0};
    // 100 frames of 16-bit data, 200 bytes, end the file.
    std::vector<std::int16_t> values(100, 1000);
    s.instruments.push_back(simpleInstrument(values));
    const std::vector<std::uint8_t> whole = writeModule(s);

    // Cut inside the sample data: the sample keeps the frames that are there.
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 101);
    SongPtr song = loadModuleBytes(cut);
    ASSERT_TRUE(song);
    const music::XmSample& a = *song->instruments[0].samples[0];
    EXPECT_EQ(a.length, 49);
    EXPECT_EQ(a.data[48], 1000);
    EXPECT_EQ(a.loopLength, 49);

    // Cut right after the patterns: the instruments that are not there are empty.
    const std::size_t patternStart = 60 + 276;
    // Row 0's note and instrument take 3 bytes, rows 1 and 2 are 0x80 alone, row 3 again 3 bytes.
    const std::size_t patternBytes = 9 + 8; // cells: 3 bytes, 1, 1, 3
    cut.assign(whole.begin(), whole.begin() + std::ptrdiff_t(patternStart + patternBytes));
    song = loadModuleBytes(cut);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->patterns[0].cells[3].note, 50);
    EXPECT_EQ(song->instrumentCount, 1);
    EXPECT_EQ(song->instruments[0].sampleCount, 0);

    // Cut inside a pattern's header or its data: the score is not all there.
    music::LoadError error;
    // Inside the pattern header, right after it with no cells, and one byte short of the last
    // cell: all three refuse with the same reason.
    for (std::size_t end : {patternStart + 3, patternStart + 9, patternStart + patternBytes - 1}) {
        cut.assign(whole.begin(), whole.begin() + std::ptrdiff_t(end));
        EXPECT_FALSE(loadModuleBytes(cut, &error)) << end;
        EXPECT_NE(std::string(error.reason).find("pattern 0 is cut short by the end of the file"), std::string::npos)
            << end << ": " << error.reason;
    }

    // Cut inside the header: the signature is there, its counts are not.
    cut.assign(whole.begin(), whole.begin() + 40);
    EXPECT_FALSE(loadModuleBytes(cut, &error));
    EXPECT_STREQ(error.reason, "the file ends inside its header, at byte 40");
}

TEST(Loader, HugeDeclaredLengthsAreCutToTheFile)
{
    Module s;
    s.patterns.emplace_back(1, 1);
    Instrument ins = simpleInstrument({5, 6, 7});
    // A declared length of about 4 GB is cut to the 6 bytes the file holds, 3 frames.
    ins.samples[0].lengthOverrideBytes = 0xFFFFFFF0;
    ins.samples[0].type = 1;
    ins.samples[0].loopStart = 0x40000000;
    // A loop starting past the 3 frames that are kept is dropped, leaving no loop.
    ins.samples[0].loopLength = 0x40000000;
    s.instruments = {ins};
    const SongPtr song = loadTestSong(s);
    ASSERT_TRUE(song);
    const music::XmSample& a = *song->instruments[0].samples[0];
    EXPECT_EQ(a.length, 3);
    EXPECT_EQ(a.loopKind, music::loopKind::none);
    EXPECT_EQ(a.data[2], 7);
}
