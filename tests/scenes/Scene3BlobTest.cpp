#include "scenes/Scene3Blob.h"
#include "HeadlessContext.h"
#include "OutwardFaces.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

// ---- Bars -------------------------------------------------------------------

TEST(Scene3Bars, PhaseSwitchesOnItsRows)
{
    struct Case {
        int row;
        double phase;
    };
    const Case cases[] = {
        {0, 4.712389},   {5, 4.712389},  {6, 0.0},       {15, 0.0}, {16, 1.5707963}, {31, 1.5707963}, {32, 3.1415925},
        {37, 3.1415925}, {38, 4.712389}, {47, 4.712389}, {48, 0.0}, {61, 0.0},       {62, 1.5707963}, {63, 1.5707963},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene3::barPhase(c.row), c.phase) << "row " << c.row;
}

TEST(Scene3Bars, DashesStopAtTheBarsEnd)
{
    struct Case {
        const char* name;
        bool left;
        double limit; // length of a left bar, left edge of a right bar
        std::vector<scene3::BarStroke> strokes;
    };
    const Case cases[] = {
        {"left bar of no length", true, 0.0, {}},
        {"left bar of negative length", true, -3.0, {}},
        {"left bar of 20", true, 20.0, {{0, 8}, {9, 17}, {18, 20}}},
        {"left bar of 9 ends before the second dash", true, 9.0, {{0, 8}}},
        {"left bar of 9.5 starts a short second dash", true, 9.5, {{0, 8}, {9, 9.5f}}},
        {"right bar past the edge", false, 640.5, {}},
        {"right bar of 20", false, 620.0, {{640, 632}, {631, 623}, {622, 620}}},
        {"right bar cut inside its first dash", false, 636.0, {{640, 636}}},
    };
    for (const Case& c : cases) {
        std::array<scene3::BarStroke, scene3::maxBarStrokes> out{};
        const int count = c.left ? scene3::leftBarStrokes(c.limit, out) : scene3::rightBarStrokes(c.limit, out);
        ASSERT_EQ(count, int(c.strokes.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_FLOAT_EQ(out[std::size_t(i)].from, c.strokes[std::size_t(i)].from) << c.name << " dash " << i;
            EXPECT_FLOAT_EQ(out[std::size_t(i)].to, c.strokes[std::size_t(i)].to) << c.name << " dash " << i;
        }
    }
}

TEST(Scene3Bars, LongestBarsFitTheDashArray)
{
    // The sine adds at most 16 px to the 120 px of the first bar.
    std::array<scene3::BarStroke, scene3::maxBarStrokes> out{};
    EXPECT_EQ(scene3::leftBarStrokes(136.0, out), 16);
    EXPECT_FLOAT_EQ(out[15].to, 136.0f);
    EXPECT_EQ(scene3::rightBarStrokes(640.0 - 136.0, out), 16);
    EXPECT_FLOAT_EQ(out[15].to, 504.0f);
}

// ---- Captions -----------------------------------------------------------------

struct Shown {
    int count = 0;
    std::string text;
    CaptionPlacement place{};
};

Shown captionAt(float t0, float t)
{
    Shown shown;
    for (const DriftingCaption& caption : scene3::captions()) {
        CaptionPlacement place{};
        if (placeCaption(caption, t0, t, place)) {
            ++shown.count;
            shown.text = caption.text;
            shown.place = place;
        }
    }
    return shown;
}

TEST(Scene3Captions, OneCaptionPerSlotAndNoneAfterTheLast)
{
    struct Case {
        float t0;
        float t;
        const char* text; // null: nothing shown
    };
    // Slot bounds are the listed single-precision constants: with t0 = 0 the
    // times land on them exactly.
    const float t0 = 27.8f;
    const Case cases[] = {
        {0.0f, -0.01f, nullptr},
        {0.0f, 0.0f, "nature"},
        {0.0f, std::nextafter(1.72f, 0.0f), "nature"},
        {0.0f, 1.72f, "is"},
        {0.0f, 8.6f, "is everywhere"},
        {0.0f, std::nextafter(13.76f, 0.0f), "is nowhere"},
        {0.0f, 13.76f, nullptr},
        {t0, t0, "nature"},
        {t0, float(double(t0) + 5.2), "fearful sphere"},
        {t0, float(double(t0) + 11.0), "and whose circumference"},
        {t0, t0 + 20.0f, nullptr},
    };
    for (const Case& c : cases) {
        const Shown shown = captionAt(c.t0, c.t);
        if (!c.text) {
            EXPECT_EQ(shown.count, 0) << "at " << double(c.t) - c.t0;
        } else {
            EXPECT_EQ(shown.count, 1) << "at " << double(c.t) - c.t0;
            EXPECT_EQ(shown.text, c.text) << "at " << double(c.t) - c.t0;
        }
    }
}

TEST(Scene3Captions, FullForHalfTheSlotThenFadingToNothing)
{
    // t0 = 0 keeps the times exact: each slot starts at its listed constant.
    struct Case {
        double intoSlot;
        double brightness;
    };
    const Case cases[] = {{0.0, 1.0}, {0.5, 1.0}, {0.86, 1.0}, {1.29, 0.5}, {1.6, 0.1395}, {1.71, 0.0116}};
    for (int slot = 0; slot < 8; ++slot) {
        const DriftingCaption& caption = scene3::captions()[std::size_t(slot)];
        for (const Case& c : cases) {
            CaptionPlacement place{};
            const float t = float(double(caption.start) + c.intoSlot);
            ASSERT_TRUE(placeCaption(caption, 0.0f, t, place)) << slot << " " << c.intoSlot;
            EXPECT_NEAR(place.brightness, c.brightness, 2e-3) << "slot " << slot << " at " << c.intoSlot;
        }
    }
}

TEST(Scene3Captions, GrowsRisesAndDriftsLeftAtItsOwnSpeed)
{
    // "an infinite": X 180, Y 100, 55 px/s; one second into its slot.
    const float t0 = 10.0f;
    const Shown shown = captionAt(t0, float(double(t0) + 3.44f + 1.0));
    ASSERT_EQ(shown.text, "an infinite");
    EXPECT_NEAR(shown.place.size, 34.0f, 1e-3);
    EXPECT_NEAR(shown.place.x, 125.0f, 1e-3);
    EXPECT_NEAR(shown.place.y, 95.0f, 1e-3);
}

// ---- Blob mesh ----------------------------------------------------------------

int ringOf(int vertex) { return vertex == 0 ? 0 : vertex == RevolutionBody::southPole ? 64 : 1 + (vertex - 1) / 64; }

class Scene3BlobMesh : public HeadlessContext {};

TEST_F(Scene3BlobMesh, FoldedRingsAreFlippedSoEveryFaceLooksOutwards)
{
    auto scene = std::make_unique<Scene3Blob>();
    ASSERT_TRUE(scene->init(0, 0.0f));
    for (float p : {2.0f, 5.3f, 9.7f, 14.2f}) {
        scene->buildRippleBlob(5.0f, p);
        const RevolutionBody& blob = scene->blob();
        int folded = 0;
        for (int j = 1; j <= 63; ++j) {
            const double theta = j * 3.1415925 * 0.015625;
            const bool negative = (std::cos(p * std::cos(theta)) - std::cos(double(p))) * 0.5 < 0.0;
            ASSERT_EQ(blob.flipFlags[std::size_t(j)], negative ? 1 : 0) << "p " << p << " ring " << j;
            folded += negative;
        }
        EXPECT_EQ(blob.flipFlags[0], 0);
        EXPECT_EQ(blob.flipFlags[64], 0);
        if (p > 3.2f) {
            EXPECT_GT(folded, 0) << "p " << p;
        }

        // Where a triangle lies in one ring or between rings of the same
        // sign, its (possibly flipped) normal points away from the centre.
        SCOPED_TRACE(p);
        EXPECT_GT(checkOutwardFaces(blob, 0, RevolutionBody::triangleCount, ringOf), 7000) << "p " << p;
    }
}

TEST_F(Scene3BlobMesh, TextureRunsFourTimesAroundForthAndBack)
{
    auto scene = std::make_unique<Scene3Blob>();
    ASSERT_TRUE(scene->init(0, 0.0f));
    scene->buildRippleBlob(5.0f, 3.0f);
    const RevolutionBody& blob = scene->blob();
    auto s = [&](int ring, int column) { return blob.texcoords[std::size_t(1 + (ring - 1) * 64 + column) * 2]; };
    auto t = [&](int ring) { return blob.texcoords[std::size_t(1 + (ring - 1) * 64) * 2 + 1]; };
    EXPECT_FLOAT_EQ(s(5, 0), 0.0f);
    EXPECT_FLOAT_EQ(s(5, 16), 1.0f);
    EXPECT_FLOAT_EQ(s(5, 31), 1.9375f);
    EXPECT_FLOAT_EQ(s(5, 32), 2.0f);
    EXPECT_FLOAT_EQ(s(5, 63), 0.0625f);
    // t runs 0 to 8 down the body's rings, in single-precision steps.
    const float tStep = float(8.0 / RevolutionBody::rings);
    EXPECT_EQ(t(1), tStep);
    EXPECT_EQ(t(63), float(63 * double(tStep)));
    EXPECT_FLOAT_EQ(blob.texcoords[1], 0.0f);
    EXPECT_FLOAT_EQ(blob.texcoords[std::size_t(RevolutionBody::southPole) * 2 + 1], 1.0f);
}

// ---- Frames -------------------------------------------------------------------

class Scene3Frames : public SceneFixture<Scene3Blob> {};

TEST_F(Scene3Frames, BlobBarsAndCaptionAfterTheFade)
{
    EXPECT_TRUE(scene->render(songPosition(4, 0), 27.8f));
    EXPECT_TRUE(scene->render(songPosition(4, 7), 28.6f));
    const auto rgb = readFrame();
    // The blob fills the middle in its blue; the sky around it is warm.
    EXPECT_GT(mean(rgb, 200, 120, 280, 200, 2), mean(rgb, 200, 120, 280, 200, 0) + 20.0);
    EXPECT_GT(mean(rgb, 240, 0, 400, 20, 0), mean(rgb, 240, 0, 400, 20, 2) + 20.0);
    // First left dash of the top bar (x 0-8, y 19-38) against the gap below
    // it: the 0.6 black leaves 0.4 of what lies beneath.
    const double dash = mean(rgb, 1, 22, 7, 36, 0);
    const double gap = mean(rgb, 1, 42, 7, 54, 0);
    EXPECT_LT(dash, 0.6 * gap);
    // The gaps between dashes stay bright: x = 8-9 of the same bar.
    EXPECT_GT(mean(rgb, 8, 22, 9, 36, 0), dash + 30.0);
    // "nature", 0.8 s into its slot: size 32 at (296, 236); the glyphs
    // darken the blob they cover, the cell row above it is untouched.
    EXPECT_LT(mean(rgb, 296, 240, 488, 266, 1), mean(rgb, 296, 200, 488, 226, 1) - 15.0);
}

} // namespace
