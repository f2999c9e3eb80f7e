/*
 * Turns a Module into Extended Module bytes through one growing little-endian buffer, written
 * field by field. The header sizes the Module states decide padding, and padTo only grows the
 * buffer, so a stated size smaller than the fields written leaves those fields in place.
 * writeModule picks the order of parts by version. For 1.04 it writes patterns, then each
 * instrument's headers followed by its data. For 1.02 and 1.03 it writes all instrument and sample
 * headers, then patterns, then all sample data.
 */
#include "tools/xm/XmWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace xm {
namespace {

// Sizes the format fixes (the header sizes stored in the file are the Module's).
constexpr std::size_t signatureBytes = 60;     // from "Extended Module: " to the version
// The size field and eight 16-bit fields take 4 + 16 bytes, so the order table starts at offset
// 80.
constexpr std::uint32_t headerFieldBytes = 20; // the song header before its order table
constexpr std::size_t maxOrderSlots = 256;
constexpr std::uint32_t patternHeaderSize = 9;
constexpr std::uint32_t olderPatternHeaderSize = 8; // 1.02: a one-byte row count
constexpr std::size_t sampleHeaderBytes = 40;
constexpr std::uint8_t adpcmMark = 0xAD;
constexpr std::size_t adpcmSteps = 16;
constexpr std::size_t envelopePointSlots = 12;

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text, cut or padded with zeros.
    void text(std::string_view s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? std::uint8_t(s[i]) : 0);
    }
    void padTo(std::size_t size)
    {
        if (bytes.size() < size)
            bytes.insert(bytes.end(), size - bytes.size(), 0);
    }
};

bool olderLayout(const Module& m) { return m.version == version102 || m.version == version103; }

void writeHeader(ByteWriter& out, const Module& m)
{
    out.text("Extended Module: ", 17);
    out.text(m.name, 20);
    out.u8(0x1A);
    out.text(m.trackerName, 20);
    out.u16(m.version);
    out.u32(m.headerSize);
    out.u16(unsigned(m.songLengthOverride.value_or(int(m.orders.size()))));
    out.u16(unsigned(m.restart));
    out.u16(unsigned(m.channelCountOverride.value_or(m.channels)));
    out.u16(unsigned(m.patternCountOverride.value_or(int(m.patterns.size()))));
    out.u16(unsigned(m.instrumentCountOverride.value_or(int(m.instruments.size()))));
    out.u16(m.flags);
    out.u16(unsigned(m.speed));
    out.u16(unsigned(m.bpm));
    // The order table gets headerSize - 20 slots, at most 256: 276 gives 256 and 30 gives 10.
    // Slots past the orders are zero and orders past the slots are dropped; a size of 20 or less
    // leaves no slots.
    const std::size_t orderSlots =
        m.headerSize > headerFieldBytes ? std::min<std::size_t>(maxOrderSlots, m.headerSize - headerFieldBytes) : 0;
    for (std::size_t i = 0; i < orderSlots; ++i)
        out.u8(i < m.orders.size() ? m.orders[i] : 0);
    // Pads to offset 60 + headerSize; a size below 20 still leaves all 20 field bytes written.
    out.padTo(signatureBytes + m.headerSize);
}

// A packed cell is a byte with 0x80 set and bits 0 to 4 for the nonzero fields, followed by those
// fields. Note and instrument give 0x83 and two bytes, and an empty cell is 0x80 alone. Unpacked
// cells, and packed ones with all five fields nonzero, are five plain bytes.
void writeCell(ByteWriter& out, const Cell& c, bool packed)
{
    const std::uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
    unsigned mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0)
            mask |= 1u << i;
    if (!packed || mask == 0x1F) {
        for (std::uint8_t f : fields)
            out.u8(f);
        return;
    }
    out.u8(0x80 | mask);
    for (int i = 0; i < 5; ++i)
        if (mask & (1u << i))
            out.u8(fields[i]);
}

void writePattern(ByteWriter& out, const Pattern& p, std::uint16_t version)
{
    // Cells go into their own buffer first so the header can state their packed size.
    ByteWriter cells;
    for (const Cell& c : p.cells)
        writeCell(cells, c, p.packed);
    const std::size_t start = out.bytes.size();
    const std::uint32_t headerSize =
        p.headerSize.value_or(version == version102 ? olderPatternHeaderSize : patternHeaderSize);
    out.u32(headerSize);
    out.u8(0); // packing type: the only one there is
    // 1.02 stores rows - 1 in one byte, which makes 8 header bytes written; the other versions
    // store rows in two bytes, which makes 9.
    if (version == version102)
        out.u8(unsigned(p.rows - 1));
    else
        out.u16(unsigned(p.rows));
    out.u16(unsigned(cells.bytes.size()));
    out.padTo(start + headerSize);
    out.bytes.insert(out.bytes.end(), cells.bytes.begin(), cells.bytes.end());
}

void writeEnvelopePoints(ByteWriter& out, const std::vector<EnvelopePoint>& points)
{
    // Always 12 slots of tick and value, 48 bytes: points past 12 are dropped and missing ones are
    // zero.
    for (std::size_t i = 0; i < envelopePointSlots; ++i) {
        out.u16(i < points.size() ? points[i].tick : 0);
        out.u16(i < points.size() ? points[i].value : 0);
    }
}

std::uint32_t bytesPerFrame(const Sample& s) { return s.sixteenBit ? 2 : 1; }

// With samples, the fields written reach 241 bytes, padded to headerSize (263 by default). The
// stated sample count may come from the override, but only an empty samples vector stops the
// header after 29 bytes, before padding.
void writeInstrumentHeader(ByteWriter& out, const Instrument& ins)
{
    const std::size_t start = out.bytes.size();
    out.u32(ins.headerSize);
    out.text(ins.name, 22);
    out.u8(0); // type
    out.u16(unsigned(ins.sampleCountOverride.value_or(int(ins.samples.size()))));
    // An instrument without samples ends its header here.
    if (!ins.samples.empty()) {
        out.u32(ins.sampleHeaderSize);
        for (std::uint8_t sample : ins.sampleMap)
            out.u8(sample);
        writeEnvelopePoints(out, ins.volumePoints);
        writeEnvelopePoints(out, ins.panningPoints);
        out.u8(unsigned(ins.volumePointCountOverride.value_or(int(ins.volumePoints.size()))));
        out.u8(unsigned(ins.panningPoints.size()));
        out.u8(ins.volumeSustain);
        out.u8(ins.volumeLoopStart);
        out.u8(ins.volumeLoopEnd);
        out.u8(ins.panningSustain);
        out.u8(ins.panningLoopStart);
        out.u8(ins.panningLoopEnd);
        out.u8(ins.volumeFlags);
        out.u8(ins.panningFlags);
        out.u8(ins.vibratoType);
        out.u8(ins.vibratoSweep);
        out.u8(ins.vibratoDepth);
        out.u8(ins.vibratoRate);
        out.u16(ins.fadeout);
    }
    out.padTo(start + ins.headerSize);
}

void writeSampleHeader(ByteWriter& out, const Sample& s, std::uint32_t headerSize)
{
    ByteWriter header;
    const std::uint32_t width = bytesPerFrame(s);
    // Lengths and loop bounds are stored in bytes: 2000 frames of a 16-bit sample give 4000, and
    // loop start 500 gives 1000. An ADPCM sample still states its unpacked length.
    header.u32(s.lengthOverrideBytes.value_or(std::uint32_t(s.values.size()) * width));
    header.u32(s.loopStart * width);
    header.u32(s.loopLength * width);
    header.u8(s.volume);
    header.u8(std::uint8_t(s.finetune));
    header.u8(std::uint8_t(s.type | (s.sixteenBit ? music::sampleType::sixteenBit : 0u)));
    header.u8(s.panning);
    header.u8(std::uint8_t(s.relativeNote));
    header.u8(s.adpcm ? adpcmMark : 0); // reserved otherwise
    header.text(s.name, 22);
    // The 40 bytes written are cut or zero-padded to the instrument's sample header size.
    header.bytes.resize(headerSize);
    out.bytes.insert(out.bytes.end(), header.bytes.begin(), header.bytes.end());
}

// The values as 8-bit steps: each the difference to the one before, wrapping.
std::vector<std::int8_t> eightBitSteps(const Sample& s)
{
    std::vector<std::int8_t> steps;
    std::int32_t previous = 0;
    for (std::int16_t v : s.values) {
        // Values 0x1200 then 0x1000 give steps 0x12 and 0x10 - 0x12 = -2, stored as 0xFE.
        steps.push_back(std::int8_t(std::uint8_t((v >> 8) - previous)));
        previous = v >> 8;
    }
    return steps;
}

// The step table holds the first 16 different steps of the sample; each
// value then takes the entry that lands nearest to it from where the decoder
// stands, low nibble first.
void writeAdpcmData(ByteWriter& out, const Sample& s)
{
    std::array<std::int8_t, adpcmSteps> table{};
    std::size_t used = 0;
    // Entries are the first 16 distinct steps in order of appearance; unused entries stay 0.
    for (std::int8_t step : eightBitSteps(s))
        if (used < adpcmSteps && std::find(table.begin(), table.begin() + std::ptrdiff_t(used), step) ==
                                     table.begin() + std::ptrdiff_t(used))
            table[used++] = step;
    for (std::int8_t step : table)
        out.u8(std::uint8_t(step));

    std::int8_t decoded = 0;
    std::uint8_t pending = 0;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        const int wanted = s.values[i] >> 8;
        std::size_t best = 0;
        // Picks the entry that, added to decoded with 8-bit wrap, lands nearest the wanted high
        // byte; ties keep the lower index. decoded then follows what a decoder reaches, so each
        // choice starts from the value actually stored, not the wanted one.
        for (std::size_t k = 1; k < adpcmSteps; ++k)
            if (std::abs(std::int8_t(decoded + table[k]) - wanted) <
                std::abs(std::int8_t(decoded + table[best]) - wanted))
                best = k;
        decoded = std::int8_t(decoded + table[best]);
        // Even-numbered values fill a byte's low nibble and odd ones its high nibble. An odd count
        // ends with a byte whose high nibble is 0, so n values take 16 + (n + 1) / 2 bytes with
        // the table.
        if (i % 2 == 0) {
            pending = std::uint8_t(best);
        } else {
            out.u8(unsigned(pending) | unsigned(best << 4));
        }
    }
    if (s.values.size() % 2 == 1)
        out.u8(pending);
}

// Each stored value is the difference to the one before, wrapping in the
// sample's own width.
void writeSampleData(ByteWriter& out, const Sample& s)
{
    // A 16-bit sample marked adpcm falls through to plain 16-bit deltas.
    if (s.adpcm && !s.sixteenBit) {
        writeAdpcmData(out, s);
        return;
    }
    std::int32_t previous = 0;
    for (std::int16_t v : s.values) {
        const std::int32_t stored = s.sixteenBit ? v : v >> 8;
        // 16-bit values 100 then 50 store 100 and 0xFFCE, since the difference -50 wraps in the
        // cast.
        if (s.sixteenBit)
            out.u16(std::uint16_t(stored - previous));
        else
            out.u8(std::uint8_t(stored - previous));
        previous = stored;
    }
}

void writeInstrumentHeaders(ByteWriter& out, const Instrument& ins)
{
    writeInstrumentHeader(out, ins);
    for (const Sample& s : ins.samples)
        writeSampleHeader(out, s, ins.sampleHeaderSize);
}

void writeInstrumentData(ByteWriter& out, const Instrument& ins)
{
    for (const Sample& s : ins.samples)
        writeSampleData(out, s);
}

} // namespace

std::vector<std::uint8_t> writeModule(const Module& module)
{
    ByteWriter out;
    writeHeader(out, module);
    // Only the exact versions 1.02 and 1.03 take the older order; any other value is written as
    // 1.04.
    if (olderLayout(module)) {
        for (const Instrument& ins : module.instruments)
            writeInstrumentHeaders(out, ins);
        for (const Pattern& p : module.patterns)
            writePattern(out, p, module.version);
        for (const Instrument& ins : module.instruments)
            writeInstrumentData(out, ins);
    } else {
        for (const Pattern& p : module.patterns)
            writePattern(out, p, module.version);
        for (const Instrument& ins : module.instruments) {
            writeInstrumentHeaders(out, ins);
            writeInstrumentData(out, ins);
        }
    }
    return std::move(out.bytes);
}

// Prefixes the module with its byte count as a 32-bit little-endian value.
std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module)
{
    ByteWriter out;
    out.u32(std::uint32_t(module.size()));
    out.bytes.insert(out.bytes.end(), module.begin(), module.end());
    return std::move(out.bytes);
}

} // namespace xm
