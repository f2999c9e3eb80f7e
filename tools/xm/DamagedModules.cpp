/*
 * Builds one well-formed song, writes it with writeModule, and derives damaged copies from its
 * bytes. Some copies are fixed cuts and edits, each with the warnings and refusal a loader should
 * give; others are seeded random mutants. offsetsOf walks the written 1.04 bytes by the sizes they
 * state, so cut points follow the writer's output instead of fixed numbers. mutantModules draws
 * from one generator in a fixed order (truncated, flipped, header, then the structure kinds), so
 * each kind's draws depend on every draw before it.
 */
#include "tools/xm/DamagedModules.h"

#include "tools/xm/XmWriter.h"

#include <array>
#include <cstdio>
#include <random>

namespace xm {

namespace {

constexpr int rowsPerPattern = 16;
constexpr int framesPerSample = 2000;

// Three patterns play in order 0 1 2 on two channels, and three instruments each hold an 8-bit
// sample and a looping 16-bit one. Instrument numbers come from 1 + (row / 4 + p) % 3 and channel
// 1 plays instrument 2, so no note names a fourth instrument.
Module wholeSong()
{
    Module m;
    m.channels = 2;
    m.speed = 3;
    m.orders = {0, 1, 2};
    for (int p = 0; p < 3; ++p) {
        Pattern pattern(rowsPerPattern, 2);
        // Every row of pattern 1 is stored in the same four bytes (a note and
        // an instrument, then an empty cell): a cut falls on a known row.
        for (int row = 0; row < rowsPerPattern; ++row)
            if (p == 1 || row % 4 == 0)
                pattern.at(row, 0) = {std::uint8_t(49 + row % 12), std::uint8_t(1 + (row / 4 + p) % 3), 0, 0, 0};
        // Channel 1 gets its one note outside pattern 1, which keeps pattern 1 at four bytes a
        // row.
        if (p != 1)
            pattern.at(2, 1) = {61, 2, 0, 0, 0};
        m.patterns.push_back(pattern);
    }
    for (int i = 0; i < 3; ++i) {
        Instrument ins;
        Sample low;
        Sample high;
        low.sixteenBit = false;
        for (int f = 0; f < framesPerSample; ++f) {
            // Values are multiples of 256 because an 8-bit sample stores only the high byte: frame
            // 10 of instrument 0 gives (30 % 200 - 100) × 256 = -17920.
            low.values.push_back(std::int16_t(((f * (3 + i)) % 200 - 100) * 256));
            high.values.push_back(std::int16_t((f * (700 + 100 * i)) % 40000 - 20000));
        }
        high.type = sampleLoop::forward;
        // The loop spans frames 500 to 1999, ending at the sample's last frame.
        high.loopStart = 500;
        high.loopLength = 1500;
        ins.samples = {low, high};
        // Map entries from 54 up select the 16-bit sample; lower entries keep the 8-bit sample 0.
        for (std::size_t note = 54; note < ins.sampleMap.size(); ++note)
            ins.sampleMap[note] = 1;
        m.instruments.push_back(ins);
    }
    return m;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// Where the parts of a 1.04 file start, walked by the sizes it states.
struct Offsets {
    std::vector<std::size_t> patterns;      // header
    std::vector<std::size_t> instruments;   // header
    std::vector<std::size_t> sampleHeaders; // per instrument, its first
    std::vector<std::size_t> sampleData;    // per instrument, its first
};

// The song header's size field at 60 counts from itself, so patterns start at 60 + 276 = 336 by
// default. A pattern is skipped by its header length plus the packed size at +7. An instrument is
// skipped by its header size, then its sample headers (count at +27, size at +29), then the sum of
// the byte lengths that open each sample header. Only the 1.04 order is walked; the older layouts
// put instruments first.
Offsets offsetsOf(const std::vector<std::uint8_t>& b)
{
    Offsets o;
    std::size_t at = 60 + le32(b, 60);
    for (unsigned p = 0, n = le16(b, 70); p < n; ++p) {
        o.patterns.push_back(at);
        at += le32(b, at) + le16(b, at + 7);
    }
    for (unsigned i = 0, n = le16(b, 72); i < n; ++i) {
        o.instruments.push_back(at);
        const unsigned samples = le16(b, at + 27);
        const std::uint32_t sampleHeaderSize = le32(b, at + 29);
        at += le32(b, at);
        o.sampleHeaders.push_back(at);
        std::size_t data = 0;
        for (unsigned j = 0; j < samples; ++j)
            data += le32(b, at + j * sampleHeaderSize);
        at += samples * sampleHeaderSize;
        o.sampleData.push_back(at);
        at += data;
    }
    return o;
}

// Edits a copy, so one whole module feeds several cases; the value is stored little-endian.
std::vector<std::uint8_t> withHeaderField(std::vector<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
    return bytes;
}

// size must not exceed the input's length.
std::vector<std::uint8_t> cutAt(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    return {bytes.begin(), bytes.begin() + std::ptrdiff_t(size)};
}

void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// A field of the 1.04 module's structure set to a value no tracker writes,
// one kind of field each: where it lies, how wide it is, the values.
struct StructureField {
    const char* kind;
    std::vector<std::size_t> (*places)(const Offsets&);
    int size;
    std::vector<std::uint32_t> values;
};

// Moves each offset within its part: pattern starts plus 5 reach the row count after the 4-byte
// length and the packing byte.
std::vector<std::size_t> shifted(const std::vector<std::size_t>& places, std::size_t by)
{
    std::vector<std::size_t> result;
    for (std::size_t place : places)
        result.push_back(place + by);
    return result;
}

// Edits only the 1.04 module, the layout offsetsOf walks. Each of the countPerKind copies per kind
// gets a single field overwritten, at a place drawn from that kind's offsets with a value drawn
// from its list, so every other byte matches the base.
void appendStructureMutants(std::vector<DamagedModule>& mutants, int countPerKind, std::mt19937& random)
{
    const std::vector<std::uint8_t> base = wholeModule();
    const Offsets at = offsetsOf(base);
    const std::size_t fileSize = base.size();
    // sample-length touches only each instrument's first sample header; its values include the
    // file's size and twice it, so the stated data reaches past the end of the file.
    const StructureField fields[] = {
        {"rows", [](const Offsets& o) { return shifted(o.patterns, 5); }, 2, {257, 300, 1024, 0x8000, 0xFFFF}},
        {"pattern-length",
         [](const Offsets& o) { return o.patterns; },
         4,
         {0, 5, 8, 10, 64, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF}},
        {"instrument-size",
         [](const Offsets& o) { return o.instruments; },
         4,
         {0, 4, 29, 100, 240, 241, 243, 264, 300, 0xFFFF, 0xFFFFFFFF}},
        {"sample-size",
         [](const Offsets& o) { return shifted(o.instruments, 29); },
         4,
         {0, 17, 18, 30, 39, 41, 64, 0xFFFF, 0xFFFFFFFF}},
        {"sample-count", [](const Offsets& o) { return shifted(o.instruments, 27); }, 2, {0, 3, 16, 17, 257, 0xFFFF}},
        {"sample-length",
         [](const Offsets& o) { return o.sampleHeaders; },
         4,
         {0, 1, std::uint32_t(fileSize), std::uint32_t(2 * fileSize), 0x7FFFFFFF, 0xFFFFFFFF}},
    };
    for (const StructureField& field : fields) {
        const std::vector<std::size_t> places = field.places(at);
        for (int i = 0; i < countPerKind; ++i) {
            std::vector<std::uint8_t> bytes = base;
            put(bytes, places[random() % places.size()], field.values[random() % field.values.size()], field.size);
            char name[48];
            std::snprintf(name, sizeof name, "%s-%03d.xm", field.kind, i);
            mutants.push_back({name, std::move(bytes), "", ""});
        }
    }
}

} // namespace

std::vector<std::uint8_t> wholeModule(std::uint16_t version)
{
    Module m = wholeSong();
    m.version = version;
    return writeModule(m);
}

// Returns 9 × countPerKind modules: three random kinds, then six structure kinds, each
// countPerKind long.
std::vector<DamagedModule> mutantModules(int countPerKind, std::uint32_t seed)
{
    const std::array<std::vector<std::uint8_t>, 3> bases = {wholeModule(), wholeModule(version103),
                                                            wholeModule(version102)};
    // The song header's 16-bit fields after the signature and name: header
    // size (low half), song length, restart, channels, patterns,
    // instruments, flags, speed, tempo.
    constexpr std::array<std::size_t, 9> headerFields = {60, 64, 66, 68, 70, 72, 74, 76, 78};
    constexpr std::array<std::uint16_t, 5> extremes = {0, 1, 0x00FF, 0x0100, 0xFFFF};
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    std::vector<DamagedModule> mutants;
    const auto name = [](const char* kind, int i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s-%03d.xm", kind, i);
        return std::string(text);
    };
    for (int i = 0; i < countPerKind; ++i) {
        const std::vector<std::uint8_t>& base = bases[below(bases.size())];
        // Keeps 60 to size - 1 bytes, so the signature through the version always survives and at
        // least one byte is always lost: for a 1000-byte base, 60 + below(940) gives 60 to 999.
        mutants.push_back({name("truncated", i), cutAt(base, 60 + below(base.size() - 60)), "", ""});
    }
    for (int i = 0; i < countPerKind; ++i) {
        std::vector<std::uint8_t> bytes = bases[below(bases.size())];
        // One to eight changes land at offsets from 17, after the fixed "Extended Module: " text.
        // XOR with 1 to 255 changes the byte it hits, though two flips may land on one byte.
        for (std::size_t flips = 1 + below(8); flips > 0; --flips)
            bytes[17 + below(bytes.size() - 17)] ^= std::uint8_t(1 + below(255));
        mutants.push_back({name("flipped", i), std::move(bytes), "", ""});
    }
    for (int i = 0; i < countPerKind; ++i) {
        std::vector<std::uint8_t> bytes = bases[below(bases.size())];
        const std::size_t at = headerFields[below(headerFields.size())];
        const std::uint16_t value = extremes[below(extremes.size())];
        bytes[at] = std::uint8_t(value);
        bytes[at + 1] = std::uint8_t(value >> 8);
        mutants.push_back({name("header", i), std::move(bytes), "", ""});
    }
    // Structure mutants come last on the same generator, so their draws follow every draw above.
    appendStructureMutants(mutants, countPerKind, random);
    return mutants;
}

std::vector<DamagedModule> damagedModules()
{
    const std::vector<std::uint8_t> whole = wholeModule();
    const Offsets at = offsetsOf(whole);
    // A fourth instrument that no pattern plays, cut in its sample data.
    Module withSpare = wholeSong();
    // The copy becomes instrument 4, outside the 1 to 3 that notes name, so cutting its data
    // affects no note.
    withSpare.instruments.push_back(withSpare.instruments[0]);
    const std::vector<std::uint8_t> spare = writeModule(withSpare);
    constexpr std::size_t patternHeader = 9;
    constexpr std::size_t bytesPerRow = 4;
    // Cut points, traced: cut-pattern keeps pattern 1's 9-byte header, 5 × 4 = 20 bytes of rows 0
    // to 4, and 2 bytes of row 5. cut-pattern-header keeps only the 4-byte length. cut-sample
    // keeps 700 one-byte frames of instrument 2's first sample. cut-looped-sample skips instrument
    // 3's 2000-byte 8-bit sample, then keeps 1200 two-byte frames and one byte more.
    // cut-sample-headers keeps one 40-byte sample header and 17 bytes of the next. The edits write
    // song header fields at 60 (size), 64 (song length), 76 (speed) and 78 (tempo).
    return {
        {"cut-pattern.xm", cutAt(whole, at.patterns[1] + patternHeader + 5 * bytesPerRow + 2),
         "pattern 1 is cut short: 5 of 16 rows kept\n"
         "pattern 2 is missing: the file ends before it\n"
         "instruments 1 to 3 are missing: the file ends before them\n",
         "pattern 1 is cut short by the end of the file"},
        {"cut-pattern-header.xm", cutAt(whole, at.patterns[1] + 4),
         "patterns 1 to 2 are missing: the file ends before them\n"
         "instruments 1 to 3 are missing: the file ends before them\n",
         "pattern 1 is cut short by the end of the file"},
        {"cut-sample.xm", cutAt(whole, at.sampleData[1] + 700),
         "instrument 2, sample 1 is cut short: 700 of 2000 frames kept\n"
         "instrument 2, sample 2 is cut short: 0 of 2000 frames kept\n"
         "instrument 3 is missing: the file ends before it\n",
         ""},
        {"cut-looped-sample.xm", cutAt(whole, at.sampleData[2] + framesPerSample + 2 * 1200 + 1),
         "instrument 3, sample 2 is cut short: 1200 of 2000 frames kept\n", ""},
        {"cut-sample-headers.xm", cutAt(whole, at.sampleHeaders[2] + 40 + 17),
         "instrument 3 is cut short: 1 of 2 samples kept\n"
         "instrument 3, sample 1 is cut short: 0 of 2000 frames kept\n",
         ""},
        {"cut-instrument-header.xm", cutAt(whole, at.instruments[1] + 120),
         "instrument 2 is cut short: 0 of 2 samples kept\n"
         "instrument 3 is missing: the file ends before it\n",
         ""},
        // What nobody hears is repaired without a word: instruments the
        // header declares but the file does not hold, data cut in a sample
        // that no note plays.
        {"unplayed-instruments.xm", withHeaderField(whole, 72, 5), "", ""},
        {"cut-unplayed-sample.xm", cutAt(spare, offsetsOf(spare).sampleData[3] + 100), "", ""},
        // Song headers no tracker writes.
        {"edited-header-size.xm", withHeaderField(whole, 60, 0),
         "the song header's size of 0 bytes cannot hold its fields: the standard 276 bytes are read\n",
         "the order list has 3 entries but the song header holds 0"},
        {"edited-no-orders.xm", withHeaderField(whole, 64, 0), "the order list has 0 entries: order 0 plays\n",
         "the order list has 0 entries; a song plays 1 to 256"},
        {"edited-orders-past-header.xm", withHeaderField(whole, 64, 0xFFFF),
         "the order list has 65535 entries but the song header holds 256: those play\n",
         "the order list has 65535 entries; a song plays 1 to 256"},
        {"edited-no-tempo.xm", withHeaderField(withHeaderField(whole, 78, 0), 76, 0xFFFF),
         "the song's tempo of 0 BPM is not playable: it plays at 125\n"
         "the song's speed of 65535 ticks per row is not playable: it plays at 6\n",
         "the song's tempo of 0 BPM is not playable"},
    };
}

} // namespace xm
