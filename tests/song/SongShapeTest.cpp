// The song's shape as a listener hears it, order by order: the breakdown
// drops away, the title is the loudest and brightest part, nothing stays at
// one level for a minute, the body of the song has a real top end, and the
// sound never falls to digital silence except where the score rests.

#include "SongMeasure.h"
#include "SongRender.h"
#include "data/SongBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using songtest::frameOfRow;

struct OrderFigures {
    double lufs = 0;
    double centroidHz = 0;
    double above5kPercent = 0;
    double sideOverMidDb = 0;
};

class SongShape : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        render = new songtest::Render(songtest::renderOnce(data::embeddedSongBlob));
        power = new std::vector<double>(songtest::kWeightedPower(*render));
        for (int order = 0; order < 17; ++order) {
            const std::int64_t from = frameOfRow(order, 0);
            const std::int64_t to = order < 16 ? frameOfRow(order + 1, 0) : frameOfRow(16, 48);
            const songtest::Spectrum spectrum = songtest::spectrumOf(*render, from, to);
            figures[std::size_t(order)] = {songtest::loudness(*power, from, to), spectrum.centroidHz,
                                           100 * spectrum.shareAbove5k, songtest::sideOverMidDb(*render, from, to)};
        }
        std::printf("[   INFO   ] order   LUFS  centroid  >5kHz  side/mid\n");
        for (int order = 0; order < 17; ++order) {
            const OrderFigures& f = figures[std::size_t(order)];
            std::printf("[   INFO   ] %5d %6.1f %7.0f Hz %5.1f %% %6.1f dB\n", order, f.lufs, f.centroidHz,
                        f.above5kPercent, f.sideOverMidDb);
        }
    }
    static void TearDownTestSuite()
    {
        delete power;
        delete render;
    }
    static songtest::Render* render;
    static std::vector<double>* power;
    static std::array<OrderFigures, 17> figures;
};
songtest::Render* SongShape::render = nullptr;
std::vector<double>* SongShape::power = nullptr;
std::array<OrderFigures, 17> SongShape::figures{};

// The breakdown (orders 8 and 9) falls at least 5 LU below the theme before
// it; the title (10 and 11) stands 1.5 LU above the groove and theme (4 to
// 7) and is the brightest of the body; no four orders running in 2 to 13 sit
// within 1 LU of each other.
TEST_F(SongShape, LoudnessHasAShape)
{
    const auto lufs = [](int order) { return figures[std::size_t(order)].lufs; };
    const auto meanOver = [&](int first, int last) {
        double sum = 0;
        for (int o = first; o <= last; ++o)
            sum += std::pow(10.0, lufs(o) / 10);
        return 10 * std::log10(sum / (last - first + 1));
    };
    EXPECT_LE(meanOver(8, 9), meanOver(6, 7) - 5.0) << "the breakdown against the theme";
    EXPECT_GE(meanOver(10, 11), meanOver(4, 7) + 1.5) << "the title against the groove and the theme";
    for (int order = 2; order <= 13; ++order) {
        if (order == 10 || order == 11)
            continue;
        for (int title : {10, 11}) {
            EXPECT_GT(figures[std::size_t(title)].centroidHz, figures[std::size_t(order)].centroidHz)
                << "order " << title << " is not brighter than order " << order;
        }
    }
    for (int first = 2; first + 3 <= 13; ++first) {
        double low = 1e9, high = -1e9;
        for (int o = first; o <= first + 3; ++o) {
            low = std::min(low, lufs(o));
            high = std::max(high, lufs(o));
        }
        EXPECT_GT(high - low, 1.0) << "orders " << first << " to " << first + 3 << " sit within 1 LU";
    }
}

TEST_F(SongShape, TheBodyHasATopEnd)
{
    const songtest::Spectrum body = songtest::spectrumOf(*render, frameOfRow(2, 0), frameOfRow(14, 0));
    EXPECT_GE(body.shareAbove5k, 0.04);
    EXPECT_GE(body.centroidHz, 1000.0);
    std::printf("[   INFO   ] orders 2 to 13: centroid %.0f Hz, %.1f %% above 5 kHz\n", body.centroidHz,
                100 * body.shareAbove5k);
}

TEST_F(SongShape, IntegratedLoudnessIsBetweenMinusFourteenAndMinusElevenLufs)
{
    // The show ends on order 16, row 48: what follows is the silence after it.
    const std::vector<double> show(power->begin(), power->begin() + frameOfRow(16, 48));
    const double integrated = songtest::integratedLoudness(show);
    EXPECT_GE(integrated, -14.0);
    EXPECT_LE(integrated, -11.0);
    std::printf("[   INFO   ] integrated %.2f LUFS\n", integrated);
}

// Digital silence: both channels below -60 dBFS for more than 5 ms. From
// half a second in (the intro swells out of nothing) to the last chord the
// song never goes dead, except where the score rests on purpose.
TEST_F(SongShape, NeverFallsSilentButWhereTheScoreRests)
{
    struct Rest {
        const char* name;
        std::int64_t from, to; // the stretch the silence must lie inside
    };
    // None: the breath before the drop (order 1, bar 4) is held by the pads.
    const std::vector<Rest> rests = {};
    constexpr int threshold = 33; // -60 dBFS
    constexpr std::int64_t longest = songtest::outputRate / 200;
    const std::int64_t begin = songtest::outputRate / 2, end = frameOfRow(16, 0);
    std::int64_t runStart = -1;
    int stretches = 0;
    for (std::int64_t f = begin; f <= end; ++f) {
        const bool quiet = f < end && std::abs(render->left(f)) < threshold && std::abs(render->right(f)) < threshold;
        if (quiet && runStart < 0)
            runStart = f;
        if (!quiet && runStart >= 0) {
            if (f - runStart > longest) {
                const bool named = std::any_of(rests.begin(), rests.end(),
                                               [&](const Rest& r) { return runStart >= r.from && f <= r.to; });
                const std::int64_t row = runStart / songtest::framesPerRow;
                EXPECT_TRUE(named) << "silent for " << (f - runStart) * 1000 / songtest::outputRate << " ms from order "
                                   << row / 64 << ", row " << row % 64;
                ++stretches;
            }
            runStart = -1;
        }
    }
    std::printf("[   INFO   ] %d silent stretches\n", stretches);
}

} // namespace
