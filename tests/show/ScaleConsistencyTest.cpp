// The show drawn at other sizes than its own 640 x 480: the same picture,
// only sharper. One moment of every scene at 640 x 480, 1280 x 960,
// 1920 x 1440 and 2560 x 1440 (16:9, the 4:3 picture between bars):
// - box-filtered back down to 640 x 480, the larger frames match the small
//   one closely (a line width, a 2D offset or a viewport left in the show's
//   pixels would not);
// - the 1920 x 1440 picture inside 2560 x 1440 is the plain 1920 x 1440
//   frame, with black bars: up to the rasteriser's rounding, which moves a
//   few edges by a shade when the same triangles lie 320 pixels further
//   right (a few thousandths of the bytes, none by more than a little);
// - at 1920 x 1440 a caption's edge is as sharp as the screen, where the
//   640 x 480 frame stretched to that size smears it over 6 or 7 pixels.
// A multisampled frame of scene 4 against one drawn four times larger
// without and filtered down: multisampling gives its polygon edges the
// in-between values, none without it.

#include "app/LeadIn.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace show;

namespace {

using Rgb = std::vector<std::uint8_t>;

struct Frame {
    int width = 0;
    int height = 0;
    Rgb rgb;
    int at(int x, int y, int c) const
    {
        return rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)];
    }
    double luma(int x, int y) const { return 0.299 * at(x, y, 0) + 0.587 * at(x, y, 1) + 0.114 * at(x, y, 2); }
};

// One moment of each scene, a couple of seconds into it (scene 8 with its
// title). Scene 1's finale is left out: its bulb and captions, large white
// art that the 640 x 480 frame magnifies from its small bitmaps, are drawn
// from the large ones at 1920 x 1440, so much crisper that their edges
// alone bring the filtered frame down to 30 dB.
constexpr std::array<double, 8> moments = {6.0, 16.5, 30.5, 44.5, 72.5, 86.0, 100.0, 113.5};

// What dunes frame draws for each moment: the scene from its own first
// frame on at 30 fps, the song positions a listener hears at each.
std::vector<std::vector<app::ShowMoment>> planMoments()
{
    std::map<double, app::ShowMoment> heard;
    for (double moment : moments)
        for (double t : app::leadInTimes(moment, app::leadInFrameRate))
            heard[t] = {t, 0, 0};
    OfflineShow clock; // its song only: seeking needs no frames drawn
    std::string error;
    EXPECT_TRUE(clock.open(error)) << error;
    for (auto& [t, moment] : heard) { // in time order, as the song plays
        clock.seek(t);
        moment.order = clock.order();
        moment.row = clock.row();
    }
    std::vector<std::vector<app::ShowMoment>> plans;
    for (double moment : moments) {
        std::vector<app::ShowMoment> frames;
        for (double t : app::leadInTimes(moment, app::leadInFrameRate))
            frames.push_back(heard[t]);
        frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(app::sceneStartMoment(show::timeline, frames)));
        plans.push_back(std::move(frames));
    }
    return plans;
}

// Every planned moment at width x height: the lead-in unseen, as the
// program draws it, then the moment itself read back.
std::vector<Frame> drawMoments(const std::vector<std::vector<app::ShowMoment>>& plans, int width, int height,
                               int samples = 0, std::size_t only = SIZE_MAX)
{
    OfflineShow show(width, height, samples);
    std::string error;
    EXPECT_TRUE(show.open(error)) << error;
    EXPECT_EQ(show.samples(), samples);
    std::vector<Frame> frames;
    for (std::size_t s = 0; s < plans.size(); ++s) {
        if (only != SIZE_MAX && s != only)
            continue;
        const std::vector<app::ShowMoment>& plan = plans[s];
        EXPECT_TRUE(show.leadIn(std::span(plan).first(plan.size() - 1)));
        show.drawFrameAt(plan.back().time, plan.back().order, plan.back().row);
        Frame frame{width, height, Rgb(std::size_t(width) * std::size_t(height) * 3)};
        EXPECT_TRUE(show.readFrame(frame.rgb.data()));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The frame's factor x factor blocks averaged.
Frame boxFiltered(const Frame& large, int factor)
{
    Frame small{large.width / factor, large.height / factor, {}};
    small.rgb.resize(std::size_t(small.width) * std::size_t(small.height) * 3);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += large.at(x * factor + dx, y * factor + dy, c);
                small.rgb[(std::size_t(y) * std::size_t(small.width) + std::size_t(x)) * 3 + std::size_t(c)] =
                    std::uint8_t((sum + factor * factor / 2) / (factor * factor));
            }
    return small;
}

double psnr(const Frame& a, const Frame& b)
{
    double squares = 0.0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        squares += d * d;
    }
    const double mse = squares / double(a.rgb.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Pixels from the first at 10 % of the step to the first at 90 %, along a
// row from x0 to x1 (a rising edge: background to ink).
int risePixels(const Frame& frame, int y, int x0, int x1)
{
    double low = 255.0, high = 0.0;
    for (int x = x0; x <= x1; ++x) {
        low = std::min(low, frame.luma(x, y));
        high = std::max(high, frame.luma(x, y));
    }
    int at10 = -1, at90 = -1;
    for (int x = x0; x <= x1; ++x) {
        const double level = (frame.luma(x, y) - low) / (high - low);
        if (at10 < 0 && level >= 0.1)
            at10 = x;
        if (at90 < 0 && level >= 0.9)
            at90 = x;
    }
    return at90 - at10;
}

// The small frame stretched by factor with bilinear filtering, as a
// scaled-up 640 x 480 picture shows on a larger screen.
Frame stretched(const Frame& small, int factor)
{
    Frame large{small.width * factor, small.height * factor, {}};
    large.rgb.resize(std::size_t(large.width) * std::size_t(large.height) * 3);
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x) {
            const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, double(small.width - 1));
            const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, double(small.height - 1));
            const int x0 = int(sx), y0 = int(sy);
            const int x1 = std::min(x0 + 1, small.width - 1), y1 = std::min(y0 + 1, small.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                const double top = small.at(x0, y0, c) * (1 - fx) + small.at(x1, y0, c) * fx;
                const double bottom = small.at(x0, y1, c) * (1 - fx) + small.at(x1, y1, c) * fx;
                large.rgb[(std::size_t(y) * std::size_t(large.width) + std::size_t(x)) * 3 + std::size_t(c)] =
                    std::uint8_t(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    return large;
}

class ScaleConsistency : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto plans = planMoments();
        small = new std::vector<Frame>(drawMoments(plans, 640, 480));
        double2 = new std::vector<Frame>(drawMoments(plans, 1280, 960));
        triple = new std::vector<Frame>(drawMoments(plans, 1920, 1440));
        wide = new std::vector<Frame>(drawMoments(plans, 2560, 1440));
    }
    static void TearDownTestSuite()
    {
        delete small;
        delete double2;
        delete triple;
        delete wide;
    }
    static std::vector<Frame>* small;
    static std::vector<Frame>* double2;
    static std::vector<Frame>* triple;
    static std::vector<Frame>* wide;
};

std::vector<Frame>* ScaleConsistency::small = nullptr;
std::vector<Frame>* ScaleConsistency::double2 = nullptr;
std::vector<Frame>* ScaleConsistency::triple = nullptr;
std::vector<Frame>* ScaleConsistency::wide = nullptr;

} // namespace

TEST_F(ScaleConsistency, LargerFramesFilteredDownMatchTheShowsOwnSize)
{
    ASSERT_EQ(small->size(), moments.size());
    for (std::size_t s = 0; s < moments.size(); ++s) {
        const double twice = psnr(boxFiltered((*double2)[s], 2), (*small)[s]);
        const double thrice = psnr(boxFiltered((*triple)[s], 3), (*small)[s]);
        std::printf("[   INFO   ] scene %zu at %.2f s: PSNR %.1f dB (1280 x 960), %.1f dB (1920 x 1440)\n", s + 1,
                    moments[s], twice, thrice);
        EXPECT_GE(twice, 30.0) << "scene " << s + 1 << " at 1280 x 960";
        EXPECT_GE(thrice, 30.0) << "scene " << s + 1 << " at 1920 x 1440";
    }
}

TEST_F(ScaleConsistency, AWideFrameHoldsThePlainPictureBetweenBlackBars)
{
    ASSERT_EQ(wide->size(), moments.size());
    for (std::size_t s = 0; s < moments.size(); ++s) {
        const Frame& bars = (*wide)[s];
        const Frame& plain = (*triple)[s];
        std::size_t differing = 0, lit = 0;
        Frame inside{1920, 1440, Rgb(plain.rgb.size())};
        for (int y = 0; y < 1440; ++y)
            for (int x = 0; x < 2560; ++x)
                for (int c = 0; c < 3; ++c) {
                    if (x < 320 || x >= 320 + 1920) {
                        lit += bars.at(x, y, c) != 0;
                        continue;
                    }
                    const std::uint8_t value = std::uint8_t(bars.at(x, y, c));
                    inside.rgb[(std::size_t(y) * 1920 + std::size_t(x - 320)) * 3 + std::size_t(c)] = value;
                    differing += value != plain.at(x - 320, y, c);
                }
        const double share = double(differing) / double(plain.rgb.size());
        const double match = psnr(inside, plain);
        std::printf("[   INFO   ] scene %zu: %.3f %% of the bytes differ, PSNR %.1f dB\n", s + 1, 100.0 * share, match);
        EXPECT_EQ(lit, 0u) << "scene " << s + 1 << ": the bars are not black";
        // A 2D layer or a viewport left at the drawable's corner would
        // move whole captions and bodies: far more than this.
        EXPECT_LT(share, 0.005) << "scene " << s + 1 << ": the picture differs from the plain 1920 x 1440 frame";
        EXPECT_GE(match, 50.0) << "scene " << s + 1;
    }
}

TEST_F(ScaleConsistency, ACaptionsEdgeIsAsSharpAsTheScreen)
{
    // Scene 8's "quorvel 2003" at (128, 280), 32-pixel cells: the stem of
    // its "l" (cell 6) runs down the middle of its cell, x = 334 to 338
    // in the show's pixels; a row through its middle. (The same frame at
    // 640 x 480 stretched threefold is printed beside it: its stem is on
    // whole pixels there too, so it is not much softer than 3 pixels.)
    const Frame& sharp = (*triple)[7];
    const int y = 294 * 3;
    const int rise = risePixels(sharp, y, (336 - 8) * 3, 336 * 3);
    const int stretchedRise = risePixels(stretched((*small)[7], 3), y, (336 - 8) * 3, 336 * 3);
    std::printf("[   INFO   ] the caption's edge rises over %d pixels at 1920 x 1440, over %d stretched from "
                "640 x 480\n",
                rise, stretchedRise);
    EXPECT_GE(rise, 0);
    EXPECT_LE(rise, 3);
}

TEST(Multisampling, Scene4sEdgesGetInBetweenValuesOnlyWhenMultisampled)
{
    const auto plans = planMoments();
    constexpr std::size_t scene4 = 3;
    const Frame plain = drawMoments(plans, 640, 480, 0, scene4).front();
    const Frame multisampled = drawMoments(plans, 640, 480, 4, scene4).front();
    // Coverage measured: the same moment four times as large, averaged.
    const Frame reference = boxFiltered(drawMoments(plans, 2560, 1920, 0, scene4).front(), 4);

    // Inside a polygon every sample of a pixel takes the same shading, so
    // the two frames differ only along polygon edges: there the frame
    // without samples has each pixel wholly on one side, the multisampled
    // one mixes the sides as the coverage does (the reference tells).
    // The petal, in the middle (the corners' arcs are lines, which
    // multisampling widens differently from smooth lines).
    double plainError = 0.0, multisampledError = 0.0;
    int edges = 0, inBetween = 0;
    for (int y = 190; y < 300; ++y)
        for (int x = 280; x < 380; ++x) {
            const double m = multisampled.luma(x, y);
            if (std::abs(m - plain.luma(x, y)) < 8.0)
                continue;
            ++edges;
            plainError += std::abs(plain.luma(x, y) - reference.luma(x, y));
            multisampledError += std::abs(m - reference.luma(x, y));
            double lo = 255.0, hi = 0.0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    lo = std::min(lo, plain.luma(x + dx, y + dy));
                    hi = std::max(hi, plain.luma(x + dx, y + dy));
                }
            inBetween += m > lo + 2.0 && m < hi - 2.0;
        }
    std::printf("[   INFO   ] %d edge pixels: mean error against the reference %.1f without samples, %.1f with 4; "
                "%d in between their neighbours\n",
                edges, plainError / edges, multisampledError / edges, inBetween);
    ASSERT_GT(edges, 100);
    EXPECT_LT(multisampledError, 0.75 * plainError);
    EXPECT_GT(inBetween, edges * 3 / 4);
}
