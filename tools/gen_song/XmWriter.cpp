/*
 * Serialises a Module into XM 1.04 bytes through one little-endian ByteWriter: the 60-byte
 * identification, the song header with its 256-entry order table, then each pattern packed cell by
 * cell, then each instrument with its single sample header and delta-coded frames. Fixed headers
 * are padded to the sizes their size fields declare.
 */
#include "XmWriter.h"

#include <algorithm>
#include <string_view>

namespace gensong {
namespace {

// The fixed header fields of XM 1.04: their sizes as the format defines them.
constexpr std::uint32_t songHeaderSize = 276;       // from the size field to the end of the order table
// 4 for this field, 1 for the packing type, 2 for the rows and 2 for the packed size.
constexpr std::uint32_t patternHeaderSize = 9;
constexpr std::uint32_t instrumentHeaderSize = 263; // FT2's size, including 22 reserved bytes
constexpr std::uint32_t sampleHeaderSize = 40;
// Each point takes 4 bytes, so an envelope takes 48 whether used or not.
constexpr int envelopePointSlots = 12;

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    // Little-endian: 0x0104 goes out as 04 01.
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void text(std::string_view s, std::size_t width, char pad)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? std::uint8_t(s[i]) : std::uint8_t(pad));
    }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

void writeCell(ByteWriter& out, const Cell& c)
{
    const std::uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
    // Bit i is set when field i is non-zero: note 49 with instrument 1 alone gives mask 0x03,
    // written 0x83, 49, 1, and an empty cell becomes the single byte 0x80.
    unsigned mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0)
            mask |= 1u << i;
    // With all five fields set the packed form would take 6 bytes, so the 5 raw bytes are written
    // instead.
    if (mask == 0x1F) {
        for (std::uint8_t f : fields)
            out.u8(f);
        return;
    }
    out.u8(0x80 | mask);
    for (int i = 0; i < 5; ++i)
        if (mask & (1u << i))
            out.u8(fields[i]);
}

void writePattern(ByteWriter& out, const Pattern& pattern)
{
    ByteWriter packed;
    for (const Cell& c : pattern.cells)
        writeCell(packed, c);
    out.u32(patternHeaderSize);
    out.u8(0); // packing type
    out.u16(rowsPerPattern);
    // The packed data's length in bytes, which follows the 9-byte header.
    out.u16(unsigned(packed.bytes.size()));
    out.bytes.insert(out.bytes.end(), packed.bytes.begin(), packed.bytes.end());
}

void writeEnvelopePoints(ByteWriter& out, const Envelope& e)
{
    for (int i = 0; i < envelopePointSlots; ++i) {
        if (i < int(e.points.size())) {
            out.u16(e.points[std::size_t(i)].tick);
            out.u16(e.points[std::size_t(i)].value);
        } else {
            out.u32(0);
        }
    }
}

void writeInstrument(ByteWriter& out, const Instrument& ins)
{
    const bool sixteenBit = !ins.frames16.empty();
    const std::uint32_t bytesPerFrame = sixteenBit ? 2 : 1;
    const Envelope& vol = ins.volumeEnvelope;
    // An envelope needs at least two points to be switched on.
    const bool envelopeOn = vol.points.size() >= 2;

    const std::size_t start = out.bytes.size();
    out.u32(instrumentHeaderSize);
    out.text(ins.name, 22, '\0');
    out.u8(0); // type
    out.u16(1); // one sample
    out.u32(sampleHeaderSize);
    out.zeros(96); // every note maps to sample 0
    writeEnvelopePoints(out, vol);
    // The panning envelope goes out as 12 empty points.
    writeEnvelopePoints(out, Envelope{});
    out.u8(unsigned(vol.points.size()));
    out.u8(0); // panning points
    out.u8(vol.sustainPoint >= 0 ? unsigned(vol.sustainPoint) : 0);
    out.u8(0); // volume loop start
    out.u8(0); // volume loop end
    out.u8(0); // panning sustain
    out.u8(0); // panning loop start
    out.u8(0); // panning loop end
    // Envelope type: bit 0 on, bit 1 sustain, the latter only when the envelope is on and has a
    // sustain point.
    out.u8((envelopeOn ? 1u : 0u) | (envelopeOn && vol.sustainPoint >= 0 ? 2u : 0u));
    out.u8(0); // panning envelope off
    out.u8(ins.vibratoType);
    out.u8(ins.vibratoSweep);
    out.u8(ins.vibratoDepth);
    out.u8(ins.vibratoRate);
    out.u16(ins.fadeout);
    // The fields above take 241 bytes, so this pads 22 zeros up to the 263 the size field
    // declares.
    out.zeros(start + instrumentHeaderSize - out.bytes.size());

    // Lengths and loop bounds are in bytes, so 16-bit frames count twice; without a forward loop
    // both bounds are 0.
    out.u32(std::uint32_t(ins.frameCount()) * bytesPerFrame);
    out.u32(ins.loop == LoopKind::forward ? ins.loopStart * bytesPerFrame : 0);
    out.u32(ins.loop == LoopKind::forward ? ins.loopLength * bytesPerFrame : 0);
    out.u8(ins.volume);
    out.u8(std::uint8_t(ins.finetune));
    // Sample type: bit 0 forward loop, bit 4 16-bit data.
    out.u8((ins.loop == LoopKind::forward ? 1u : 0u) | (sixteenBit ? 0x10u : 0u));
    out.u8(ins.panning);
    out.u8(std::uint8_t(ins.relativeNote));
    out.u8(0); // reserved
    out.text(ins.name, 22, '\0');

    // Delta coding: each stored value is the difference to the previous frame,
    // wrapping in the sample's own width.
    if (sixteenBit) {
        std::uint16_t previous = 0;
        for (std::int16_t v : ins.frames16) {
            out.u16(std::uint16_t(std::uint16_t(v) - previous));
            previous = std::uint16_t(v);
        }
    } else {
        std::uint8_t previous = 0;
        for (std::int8_t v : ins.frames8) {
            // Frames 10, 12, 9 are stored as 10, 2, 253.
            out.u8(std::uint8_t(std::uint8_t(v) - previous));
            previous = std::uint8_t(v);
        }
    }
}

} // namespace

std::vector<std::uint8_t> writeXmModule(const Module& module)
{
    ByteWriter out;
    out.text("Extended Module: ", 17, ' ');
    out.text(module.name, 20, '\0');
    out.u8(0x1A);
    out.text("dunes gen_song", 20, '\0');
    out.u16(0x0104);

    // 276 covers this field through the end of the 256-byte order table; entries past the song's
    // orders are 0.
    out.u32(songHeaderSize);
    out.u16(unsigned(module.orders.size()));
    out.u16(module.restartPosition);
    out.u16(channelCount);
    out.u16(unsigned(module.patterns.size()));
    out.u16(unsigned(module.instruments.size()));
    out.u16(module.linearFrequencies ? 1 : 0);
    out.u16(module.defaultSpeed);
    out.u16(module.defaultBpm);
    for (std::size_t i = 0; i < 256; ++i)
        out.u8(i < module.orders.size() ? module.orders[i] : 0);

    for (const Pattern& p : module.patterns)
        writePattern(out, p);
    for (const Instrument& ins : module.instruments)
        writeInstrument(out, ins);
    return std::move(out.bytes);
}

} // namespace gensong
