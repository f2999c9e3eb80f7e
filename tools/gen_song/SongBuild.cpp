#include "SongBuild.h"

#include "Composition.h"
#include "Instruments.h"

#include "data/SongCues.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace gensong {
namespace {

// A struck instrument already starts at its sample's volume and panning, so a
// volume column or an effect 8 that repeats them changes nothing but the size.
void dropRedundantSettings(Module& module)
{
    for (Pattern& pattern : module.patterns) {
        for (Cell& cell : pattern.cells) {
            if (cell.note == 0 || cell.note == keyOffNote || cell.instrument == 0 ||
                cell.instrument > module.instruments.size())
                continue;
            const xm::Sample& sample = module.instruments[cell.instrument - 1u].samples[0];
            if (cell.volume == 0x10 + sample.volume)
                cell.volume = 0;
            if (cell.effect == 0x08 && cell.parameter == sample.panning) {
                cell.effect = 0;
                cell.parameter = 0;
            }
        }
    }
}

// The player cuts a channel's old note at once when a new one starts there
// (only the new one is ramped in), so a held note still sounding would click.
// Before every note of a held instrument (one whose envelope sustains), the
// row before on that channel cuts what sounds there on its last tick: the
// player ramps it out in under 3 ms, and the one tick (18 ms) of rest reads
// as articulation, not as a gap. Patterns follow one another through the
// order list, so a note on row 0 is prepared on row 63 of every pattern that
// comes before it.
constexpr std::uint8_t effectExtended = 0x0E;
constexpr std::uint8_t noteCutOnLastTick = 0xC0 | (songSpeed - 1);

bool endHeldNotesBeforeNewOnes(Module& module, std::string& error)
{
    for (std::size_t order = 0; order < module.orders.size(); ++order) {
        Pattern& pattern = module.patterns[module.orders[order]];
        for (int row = order == 0 ? 1 : 0; row < pattern.rows; ++row) {
            for (int channel = 0; channel < channelCount; ++channel) {
                const Cell& cell = pattern.at(row, channel);
                if (cell.note == 0 || cell.note == keyOffNote || cell.instrument == 0)
                    continue;
                const Instrument& ins = module.instruments[cell.instrument - 1u];
                if (!(ins.volumeFlags & xm::envelopeFlag::sustain))
                    continue;
                Pattern& before = row > 0 ? pattern : module.patterns[module.orders[order - 1]];
                Cell& previous = before.at(row > 0 ? row - 1 : before.rows - 1, channel);
                if (previous.effect == effectExtended && (previous.parameter & 0xF0) == 0xC0 &&
                    (previous.parameter & 0x0F) >= 1 && (previous.parameter & 0x0F) < songSpeed)
                    continue; // already cut (a cut on tick 0 or past the row's last tick never happens)
                if (previous.effect != 0 || previous.parameter != 0) {
                    error = "order " + std::to_string(order) + ", row " + std::to_string(row) + ", channel " +
                            std::to_string(channel) + ": the row before holds an effect, no room to end the note";
                    return false;
                }
                previous.effect = effectExtended;
                previous.parameter = noteCutOnLastTick;
            }
        }
    }
    return true;
}

// The pictures react to the cue rows: each needs a kick or a snare struck
// there, or the picture jumps to nothing the ear can hear.
bool strikeADrumOnEveryCue(const Module& module, std::string& error)
{
    for (const data::CueOrder& cue : data::cueOrders) {
        const Pattern& pattern = module.patterns[module.orders[std::size_t(cue.order)]];
        for (int row : cue.rows) {
            const auto struck = [&](int channel) {
                const Cell& cell = pattern.at(row, channel);
                return cell.note >= 1 && cell.note < keyOffNote;
            };
            if (!struck(kickChannel) && !struck(snareChannel)) {
                error = "order " + std::to_string(cue.order) + ", row " + std::to_string(row) +
                        ": a cue row without a kick or a snare";
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool buildSong(Module& module, std::string& error)
{
    module = Module{};
    module.name = "Over the dunes";
    module.orders = songOrders();
    module.trackerName = "dunes gen_song";
    module.channels = channelCount;
    module.restart = 0;
    module.speed = songSpeed;
    module.bpm = songBpm;
    module.flags = xm::linearFrequencies;
    module.instruments = synthesiseInstruments();
    if (!composePatterns(module.patterns, error) || !strikeADrumOnEveryCue(module, error) ||
        !endHeldNotesBeforeNewOnes(module, error))
        return false;
    dropRedundantSettings(module);
    return true;
}

std::string songBlobHeader(const Module& module, const std::vector<std::uint8_t>& blob)
{
    // The description and the tempo facts are the module's own values, so
    // that a change to the song changes them too.
    int fewestRows = 256;
    int mostRows = 0;
    for (const xm::Pattern& pattern : module.patterns) {
        fewestRows = std::min(fewestRows, pattern.rows);
        mostRows = std::max(mostRows, pattern.rows);
    }
    const std::string rows = fewestRows == mostRows ? std::to_string(mostRows)
                                                    : std::to_string(fewestRows) + " to " + std::to_string(mostRows);
    const std::string frequencies = (module.flags & xm::linearFrequencies) != 0 ? "linear" : "Amiga";
    // Every order as long as every other, or 0: the show's timeline then
    // cannot count its seconds in whole orders.
    const int rowsPerOrder = fewestRows == mostRows ? mostRows : 0;
    return "#pragma once\n"
           "// The embedded song \"" +
           module.name +
           "\": generated by tools/gen_song (`gen_song data`) from\n"
           "// our own score and synthesised instruments; do not edit.\n"
           "// A 32-bit little-endian byte count, then that many bytes of an XM 1.04 module: " +
           std::to_string(module.orders.size()) + " orders,\n// " + std::to_string(module.channels) + " channels, " +
           std::to_string(module.patterns.size()) + " patterns of " + rows + " rows, " +
           std::to_string(module.instruments.size()) + " instruments, " + frequencies + " frequencies, speed " +
           std::to_string(module.speed) + ", " + std::to_string(module.bpm) +
           " BPM.\n"
           "\n"
           "#include <cstddef>\n"
           "\n"
           "namespace data {\n"
           "\n"
           "extern const unsigned char embeddedSongBlob[];\n"
           "inline constexpr std::size_t embeddedSongBlobSize = " +
           std::to_string(blob.size()) +
           "; // bytes, count included\n"
           "\n"
           "// Its tempo, which nothing in the score changes, and the rows of every\n"
           "// pattern (0 if they differ): the timeline and the tests count by them.\n"
           "inline constexpr int songSpeed = " +
           std::to_string(module.speed) +
           "; // ticks a row\n"
           "inline constexpr int songBpm = " +
           std::to_string(module.bpm) +
           ";\n"
           "inline constexpr int songRowsPerOrder = " +
           std::to_string(rowsPerOrder) +
           ";\n"
           "// Its orders; after the last one the song starts over.\n"
           "inline constexpr int songOrderCount = " +
           std::to_string(module.orders.size()) +
           ";\n"
           "\n"
           "} // namespace data\n";
}

std::string songBlobSource(const std::vector<std::uint8_t>& blob)
{
    std::string text = "// Generated by tools/gen_song; do not edit (see SongBlob.h).\n"
                       "#include \"data/SongBlob.h\"\n"
                       "\n"
                       "namespace data {\n"
                       "\n"
                       "const unsigned char embeddedSongBlob[embeddedSongBlobSize] = {\n";
    char number[8];
    for (std::size_t i = 0; i < blob.size(); ++i) {
        if (i % 20 == 0)
            text += "   ";
        std::snprintf(number, sizeof number, " %u,", unsigned(blob[i]));
        text += number;
        if (i % 20 == 19 || i + 1 == blob.size())
            text += '\n';
    }
    text += "};\n"
            "\n"
            "} // namespace data\n";
    return text;
}

} // namespace gensong
