// The player beside libopenmpt (Debian's libopenmpt-dev), the yardstick that
// plays XM as the tracker does: small modules built here, one for each
// tracker behaviour the player must share and each effect of the format,
// rendered by both at 44,000 Hz with linear interpolation. For every 20 ms
// block the order and row must be the same, and for every second the level
// of each side within 0.5 dB. Where libopenmpt is known to play a module
// differently from the tracker, the case says so and holds the player to the
// tracker instead.
//
// DUNES_PEER_DETAIL=1 prints every case's positions and levels side by side.

#include "SongFixture.h"

#include "music/SongRenderer.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace xm;

namespace {

// At 44,000 Hz a block of rate / 50 is exactly 880 frames, so both players cut the song into the
// same 20 ms slices and block b of one lines up with block b of the other.
constexpr int rate = 44000;
// Both renderers work in blocks of this size, and every position check compares block against
// block, so changing it changes the granularity of every order and row comparison.
constexpr int blockFrames = rate / 50;
// Has to agree with rate / blockFrames; renderPeer caps its loop at maxSeconds * blocksPerSecond,
// which is 3000 blocks.
constexpr int blocksPerSecond = 50;
// Each whole second of each side is measured as one RMS level, and the two players' levels may
// differ by this much once gainOverPeer's offset is applied.
constexpr double levelTolerance = 0.5; // dB
// A voice's volume has 127 steps, as the show's pinned song has it: at -30
// dBFS and below a step is a good part of a decibel.
constexpr double quietLevel = -30;
// Used instead of levelTolerance when the louder of the two levels is at or below quietLevel, for
// example -31 against -32 dB.
constexpr double quietTolerance = 1.0;
// Both levels are raised to this floor before comparing, so two near-silent seconds at -80 and -65
// dB both read -50 and agree.
constexpr double silence = -50; // dBFS: quieter counts as silent
// Bounds both renders: 60 * 44,000 = 2,640,000 frames for the player's length, and 3000 blocks for
// libopenmpt.
constexpr int maxSeconds = 60;

// Where a player stands at the end of a block; the defaulted == compares order and row together.
struct Position {
    int order = 0;
    int row = 0;
    bool operator==(const Position&) const = default;
};

// What a player made of a module: each block's position and its frames.
struct Render {
    // For the player this is the frame count from songLengthFrames divided by rate; for libopenmpt
    // it is its own duration.
    double seconds = 0; // the song's length, once through
    // One entry per 20 ms block, in block order, compared index by index in compare.
    std::vector<Position> positions;
    // Holds 2 values per frame, so frame i's left and right are at 2i and 2i + 1, which is how
    // level reads them.
    std::vector<std::int16_t> frames; // interleaved stereo
};

// The sink renderSong hands each block to; it appends into a Render it holds by reference, so that
// Render must outlive the sink.
class Collect : public music::BlockSink {
public:
    explicit Collect(Render& render) : render_(render) {}
    // Appends 2 * frameCount values, left and right interleaved, and returns true for every block.
    bool take(std::int64_t, const std::int16_t* frames, int frameCount, music::BlockPosition position) override
    {
        render_.positions.push_back({position.order, position.row});
        render_.frames.insert(render_.frames.end(), frames, frames + 2 * frameCount);
        return true;
    }

private:
    Render& render_;
};

// Measures the song's length first, then renders the number of blocks that covers it, rounding up:
// 6.96 s is 306,240 frames and so 348 blocks, while one frame more would need 349.
Render renderOurs(const std::vector<std::uint8_t>& module)
{
    // toBlob comes from the fixture; the same blob feeds both the length query and the render, so
    // both see one module.
    const std::vector<std::uint8_t> blob = toBlob(module);
    Render render;
    music::LoadError error;
    // Salvage mode and a 60 s cap on the length, in frames.
    const std::int64_t frames =
        music::songLengthFrames(blob.data(), rate, std::int64_t(maxSeconds) * rate, &error, music::LoadMode::salvage);
    // A negative length is how a failed load shows here; the empty Render that follows leaves
    // compare with no positions, no frames and a length of 0.
    EXPECT_GE(frames, 0) << error.reason;
    if (frames < 0)
        return render;
    render.seconds = double(frames) / rate;
    Collect sink(render);
    // The last block is rendered whole, so the frames can run up to 879 past the song's length;
    // the extra block still carries a position.
    EXPECT_TRUE(music::renderSong(blob.data(), rate, (frames + blockFrames - 1) / blockFrames, sink, &error,
                                  music::LoadMode::salvage))
        << error.reason;
    return render;
}

// Once through the song, as libopenmpt finds its end.
Render renderPeer(const std::vector<std::uint8_t>& module)
{
    // Renders libopenmpt's playback in the same 20 ms blocks as renderOurs, recording the order
    // and row after each one.
    Render render;
    // Log output is silenced and errors ignored; a module libopenmpt cannot load gives a null
    // pointer, checked next.
    openmpt_module* player =
        openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(player, nullptr);
    if (!player)
        return render;
    // A repeat count of 0 plays the song once, so the duration read below and the end of reading
    // both mark one pass.
    openmpt_module_set_repeat_count(player, 0);
    // A filter length of 2 selects linear interpolation, matching the player.
    openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    render.seconds = openmpt_module_get_duration_seconds(player);
    std::vector<std::int16_t> block(2 * blockFrames);
    // At most 3000 blocks, the same 60 s cap the player has.
    for (int b = 0; b < maxSeconds * blocksPerSecond; ++b) {
        // Returns the frames actually written; 0 means the song has ended and the loop stops.
        const std::size_t got = openmpt_module_read_interleaved_stereo(player, rate, blockFrames, block.data());
        if (got == 0)
            break;
        // A short last block is zero-filled to full size, so every block adds 1760 values; for
        // example 500 frames read leaves values 1000 to 1759 zeroed.
        std::fill(block.begin() + std::ptrdiff_t(2 * got), block.end(), std::int16_t(0));
        // Read after the block, so the position is where libopenmpt stands at the block's end.
        render.positions.push_back({openmpt_module_get_current_order(player), openmpt_module_get_current_row(player)});
        render.frames.insert(render.frames.end(), block.begin(), block.end());
    }
    openmpt_module_destroy(player);
    return render;
}

// dBFS of one side (0 left, 1 right) over frames [first, first + count).
double level(const std::vector<std::int16_t>& frames, std::size_t first, std::size_t count, int side)
{
    // Sum of squares of one channel, each sample scaled by 1/32768 so that full scale is about 1.
    double sum = 0;
    // Stops at the end of the buffer as well as at first + count, so a short render is read only
    // as far as it goes.
    for (std::size_t i = first; i < first + count && 2 * i + 1 < frames.size(); ++i) {
        const double v = frames[2 * i + std::size_t(side)] / 32768.0;
        sum += v * v;
    }
    // Divides by count, not by the frames read, so frames missing at the end weigh as zeros; a
    // steady 16384 gives 0.5, which is -6.02 dB.
    const double rms = std::sqrt(sum / double(count));
    // The 1e-12 floor keeps log10 finite on silence, where the level becomes -240 dB.
    return 20 * std::log10(std::max(rms, 1e-12));
}

// ---- Modules ------------------------------------------------------------

// A tone with a few partials: looped over its whole length, so that it
// sounds for as long as a note is held.
std::vector<std::int16_t> tone(int frames)
{
    std::vector<std::int16_t> values(std::size_t(frames), 0);
    for (int i = 0; i < frames; ++i) {
        // t covers one full turn over the frames, so sin(4t) and sin(12t) complete 4 and 12 whole
        // cycles and the forward loop over all 512 frames joins with no step.
        const double t = 2 * 3.14159265358979 * i / frames;
        // Peaks reach at most 16000 + 6000 = 22000, inside the int16 range.
        values[std::size_t(i)] = std::int16_t(std::lround(16000 * std::sin(4 * t) + 6000 * std::sin(12 * t)));
    }
    return values;
}

// Selects which of the three instruments instrument builds; baseModule adds them in the order
// none, sustained, decaying.
enum class Envelope { none, sustained, decaying };

// Instrument 1: no envelope. 2: an envelope held at its sustain point, a
// fadeout after key-off. 3: an envelope falling to silence over 64 ticks,
// no sustain.
Instrument instrument(Envelope envelope)
{
    Instrument ins;
    Sample s;
    // Every instrument shares this 512-frame tone, looped forward from 0 over its whole length.
    s.values = tone(512);
    s.type = sampleLoop::forward;
    s.loopStart = 0;
    s.loopLength = 512;
    s.relativeNote = 0;
    ins.samples.push_back(s);
    switch (envelope) {
    case Envelope::none: break;
    case Envelope::sustained:
        // Points are tick and value: 64 at tick 0, down to 40 by tick 8, level to 40, then to 8 at
        // tick 80.
        ins.volumePoints = {{0, 64}, {8, 40}, {40, 40}, {80, 8}};
        // Index 1 is the point at tick 8, so the envelope holds at 40 until a key-off lets it go
        // on to tick 40 and beyond.
        ins.volumeSustain = 1;
        ins.volumeFlags = envelopeFlag::on | envelopeFlag::sustain;
        ins.fadeout = 2048;
        break;
    case Envelope::decaying:
        // Falls from 64 at tick 0 to 0 at tick 64, and with no sustain it runs out whether or not
        // a key-off comes.
        ins.volumePoints = {{0, 64}, {64, 0}};
        ins.volumeFlags = envelopeFlag::on;
        break;
    }
    return ins;
}

// XM numbers notes from 1, so 49 is C in octave 4; C4 - 12 is an octave below, as withBeat and
// several cases use.
constexpr std::uint8_t C4 = 49;

// Order i plays pattern i, each pattern rows by channels; at 125 BPM a tick lasts 2.5 / 125 = 20
// ms, one block, so a row at speed 6 is 120 ms and 16 rows take 1.92 s.
Module baseModule(int orders, int rows = 16, int channels = 2)
{
    Module m;
    m.name = "peer";
    m.channels = channels;
    m.flags = linearFrequencies;
    m.speed = 6;
    m.bpm = 125;
    // Cleared first so the order list holds exactly the orders pushed below.
    m.orders.clear();
    for (int i = 0; i < orders; ++i) {
        m.orders.push_back(std::uint8_t(i));
        m.patterns.emplace_back(rows, channels);
    }
    // Cells refer to these as instruments 1, 2 and 3, in this order; one case appends a fourth.
    m.instruments = {instrument(Envelope::none), instrument(Envelope::sustained), instrument(Envelope::decaying)};
    return m;
}

// Cell's fields run note, instrument, volume, effect, parameter, so vol, last among the arguments,
// goes third.
Cell note(std::uint8_t n, std::uint8_t ins, std::uint8_t effect = 0, std::uint8_t parameter = 0, std::uint8_t vol = 0)
{
    return {n, ins, vol, effect, parameter};
}
// A cell with no note and no instrument, so it only adds an effect and volume column to whatever
// the channel already plays.
Cell effect(std::uint8_t e, std::uint8_t parameter, std::uint8_t vol = 0) { return {0, 0, vol, e, parameter}; }

// One note held on channel 0 for the whole pattern; the effect on every
// row from row 1 (its memory taken from the first).
Module effectOnEveryRow(std::uint8_t e, std::uint8_t parameter, std::uint8_t vol = 0, int instrumentNumber = 1)
{
    // Both patterns are built alike, so the note is struck again at order 1 and the effect runs
    // again from there.
    Module m = baseModule(2);
    for (Pattern& p : m.patterns) {
        p.at(0, 0) = note(C4, std::uint8_t(instrumentNumber));
        for (int row = 1; row < p.rows; ++row)
            p.at(row, 0) = effect(e, row == 1 ? parameter : std::uint8_t(0), vol);
    }
    return m;
}

// One test case: the module to play, with what differs from plain comparison against libopenmpt.
struct PeerCase {
    // Also the test's name, once gtest's name generator has turned every character other than a
    // letter or digit into an underscore.
    const char* name;
    const char* holds;
    // Built anew on each call; gainOverPeer calls the first case's module, and compare calls each
    // case's.
    std::function<Module()> module;
    // Where libopenmpt plays it otherwise than the tracker: why, and the
    // tracker's render to hold the player to in its place.
    const char* peerDiffers = nullptr;
    // Given libopenmpt's render, returns the render to check the player against; compare uses the
    // peer's render itself when this is empty.
    std::function<Render(const Render& peer)> tracker = nullptr;
    // The level of each side is held too, unless the case says why not: the
    // peer's way is not the tracker's, or the player keeps a rule of its own
    // that the show's pinned song is played by (ownLaw).
    bool levelHeld = true;
    const char* ownLaw = nullptr;
};

} // namespace

namespace {

// A module of orders patterns whose cells are set by the calls given.
struct At {
    // pattern indexes m.patterns, not the order list; with baseModule's orders the two are the
    // same.
    int pattern, row, channel;
    Cell cell;
};
Module withCells(int orders, const std::vector<At>& cells, int rows = 16)
{
    // Two channels and, by default, 16 rows, as baseModule gives; a later cell at the same place
    // overwrites an earlier one.
    Module m = baseModule(orders, rows);
    for (const At& at : cells)
        m.patterns[std::size_t(at.pattern)].at(at.row, at.channel) = at.cell;
    return m;
}

// Notes on channel 1 every four rows, so that every row change is heard.
Module withBeat(Module m)
{
    // Rows 0, 4, 8 and 12 get notes 37, 41, 45 and 49 on channel 1, rising with the row so each
    // row jump sounds distinct; a cell a case already set stays as it is.
    for (Pattern& p : m.patterns)
        for (int row = 0; row < p.rows; row += 4)
            if (p.at(row, 1) == Cell{})
                p.at(row, 1) = note(std::uint8_t(C4 - 12 + row), 1);
    return m;
}

// The extended command; its parameter's high digit picks the sub-command, so E60 is written
// effect(E, 0x60).
constexpr std::uint8_t E = 0x0E;

// Built once on first use; the order is the test index, and gainOverPeer takes its gain from the
// first entry, so plain notes must stay first.
const std::vector<PeerCase>& cases()
{
    static const std::vector<PeerCase> all = {
        {"plain notes", "notes of one instrument on two channels, no effect",
         [] {
             // Channel 0 strikes notes 49, 53, 57, 61 at rows 0, 4, 8, 12 and channel 1 an octave
             // lower two rows later; row + 2 reaches only row 14 of 16.
             Module m = baseModule(2);
             for (Pattern& p : m.patterns)
                 for (int row = 0; row < p.rows; row += 4) {
                     p.at(row, 0) = note(std::uint8_t(C4 + row), 1);
                     p.at(row + 2, 1) = note(std::uint8_t(C4 - 12 + row), 1);
                 }
             return m;
         }},
        // ---- Pattern loops ----
        {"loop start starts the next pattern",
         "after a pattern whose loop (E60 at row 4, E61 at row 7) ran, the next pattern begins at row 4",
         [] {
             return withBeat(withCells(3, {{0, 4, 0, effect(E, 0x60)}, {0, 7, 0, effect(E, 0x61)}}));
         }},
        {"loop start alone", "an E60 that no loop end follows",
         [] {
             return withBeat(withCells(2, {{0, 6, 0, effect(E, 0x60)}}));
         }},
        {"loop without a start", "E62 with no E60 before it loops from row 0",
         [] {
             return withBeat(withCells(2, {{0, 5, 0, effect(E, 0x62)}}));
         }},
        {"loops on two channels", "each channel keeps its own loop row and count",
         [] {
             return withBeat(withCells(2, {{0, 2, 0, effect(E, 0x60)},
                                           {0, 5, 0, effect(E, 0x62)},
                                           {0, 8, 1, effect(E, 0x60)},
                                           {0, 10, 1, effect(E, 0x61)}}));
         }},
        {"nested loops", "an inner loop of three passes inside an outer one of two",
         [] {
             return withBeat(withCells(2, {{0, 1, 0, effect(E, 0x60)},
                                           {0, 9, 0, effect(E, 0x61)},
                                           {0, 3, 1, effect(E, 0x60)},
                                           {0, 6, 1, effect(E, 0x62)}}));
         }},
        {"loop played again", "the same loop in a pattern the order list plays twice runs both times",
         [] {
             // Orders 0, 1, 0, 1 play pattern 0 twice, and each pass starts its loop count afresh.
             Module m = withBeat(withCells(2, {{0, 4, 0, effect(E, 0x60)}, {0, 6, 0, effect(E, 0x62)}}));
             m.orders = {0, 1, 0, 1};
             return m;
         }},
        {"loop end on a pattern break row", "E62 on channel 0 and D04 on channel 1 of the same row",
         [] {
             return withBeat(
                 withCells(2, {{0, 2, 0, effect(E, 0x60)}, {0, 5, 0, effect(E, 0x62)}, {0, 5, 1, effect(0x0D, 0x04)}}));
         }},
        {"pattern break before a loop end", "D04 on channel 0, then E62 on channel 1 of the same row",
         [] {
             return withBeat(
                 withCells(2, {{0, 2, 1, effect(E, 0x60)}, {0, 5, 1, effect(E, 0x62)}, {0, 5, 0, effect(0x0D, 0x04)}}));
         },
         "libopenmpt's length of the song ends its third pass at row 12 of order 1, where its own rendering plays "
         "on: the tracker plays the three passes whole (the loop's count runs 2, 1, 0 over them), 6.96 s",
         [](const Render& peer) {
             // Keeps libopenmpt's positions and frames and replaces only the length, so the blocks
             // and levels are still held to the peer.
             Render tracker = peer;
             // At 20 ms blocks 6.96 s is 348 blocks.
             tracker.seconds = 6.96;
             return tracker;
         }},
        {"loop end on a position jump row", "E61 on channel 0 and B02 on channel 1 of the same row",
         [] {
             return withBeat(
                 withCells(3, {{0, 2, 0, effect(E, 0x60)}, {0, 5, 0, effect(E, 0x61)}, {0, 5, 1, effect(0x0B, 0x02)}}));
         }},
        // ---- Note delay ----
        {"note delay without envelope", "ED3 delays notes of an instrument without volume envelope",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1)},
                                  {0, 4, 0, note(C4 + 7, 1, E, 0xD3)},
                                  {0, 8, 0, note(C4 + 3, 1, E, 0xD2, 0x30)},
                                  {1, 0, 0, note(97, 0, E, 0xD3)},
                                  {1, 4, 0, note(C4, 0, E, 0xD4)},
                                  {1, 8, 0, effect(E, 0xD2)}});
         }},
        {"note delay with envelope", "ED3 restarts a falling volume envelope when the note comes",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 3)},
                                  {0, 4, 0, note(C4 + 7, 3, E, 0xD3)},
                                  {0, 8, 0, note(C4 + 3, 0, E, 0xD4)},
                                  {0, 12, 0, note(0, 3, E, 0xD2)},
                                  {1, 0, 0, note(C4, 3, E, 0xD5, 0x20)}});
         }},
        {"note delay at sustain", "ED on notes of an instrument held at its sustain point, and on key-offs",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 2)},
                                  {0, 4, 0, note(C4 + 5, 2, E, 0xD3)},
                                  {0, 8, 0, note(97, 0, E, 0xD2)},
                                  {0, 12, 0, note(C4, 2, E, 0xD1)},
                                  {1, 0, 0, note(97, 2, E, 0xD3)},
                                  {1, 6, 0, note(C4 + 2, 2)},
                                  {1, 8, 0, note(C4 + 4, 0, E, 0xD4)}});
         }},
        {"note without an instrument first", "a channel whose first note names no instrument",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 0)}, {0, 8, 0, note(97, 0)}, {0, 12, 0, note(C4, 1)}});
         }},
        // ---- Note-off and key-off ----
        {"note-off without envelope", "a note-off silences an instrument without volume envelope at once",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1)},
                                  {0, 6, 0, note(97, 0)},
                                  {0, 8, 0, note(C4 + 4, 1)},
                                  {0, 12, 0, note(97, 1)},
                                  {1, 0, 0, note(C4, 1)},
                                  {1, 8, 0, note(97, 0, 0x0C, 0x20)}});
         }},
        {"note-off with envelope", "a note-off releases the sustain point and fades out, heard evenly on both sides",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 2)},
                                  {0, 6, 0, note(97, 0)},
                                  {0, 12, 0, note(C4 + 4, 2)},
                                  {1, 2, 0, note(97, 2)},
                                  {1, 8, 0, note(C4, 2)},
                                  {1, 10, 0, note(97, 0, 0, 0, 0x20)}});
         }},
        {"note-off with a panning envelope", "a note-off releases a panning envelope held at its sustain point",
         [] {
             Module m = withCells(2, {{0, 0, 0, note(C4, 4)},
                                      {0, 8, 0, note(97, 0)},
                                      {1, 0, 1, note(C4, 4)},
                                      {1, 4, 1, note(97, 0)},
                                      {1, 8, 0, note(C4, 4)},
                                      {1, 9, 0, note(97, 0)}});
             // Appended as the fourth instrument, the one the cells above name; its volume
             // envelope is the sustained one.
             Instrument panned = instrument(Envelope::sustained);
             panned.panningPoints = {{0, 32}, {6, 32}, {30, 12}, {60, 52}};
             // Point 1, at tick 6, is where the panning holds until a note-off lets it run on to
             // ticks 30 and 60.
             panned.panningSustain = 1;
             panned.panningFlags = envelopeFlag::on | envelopeFlag::sustain;
             m.instruments.push_back(panned);
             return m;
         }},
        {"key-off effect without envelope", "K00 and K03 on an instrument without volume envelope",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1)},
                                  {0, 4, 0, effect(0x14, 0x00)},
                                  {0, 8, 0, note(C4, 1)},
                                  {0, 10, 0, effect(0x14, 0x03)},
                                  {1, 0, 0, note(C4, 1, 0x14, 0x04)}});
         }},
        {"key-off effect with envelope", "K00 and K03 release an envelope held at its sustain point",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 2)},
                                  {0, 4, 0, effect(0x14, 0x00)},
                                  {0, 8, 0, note(C4, 2)},
                                  {0, 10, 0, effect(0x14, 0x03)},
                                  {1, 0, 0, note(C4, 2, 0x14, 0x02)}});
         }},
        // ---- Effects ----
        {"0 arpeggio", "037 on a held note", [] { return effectOnEveryRow(0x00, 0x37); }},
        {"1 portamento up", "102", [] { return effectOnEveryRow(0x01, 0x02); }},
        {"2 portamento down", "203", [] { return effectOnEveryRow(0x02, 0x03); }},
        {"3 tone portamento", "notes slid to by 308",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1)},
                                  {0, 4, 0, note(C4 + 12, 0, 0x03, 0x08)},
                                  {0, 5, 0, effect(0x03, 0x00)},
                                  {0, 8, 0, note(C4 - 5, 1, 0x03, 0x10)},
                                  {1, 0, 0, note(C4 + 7, 0, 0x03, 0x04)}});
         }},
        {"4 vibrato", "468", [] { return effectOnEveryRow(0x04, 0x68); }},
        {"5 tone portamento and volume slide", "502 after a tone portamento",
         [] {
             // In both patterns the note is struck at row 0 with 502 at row 1 and 500 on every
             // later row.
             Module m = effectOnEveryRow(0x05, 0x02);
             // Pattern 0's row 1 becomes a tone portamento toward an octave up at speed 06, so
             // there the 500s that follow continue that slide; pattern 1 keeps its 502.
             m.patterns[0].at(1, 0) = note(C4 + 12, 0, 0x03, 0x06);
             return m;
         }},
        {"6 vibrato and volume slide", "620 after a vibrato",
         [] {
             // 620 on the rows from row 1, with the first pattern's row 1 replaced by a vibrato
             // for the 6 to continue.
             Module m = effectOnEveryRow(0x06, 0x20);
             m.patterns[0].at(1, 0) = effect(0x04, 0x48);
             return m;
         }},
        {"7 tremolo", "4-speed, 8-deep tremolo", [] { return effectOnEveryRow(0x07, 0x48); }},
        {"8 set panning", "the panning set far left, then right",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1, 0x08, 0x10)},
                                  {0, 8, 0, effect(0x08, 0xE0)},
                                  {1, 0, 1, note(C4 + 7, 1, 0x08, 0x40)}});
         }},
        {"9 sample offset", "notes started 256 and 512 frames in, and past the end",
         [] {
             return withBeat(withCells(2, {{0, 0, 0, note(C4, 1, 0x09, 0x01)},
                                           {0, 4, 0, note(C4, 1, 0x09, 0x00)},
                                           {0, 8, 0, note(C4, 1, 0x09, 0x02)},
                                           {1, 0, 0, note(C4, 1, 0x09, 0x40)}}));
         }},
        {"A volume slide", "A04 down, then A30 up",
         [] {
             // Pattern 0 slides down by A04 and its memory; pattern 1's row 1 turns to A30, so its
             // later A00s slide up.
             Module m = effectOnEveryRow(0x0A, 0x04);
             m.patterns[1].at(1, 0) = effect(0x0A, 0x30);
             return m;
         }},
        {"B position jump", "B02 from order 0, a B past the end of the order list",
         [] {
             // The B02 at order 0 skips order 1; B09 at order 2 names an order beyond the four in
             // the list.
             return withBeat(withCells(4, {{0, 6, 0, effect(0x0B, 0x02)}, {2, 10, 0, effect(0x0B, 0x09)}}));
         }},
        {"C set volume", "C20, C00, C40",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1, 0x0C, 0x20)},
                                  {0, 6, 0, effect(0x0C, 0x00)},
                                  {0, 10, 0, effect(0x0C, 0x40)},
                                  {1, 0, 1, note(C4, 1, 0x0C, 0x10)}});
         }},
        {"D pattern break", "D08, D70 (no such row), a break in the last order",
         [] {
             // D70 names a row past the 16 in the pattern; the break at order 2 is in the last
             // order.
             return withBeat(withCells(3, {{0, 3, 0, effect(0x0D, 0x08)},
                                           {1, 5, 0, effect(0x0D, 0x70)},
                                           {2, 9, 0, effect(0x0D, 0x02)}}));
         }},
        {"D in the last order", "a break in the last order goes to the restart position",
         [] {
             Module m = withBeat(withCells(3, {{2, 5, 0, effect(0x0D, 0x03)}}));
             // The restart position is order 1, where the case has the break in the last order
             // send the song.
             m.restart = 1;
             return m;
         }},
        {"E1 and E2 fine portamento", "E13 and E24 on every row",
         [] {
             Module m = effectOnEveryRow(E, 0x13);
             // Every row of pattern 1 from row 1 carries E24 with its parameter, replacing the E10
             // memory rows.
             for (int row = 1; row < 16; ++row)
                 m.patterns[1].at(row, 0) = effect(E, 0x24);
             return m;
         }},
        {"E4 vibrato waveform", "square vibrato",
         [] {
             Module m = effectOnEveryRow(0x04, 0x6C);
             // E42 at row 1 of pattern 0 takes that row's 46C, so pattern 0's vibrato runs from
             // row 2 on parameter memory; pattern 1 keeps 46C at row 1.
             m.patterns[0].at(1, 0) = effect(E, 0x42);
             return m;
         }},
        {"E5 set finetune", "E58 with a note",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1, E, 0x58)},
                                  {0, 8, 0, note(C4, 1)},
                                  {1, 0, 0, note(C4, 1, E, 0x5F)}});
         }},
        {"E7 tremolo waveform", "square tremolo",
         [] {
             Module m = effectOnEveryRow(0x07, 0x8F);
             m.patterns[0].at(1, 0) = effect(E, 0x72);
             return m;
         }},
        {"E8 set panning", "E82 and E8D",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1, E, 0x82)}, {0, 8, 0, effect(E, 0x8D)}, {1, 0, 1, note(C4, 1)}});
         },
         "E8 is no command of the tracker's own (other trackers pan by it); libopenmpt pans by it in a way "
         "of its own, the player by y x 16, as 8xx by xx (whose levels agree): only the positions are held",
         nullptr, false},
        {"E9 retrigger", "E93 on a note with an envelope", [] { return effectOnEveryRow(E, 0x93, 0, 3); }},
        {"EA and EB fine volume slide", "EB3 then EA2",
         [] {
             Module m = effectOnEveryRow(E, 0xB3);
             // Pattern 1's rows from row 1 each carry EA2, so the level rises in pattern 0 and
             // falls in pattern 1.
             for (int row = 1; row < 16; ++row)
                 m.patterns[1].at(row, 0) = effect(E, 0xA2);
             return m;
         }},
        {"EC note cut", "EC2 and EC0",
         [] {
             return withBeat(withCells(2, {{0, 0, 0, note(C4, 1, E, 0xC2)}, {0, 8, 0, note(C4, 1, E, 0xC0)}}));
         }},
        {"EE pattern delay", "EE2 and EE1",
         [] {
             return withBeat(withCells(2, {{0, 3, 0, effect(E, 0xE2)}, {1, 5, 0, effect(E, 0xE1)}}));
         }},
        {"F speed and tempo", "F03, F90, F00",
         [] {
             return withBeat(withCells(3, {{0, 4, 0, effect(0x0F, 0x03)},
                                           {1, 0, 0, effect(0x0F, 0x90)},
                                           {2, 2, 0, effect(0x0F, 0x04)}}));
         }},
        {"G global volume", "G20 then G40",
         [] {
             return withBeat(withCells(2, {{0, 4, 0, effect(0x10, 0x20)}, {1, 4, 0, effect(0x10, 0x40)}}));
         }},
        {"H global volume slide", "H02 down, then H10 up",
         [] {
             Module m = withBeat(effectOnEveryRow(0x11, 0x02));
             m.patterns[1].at(1, 0) = effect(0x11, 0x10);
             return m;
         }},
        {"L envelope position", "L20 into a falling envelope",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 3)},
                                  {0, 4, 0, effect(0x15, 0x20)},
                                  {1, 0, 0, note(C4, 3, 0x15, 0x08)}});
         }},
        {"P panning slide", "P0F left, then PF0 right",
         [] {
             // P08 on pattern 0 from row 1; pattern 1's row 1 becomes P80 and its later rows P00.
             Module m = effectOnEveryRow(0x19, 0x08);
             m.patterns[1].at(1, 0) = effect(0x19, 0x80);
             return m;
         }},
        {"R multi-retrig", "R83 and R53",
         [] {
             Module m = effectOnEveryRow(0x1B, 0x83);
             m.patterns[1].at(1, 0) = effect(0x1B, 0x53);
             return m;
         },
         nullptr, nullptr, false,
         "the show's pinned song retriggers on the ticks whose number the interval divides, row by row; the "
         "tracker counts the interval on from row to row and over a first tick without a note, so that R53 "
         "falls twice as fast: only the positions are held"},
        {"T tremor", "T21", [] { return effectOnEveryRow(0x1D, 0x21); }},
        {"X extra fine portamento", "X13 then X24",
         [] {
             Module m = effectOnEveryRow(0x21, 0x13);
             for (int row = 1; row < 16; ++row)
                 m.patterns[1].at(row, 0) = effect(0x21, 0x24);
             return m;
         }},
        // ---- Volume column ----
        {"volume column set volume", "0x20, 0x50, 0x10",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1, 0, 0, 0x20)},
                                  {0, 6, 0, effect(0, 0, 0x50)},
                                  {1, 0, 0, note(C4, 1, 0, 0, 0x10)}});
         }},
        {"volume column slides", "slide down 0x63, up 0x72, fine down 0x84, fine up 0x93",
         [] {
             Module m = effectOnEveryRow(0, 0, 0x63);
             for (int row = 1; row < 16; ++row)
                 m.patterns[1].at(row, 0) = effect(0, 0, row < 6 ? 0x72 : row < 10 ? 0x84 : 0x93);
             return m;
         }},
        {"volume column vibrato", "speed 0xA6, depth 0xB8",
         [] {
             // 0xB8 on every row from row 1, and on pattern 0 row 1 is replaced by 0xA6, so that
             // pattern's vibrato starts from a set speed.
             Module m = effectOnEveryRow(0, 0, 0xB8);
             m.patterns[0].at(1, 0) = effect(0, 0, 0xA6);
             return m;
         }},
        {"volume column panning", "set 0xC2, slide left 0xD4, right 0xE6",
         [] {
             Module m = effectOnEveryRow(0, 0, 0xE6);
             m.patterns[0].at(1, 0) = effect(0, 0, 0xC2);
             // On pattern 0, row 1 sets the panning, rows 2 to 7 slide it left and rows 8 to 15
             // keep 0xE6; pattern 1 slides right from row 1.
             for (int row = 2; row < 8; ++row)
                 m.patterns[0].at(row, 0) = effect(0, 0, 0xD4);
             return m;
         }},
        {"volume column tone portamento", "0xF4 toward a new note",
         [] {
             return withCells(2, {{0, 0, 0, note(C4, 1)},
                                  {0, 4, 0, note(C4 + 12, 0, 0, 0, 0xF4)},
                                  {0, 5, 0, effect(0, 0, 0xF0)},
                                  {1, 0, 0, note(C4 - 7, 0, 0, 0, 0xF8)}});
         }},
    };
    return all;
}

// The two players mix at levels of their own: how much louder ours is, from
// the plain notes of the first case, taken off every comparison.
double gainOverPeer()
{
    // Plain notes last 3.84 s, so both renders hold 3 whole seconds; the loop takes s + 1 < 3,
    // that is seconds 0 and 1 on both sides, and averages 4 differences.
    const std::vector<std::uint8_t> bytes = writeModule(cases()[0].module());
    const Render peer = renderPeer(bytes);
    const Render ours = renderOurs(bytes);
    double sum = 0;
    int count = 0;
    for (std::size_t s = 0; s + 1 < std::min(ours.frames.size(), peer.frames.size()) / 2 / rate; ++s)
        for (int side = 0; side < 2; ++side, ++count)
            sum += level(ours.frames, s * rate, rate, side) - level(peer.frames, s * rate, rate, side);
    // With no whole second to measure, the two are taken as equal in level.
    return count ? sum / count : 0;
}

void compare(const PeerCase& c)
{
    // Static, so the gain is measured once, on the first case compared, and added to the expected
    // level in every case.
    static const double gain = gainOverPeer();
    const std::vector<std::uint8_t> bytes = writeModule(c.module());
    const Render peer = renderPeer(bytes);
    const Render ours = renderOurs(bytes);
    // The tracker's render when the case gives one, so both positions and levels are then held to
    // it.
    const Render expected = c.tracker ? c.tracker(peer) : peer;
    // Any value turns detail on, even an empty one or 0, since only the variable's presence is
    // tested.
    const bool detail = std::getenv("DUNES_PEER_DETAIL") != nullptr;
    // Within a block: the peer keeps the fraction of a frame that a tick
    // lasts at some tempos, where the player truncates it.
    EXPECT_NEAR(ours.seconds, expected.seconds, 0.02) << "the song's length";
    // Every differing block is counted, but only the first three are reported as failures;
    // DUNES_PEER_DETAIL prints all of them.
    int positionFaults = 0;
    // Blocks are compared only as far as the shorter render; a render that runs on is caught by
    // the length check above, not here.
    for (std::size_t b = 0; b < std::min(ours.positions.size(), expected.positions.size()); ++b) {
        const Position& o = ours.positions[b];
        const Position& e = expected.positions[b];
        if (detail)
            std::printf("%s block %zu: ours %d/%d peer %d/%d%s\n", c.name, b, o.order, o.row, e.order, e.row,
                        o == e ? "" : "  <--");
        // The count rises only on a mismatch, since && skips the increment when the positions
        // agree.
        if (!(o == e) && ++positionFaults <= 3)
            ADD_FAILURE() << "block " << b << ": order " << o.order << " row " << o.row << ", the tracker " << e.order
                          << " row " << e.row;
    }
    // Only whole seconds of the shorter render are measured, so the last part of a second is never
    // compared.
    const std::size_t seconds =
        std::min(ours.frames.size(), expected.frames.size()) / 2 / std::size_t(rate); // whole seconds
    for (std::size_t s = 0; s < seconds; ++s) {
        for (int side = 0; side < 2; ++side) {
            const double o = std::max(silence, level(ours.frames, s * rate, rate, side));
            // The gain goes on before the floor, so a peer second at -52 dB with 3 dB gain reads
            // -49 and is compared as heard.
            const double e = std::max(silence, level(expected.frames, s * rate, rate, side) + gain);
            const char* sideName = side == 0 ? "left" : "right";
            if (detail)
                std::printf("%s second %zu %s: ours %.2f peer %.2f dB\n", c.name, s, sideName, o, e);
            if (c.levelHeld) {
                // The looser tolerance applies when even the louder side is quiet: -32 against -31
                // dB passes at 1.0 dB, -20 against -20.6 fails at 0.5 dB.
                EXPECT_NEAR(o, e, std::max(o, e) <= quietLevel ? quietTolerance : levelTolerance)
                    << "second " << s << ", " << sideName;
            }
        }
    }
}

} // namespace

// The parameter indexes cases(), one test per entry.
class PeerDifferential : public testing::TestWithParam<std::size_t> {};

TEST_P(PeerDifferential, PlaysAsTheTrackerDoes)
{
    const PeerCase& c = cases()[GetParam()];
    // Every failure in compare carries the case's name and what it holds.
    SCOPED_TRACE(std::string(c.name) + ": " + c.holds);
    // The reason is written as a property of the test, so it shows in gtest's report beside the
    // result.
    if (c.peerDiffers)
        RecordProperty("peer_differs", c.peerDiffers);
    if (c.ownLaw)
        RecordProperty("own_law", c.ownLaw);
    compare(c);
}

// Names are built from each case's name, every character other than a letter or digit becoming an
// underscore, so "0 arpeggio" becomes 0_arpeggio; the case names must stay distinct after that
// mapping.
INSTANTIATE_TEST_SUITE_P(Cases, PeerDifferential, testing::Range<std::size_t>(0, cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = cases()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
