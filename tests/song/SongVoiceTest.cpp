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
#include "Instruments.h"
#include "SongBuild.h"
#include "SongMeasure.h"
#include "SongRender.h"
#include "tools/xm/XmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        step = std::max(
            {step, std::abs(render.left(f) - render.left(f - 1)), std::abs(render.right(f) - render.right(f - 1))});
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

// The pads hold through every chord change: from the build to the calm
// (orders 1 to 15) the 10 ms before each bar line, where a chord would be
// cut to make room for the next, still sound (above -45 dBFS), and so do
// the 10 ms after it.
TEST(SongVoices, PadsHoldThroughEveryBarLine)
{
    xm::Module module;
    std::string error;
    ASSERT_TRUE(gensong::buildSong(module, error)) << error;
    const std::vector<int> pads = {gensong::padChannel, gensong::padAlternateChannel, gensong::padRightChannel,
                                   gensong::padAlternateRightChannel};
    for (xm::Pattern& p : module.patterns)
        for (int row = 0; row < p.rows; ++row)
            for (int c = 0; c < p.channels; ++c)
                if (std::find(pads.begin(), pads.end(), c) == pads.end())
                    p.at(row, c) = xm::Cell{};
    const std::vector<std::uint8_t> blob = xm::toBlob(xm::writeModule(module));
    const songtest::Render render = songtest::renderOnce(blob.data());
    constexpr std::int64_t window = songtest::outputRate / 100;
    const auto levelDb = [&](std::int64_t from) {
        double sum = 0;
        for (std::int64_t f = from; f < from + window; ++f)
            sum += double(render.left(f)) * render.left(f) + double(render.right(f)) * render.right(f);
        return 10 * std::log10(sum / double(2 * window) / (32768.0 * 32768.0) + 1e-12);
    };
    double lowest = 0;
    for (int order = 1; order <= 15; ++order) {
        for (int bar = order == 1 ? 1 : 0; bar < 4; ++bar) {
            const std::int64_t at = frameOfRow(order, bar * 16);
            const double before = levelDb(at - window), after = levelDb(at);
            EXPECT_GT(before, -45.0) << "order " << order << ", bar " << bar + 1 << ": the pads stop before it";
            EXPECT_GT(after, -45.0) << "order " << order << ", bar " << bar + 1 << ": the pads start from nothing";
            lowest = std::min({lowest, before, after});
        }
    }
    std::printf("[   INFO   ] pads at bar lines: at least %.1f dBFS\n", lowest);
}

// The cymbal's ring, struck alone as the score strikes it (the crash of
// order 10, the first open hat), must not repeat itself: a short loop in a
// noise tail is heard as a flutter at the loop's rate. Measured from 30 ms
// after the strike (past the attack) for 1.2 s, at lags from 10 to 200 ms.
TEST(SongVoices, CrashAndOpenHatRingWithoutAFlutter)
{
    xm::Module module;
    std::string error;
    ASSERT_TRUE(gensong::buildSong(module, error)) << error;
    const auto firstCymbal = [&](int channel) {
        for (std::uint8_t pattern : module.orders)
            for (int row = 0; row < module.patterns[pattern].rows; ++row) {
                const xm::Cell& c = module.patterns[pattern].at(row, channel);
                if (c.instrument == gensong::cymbalInstrument && c.note != 0 && c.note != xm::keyOffNote)
                    return c;
            }
        return xm::Cell{};
    };
    struct Strike {
        const char* name;
        xm::Cell cell;
    };
    for (const Strike& strike :
         {Strike{"crash", firstCymbal(gensong::crashChannel)}, Strike{"open hat", firstCymbal(gensong::hatChannel)}}) {
        SCOPED_TRACE(strike.name);
        ASSERT_NE(strike.cell.instrument, 0);
        xm::Module alone = module;
        for (xm::Pattern& p : alone.patterns)
            p = gensong::blankPattern();
        alone.patterns[alone.orders[0]].at(0, 0) = strike.cell;
        const std::vector<std::uint8_t> blob = xm::toBlob(xm::writeModule(alone));
        const songtest::Render render = songtest::renderOnce(blob.data());
        const std::int64_t from = songtest::outputRate * 3 / 100, to = from + songtest::outputRate * 12 / 10;
        ASSERT_LT(to, render.frameCount());
        std::vector<double> ring;
        for (std::int64_t f = from; f < to; ++f)
            ring.push_back(double(render.left(f)) + render.right(f));
        const songtest::Correlation worst =
            songtest::largestAutocorrelation(ring, songtest::outputRate / 100, songtest::outputRate / 5);
        EXPECT_LT(worst.value, 0.5) << "at " << worst.lag * 1000.0 / songtest::outputRate << " ms";
        std::printf("[   INFO   ] %s: largest autocorrelation %.2f at %.1f ms\n", strike.name, worst.value,
                    worst.lag * 1000.0 / songtest::outputRate);
    }
}

} // namespace
