// The song's held voices, each played alone: a new note never clicks.
//
// The player cuts a channel's old note at once when a new note starts there
// and ramps only the new one in, so a note struck while the old one still
// sounds steps from the old note's momentary value to nothing within one
// frame. Measured: the step between the last frame before the row and the
// first frame of it, against the largest step the voice itself makes over
// the 25 ms before (its waveform's own steepness) and a floor of 64 (about
// -54 dBFS). A note ended by a cut or a volume slide in time passes; one that
// is still sounding at full level does not (unless it happens to cross zero
// there).

#include "Composition.h"
#include "SongBuild.h"
#include "SongRender.h"
#include "tools/xm/XmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using songtest::frameOfRow;

// The module with every channel but one emptied.
xm::Module alone(const xm::Module& module, int channel)
{
    xm::Module solo = module;
    for (xm::Pattern& p : solo.patterns)
        for (int row = 0; row < p.rows; ++row)
            for (int c = 0; c < p.channels; ++c)
                if (c != channel)
                    p.at(row, c) = xm::Cell{};
    return solo;
}

bool held(const xm::Module& module, int instrument)
{
    return instrument >= 1 && instrument <= int(module.instruments.size()) &&
           (module.instruments[std::size_t(instrument - 1)].volumeFlags & xm::envelopeFlag::sustain) != 0;
}

int largestStep(const songtest::Render& render, std::int64_t from, std::int64_t to)
{
    int step = 0;
    for (std::int64_t f = std::max<std::int64_t>(from, 1); f < to; ++f)
        step = std::max({step, std::abs(render.left(f) - render.left(f - 1)),
                         std::abs(render.right(f) - render.right(f - 1))});
    return step;
}

TEST(SongVoices, HeldVoicesChangeNoteWithoutAClick)
{
    xm::Module module;
    std::string error;
    ASSERT_TRUE(gensong::buildSong(module, error)) << error;
    constexpr std::int64_t window = songtest::outputRate / 40;
    constexpr int floor = 64;
    int notesChecked = 0;
    for (int channel = 0; channel < module.channels; ++channel) {
        const std::vector<std::uint8_t> blob = xm::toBlob(xm::writeModule(alone(module, channel)));
        const songtest::Render render = songtest::renderOnce(blob.data());
        int instrument = 0;
        for (int order = 0; order < int(module.orders.size()); ++order) {
            const xm::Pattern& pattern = module.patterns[module.orders[std::size_t(order)]];
            for (int row = 0; row < pattern.rows; ++row) {
                const xm::Cell& cell = pattern.at(row, channel);
                if (cell.instrument != 0)
                    instrument = cell.instrument;
                if (cell.note == 0 || cell.note == xm::keyOffNote || !held(module, instrument))
                    continue;
                const std::int64_t at = frameOfRow(order, row);
                if (at >= render.frameCount())
                    continue;
                const int jump = largestStep(render, at, at + 1);
                const int own = largestStep(render, at - window, at);
                EXPECT_LE(jump, std::max(own, floor))
                    << "channel " << channel << ", order " << order << ", row " << row << ": a step of " << jump
                    << " where the voice itself steps at most " << own;
                ++notesChecked;
            }
        }
    }
    EXPECT_GT(notesChecked, 100);
    std::printf("[   INFO   ] %d held notes struck\n", notesChecked);
}

} // namespace
