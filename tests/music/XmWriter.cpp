/*
 * Turns a Song into XM module bytes: a fixed 60-byte lead-in, the song header padded to its stated
 * size, every pattern, then every instrument with all its sample headers followed by their
 * delta-encoded data. A Bytes buffer collects everything little-endian, and writePattern and
 * writeInstrument append to the module's buffer, so list order becomes file order. The override
 * fields replace a stated count or length while the data written stays the list's own, so tests
 * can state sizes that disagree with the content. toBlob puts the bytes behind their 32-bit count
 * for loading from memory.
 */
#include "XmWriter.h"

#include <cstring>

namespace xmtest {

namespace {

struct Bytes {
    std::vector<std::uint8_t> out;
    void u8(unsigned v) { out.push_back(std::uint8_t(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    // Low half first, so 0x12345678 goes out as 78 56 34 12.
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Pads with zeros up to n; a string of n or more characters is cut to n with no terminating
    // zero.
    void text(const char* s, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            u8(i < std::strlen(s) ? std::uint8_t(s[i]) : 0);
    }
    void zeros(std::size_t n) { out.insert(out.end(), n, 0); }
};

void writePattern(Bytes& b, const Pattern& p)
{
    Bytes data;
    for (const music::PatternCell& c : p.cells) {
        // A key-off is stored as note 97.
        std::uint8_t note = c.note == music::keyOffNote ? 97 : c.note;
        if (!p.packed) {
            data.u8(note);
            data.u8(c.instrument);
            data.u8(c.volume);
            data.u8(c.effect);
            data.u8(c.parameter);
            continue;
        }
        // Bit 0x80 marks a packed cell; each set bit means that field follows, in this order. A
        // zero field is left out, so an empty cell is the single byte 0x80.
        unsigned mask = 0x80 | (note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) |
                        (c.parameter ? 16 : 0);
        data.u8(mask);
        if (note)
            data.u8(note);
        if (c.instrument)
            data.u8(c.instrument);
        if (c.volume)
            data.u8(c.volume);
        if (c.effect)
            data.u8(c.effect);
        if (c.parameter)
            data.u8(c.parameter);
    }
    // Pattern header: its own length of 9 (4 + 1 + 2 + 2), packing type 0, row count, then the
    // size of the cell data.
    b.u32(9);
    b.u8(0);
    b.u16(unsigned(p.rows));
    b.u16(unsigned(data.out.size()));
    b.out.insert(b.out.end(), data.out.begin(), data.out.end());
}

void writeEnvelope(Bytes& b, const std::vector<music::EnvelopePoint>& points)
{
    // Always 12 points of x and y, 48 bytes; points past the list are zeros.
    for (std::size_t i = 0; i < 12; ++i) {
        b.u16(i < points.size() ? points[i].x : 0);
        b.u16(i < points.size() ? points[i].y : 0);
    }
}

void writeInstrument(Bytes& b, const Instrument& ins)
{
    const std::size_t start = b.out.size();
    // Instrument header: size, 22-byte name, type, sample count, 29 bytes before any sample
    // fields.
    b.u32(ins.headerSize);
    b.text("instrument", 22);
    b.u8(0);
    b.u16(unsigned(ins.sampleCountOverride >= 0 ? ins.sampleCountOverride : int(ins.samples.size())));
    // With no samples only those 29 bytes are written, padded with zeros up to headerSize.
    if (ins.samples.empty()) {
        if (b.out.size() < start + ins.headerSize)
            b.zeros(start + ins.headerSize - b.out.size());
        return;
    }
    // Each sample header is 40 bytes: three lengths, six single bytes and a 22-byte name.
    b.u32(40);
    for (std::size_t i = 0; i < 96; ++i)
        b.u8(ins.sampleMap[i]);
    writeEnvelope(b, ins.volumePoints);
    writeEnvelope(b, ins.panningPoints);
    b.u8(unsigned(ins.volumePointCountOverride >= 0 ? ins.volumePointCountOverride : int(ins.volumePoints.size())));
    b.u8(unsigned(ins.panningPoints.size()));
    b.u8(ins.volumeSustain);
    b.u8(ins.volumeLoopStart);
    b.u8(ins.volumeLoopEnd);
    b.u8(ins.panningSustain);
    b.u8(ins.panningLoopStart);
    b.u8(ins.panningLoopEnd);
    b.u8(ins.volumeFlags);
    b.u8(ins.panningFlags);
    b.u8(ins.vibratoType);
    b.u8(ins.vibratoSweep);
    b.u8(ins.vibratoDepth);
    b.u8(ins.vibratoRate);
    b.u16(ins.fadeout);
    // The fields above end 241 bytes in; the default headerSize of 263 adds 22 zeros, and a
    // smaller size cuts nothing.
    if (b.out.size() < start + ins.headerSize)
        b.zeros(start + ins.headerSize - b.out.size());

    for (const Sample& s : ins.samples) {
        const std::uint32_t bytesPerValue = s.sixteenBit ? 2 : 1;
        const std::uint32_t length = s.lengthOverrideBytes >= 0 ? std::uint32_t(s.lengthOverrideBytes)
                                                                 : std::uint32_t(s.values.size()) * bytesPerValue;
        b.u32(length);
        b.u32(s.loopStart * bytesPerValue);
        b.u32(s.loopLength * bytesPerValue);
        b.u8(s.volume);
        b.u8(std::uint8_t(s.finetune));
        b.u8(s.type | (s.sixteenBit ? 0x10 : 0));
        b.u8(s.panning);
        b.u8(std::uint8_t(s.relativeNote));
        b.u8(0);
        b.text("sample", 22);
    }
    for (const Sample& s : ins.samples) {
        // Delta-encode; 8-bit values keep their high byte.
        std::int32_t previous = 0;
        for (std::int16_t v : s.values) {
            if (s.sixteenBit) {
                // 16-bit deltas wrap modulo 65536: 300, -300, 1200 are stored as 300, 65000, 1500.
                b.u16(std::uint16_t(v - previous));
                previous = v;
            } else {
                // An 8-bit value is its high byte: 512 is stored as 2 and 300 as 1, losing the low
                // byte.
                const std::int32_t high = v >> 8;
                b.u8(std::uint8_t(high - previous));
                previous = high;
            }
        }
    }
}

} // namespace

std::vector<std::uint8_t> writeModule(const Song& song)
{
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text("test song", 20);
    b.u8(0x1A);
    b.text("dunes test", 20);
    b.u16(0x0104);
    b.u32(song.headerSize);
    // Bytes 60 onward: the header size counts itself, the counts, flags, speed, tempo and 256
    // orders, 276 bytes in all by default.
    b.u16(unsigned(song.songLengthOverride >= 0 ? song.songLengthOverride : int(song.orders.size())));
    b.u16(unsigned(song.restart));
    b.u16(unsigned(song.channelCountOverride != -1000 ? song.channelCountOverride : song.channels));
    b.u16(unsigned(song.patternCountOverride >= 0 ? song.patternCountOverride : int(song.patterns.size())));
    b.u16(unsigned(song.instrumentCountOverride >= 0 ? song.instrumentCountOverride : int(song.instruments.size())));
    b.u16(song.flags);
    b.u16(unsigned(song.speed));
    b.u16(unsigned(song.bpm));
    for (std::size_t i = 0; i < 256; ++i)
        b.u8(i < song.orders.size() ? song.orders[i] : 0);
    // Pads to 60 + headerSize; a smaller headerSize still leaves all 256 order bytes in place.
    if (b.out.size() < 60 + song.headerSize)
        b.zeros(60 + song.headerSize - b.out.size());
    for (const Pattern& p : song.patterns)
        writePattern(b, p);
    for (const Instrument& ins : song.instruments)
        writeInstrument(b, ins);
    return b.out;
}

std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module)
{
    // A 300-byte module gets the prefix 2C 01 00 00.
    std::vector<std::uint8_t> blob(4 + module.size());
    const std::uint32_t n = std::uint32_t(module.size());
    blob[0] = std::uint8_t(n);
    blob[1] = std::uint8_t(n >> 8);
    blob[2] = std::uint8_t(n >> 16);
    blob[3] = std::uint8_t(n >> 24);
    std::memcpy(blob.data() + 4, module.data(), module.size());
    return blob;
}

Instrument simpleInstrument(std::vector<std::int16_t> values, std::uint8_t type, std::uint32_t loopStart,
                            std::uint32_t loopLength)
{
    Instrument ins;
    Sample s;
    s.values = std::move(values);
    s.type = type;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
    ins.samples.push_back(s);
    return ins;
}

} // namespace xmtest
