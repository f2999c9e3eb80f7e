#include "tools/xm/XmWriter.h"

#include <string_view>

namespace xm {
namespace {

// Sizes the format fixes (the header sizes stored in the file are the Module's).
constexpr std::size_t signatureBytes = 60;  // from "Extended Module: " to the version
constexpr std::uint32_t patternHeaderSize = 9;
constexpr std::uint32_t sampleHeaderSize = 40;
constexpr std::size_t envelopePointSlots = 12;
constexpr std::size_t orderSlots = 256;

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

void writeHeader(ByteWriter& out, const Module& m)
{
    out.text("Extended Module: ", 17);
    out.text(m.name, 20);
    out.u8(0x1A);
    out.text(m.trackerName, 20);
    out.u16(0x0104);
    out.u32(m.headerSize);
    out.u16(unsigned(m.songLengthOverride.value_or(int(m.orders.size()))));
    out.u16(unsigned(m.restart));
    out.u16(unsigned(m.channelCountOverride.value_or(m.channels)));
    out.u16(unsigned(m.patternCountOverride.value_or(int(m.patterns.size()))));
    out.u16(unsigned(m.instrumentCountOverride.value_or(int(m.instruments.size()))));
    out.u16(m.flags);
    out.u16(unsigned(m.speed));
    out.u16(unsigned(m.bpm));
    for (std::size_t i = 0; i < orderSlots; ++i)
        out.u8(i < m.orders.size() ? m.orders[i] : 0);
    out.padTo(signatureBytes + m.headerSize);
}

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

void writePattern(ByteWriter& out, const Pattern& p)
{
    ByteWriter cells;
    for (const Cell& c : p.cells)
        writeCell(cells, c, p.packed);
    out.u32(patternHeaderSize);
    out.u8(0); // packing type: the only one there is
    out.u16(unsigned(p.rows));
    out.u16(unsigned(cells.bytes.size()));
    out.bytes.insert(out.bytes.end(), cells.bytes.begin(), cells.bytes.end());
}

void writeEnvelopePoints(ByteWriter& out, const std::vector<EnvelopePoint>& points)
{
    for (std::size_t i = 0; i < envelopePointSlots; ++i) {
        out.u16(i < points.size() ? points[i].tick : 0);
        out.u16(i < points.size() ? points[i].value : 0);
    }
}

std::uint32_t bytesPerFrame(const Sample& s)
{
    return s.sixteenBit ? 2 : 1;
}

void writeInstrumentHeader(ByteWriter& out, const Instrument& ins)
{
    const std::size_t start = out.bytes.size();
    out.u32(ins.headerSize);
    out.text(ins.name, 22);
    out.u8(0); // type
    out.u16(unsigned(ins.sampleCountOverride.value_or(int(ins.samples.size()))));
    // An instrument without samples ends its header here.
    if (!ins.samples.empty()) {
        out.u32(sampleHeaderSize);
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

void writeSampleHeader(ByteWriter& out, const Sample& s)
{
    const std::uint32_t width = bytesPerFrame(s);
    out.u32(s.lengthOverrideBytes.value_or(std::uint32_t(s.values.size()) * width));
    out.u32(s.loopStart * width);
    out.u32(s.loopLength * width);
    out.u8(s.volume);
    out.u8(std::uint8_t(s.finetune));
    out.u8(s.type | (s.sixteenBit ? 0x10u : 0u));
    out.u8(s.panning);
    out.u8(std::uint8_t(s.relativeNote));
    out.u8(0); // reserved
    out.text(s.name, 22);
}

// Each stored value is the difference to the one before, wrapping in the
// sample's own width.
void writeSampleData(ByteWriter& out, const Sample& s)
{
    std::int32_t previous = 0;
    for (std::int16_t v : s.values) {
        const std::int32_t stored = s.sixteenBit ? v : v >> 8;
        if (s.sixteenBit)
            out.u16(std::uint16_t(stored - previous));
        else
            out.u8(std::uint8_t(stored - previous));
        previous = stored;
    }
}

void writeInstrument(ByteWriter& out, const Instrument& ins)
{
    writeInstrumentHeader(out, ins);
    for (const Sample& s : ins.samples)
        writeSampleHeader(out, s);
    for (const Sample& s : ins.samples)
        writeSampleData(out, s);
}

} // namespace

std::vector<std::uint8_t> writeModule(const Module& module)
{
    ByteWriter out;
    writeHeader(out, module);
    for (const Pattern& p : module.patterns)
        writePattern(out, p);
    for (const Instrument& ins : module.instruments)
        writeInstrument(out, ins);
    return std::move(out.bytes);
}

std::vector<std::uint8_t> toBlob(const std::vector<std::uint8_t>& module)
{
    ByteWriter out;
    out.u32(std::uint32_t(module.size()));
    out.bytes.insert(out.bytes.end(), module.begin(), module.end());
    return std::move(out.bytes);
}

} // namespace xm
