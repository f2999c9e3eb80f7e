#include "scenes/Scene2Crystal.h"
#include "HeadlessContext.h"
#include "texgen/TextureRand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace app;
using namespace scenes;
using namespace texgen;

namespace {

// The time at which the breathing phase w = 0.58823526 t reaches w.
float timeAtPhase(double w) { return float(w / double(0.58823526f)); }

TEST(StarCrystal, CornersAndTipsBreatheInOppositePhase)
{
    struct Case {
        float time;
        float corner; // |x| of every cube corner
        float tip;    // distance of every tip from the centre
    };
    const Case cases[] = {
        {0.0f, 3.2f, 1.6f},                         // hollow: tips sink inside the cube
        {timeAtPhase(3.1415925), 0.8f, 6.4f},       // spiky star
        {timeAtPhase(3.1415925 / 2.0), 2.0f, 4.0f}, // the base shape between
    };
    std::array<float, starCrystalVertexCount * 3> p{};
    for (const Case& c : cases) {
        breatheStarCrystal(c.time, p);
        for (int v = 1; v <= 8; ++v)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(std::fabs(p[std::size_t(v * 3 + axis)]), c.corner, 2e-5) << "t " << c.time << " v " << v;
        for (int v : {0, 9, 10, 11, 12, 13}) {
            const float* q = &p[std::size_t(v) * 3];
            EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), c.tip, 2e-5)
                << "t " << c.time << " v " << v;
        }
    }
    breatheStarCrystal(0.0f, p);
    EXPECT_EQ(p[1], 1.6f); // tip 0 stays on the y axis
    EXPECT_EQ(p[13 * 3 + 1], -1.6f);
}

TEST(CrystalCredits, OnePerHalfOrderDimmingAcrossIt)
{
    struct Case {
        int order, row;
        const char* text;
        float x;
        float brightness;
    };
    const Case cases[] = {
        {2, 0, "vrul", 500.0f, 1.0f},       {2, 16, "vrul", 500.0f, 0.5f},     {2, 31, "vrul", 500.0f, 0.03125f},
        {2, 32, "pibo", 500.0f, 1.0f},      {2, 63, "pibo", 500.0f, 0.03125f}, {3, 0, "kwend", 460.0f, 1.0f},
        {3, 31, "kwend", 460.0f, 0.03125f}, {3, 32, "olmit", 480.0f, 1.0f},    {3, 63, "olmit", 480.0f, 0.03125f},
    };
    for (const Case& c : cases) {
        const CreditCaption credit = creditAt(songPosition(c.order, c.row));
        EXPECT_STREQ(credit.text, c.text) << c.order << "/" << c.row;
        EXPECT_EQ(credit.x, c.x) << c.order << "/" << c.row;
        EXPECT_EQ(credit.brightness, c.brightness) << c.order << "/" << c.row;
        // Every letter at size 32 stays on the 640-pixel screen.
        EXPECT_LE(credit.x + 32.0f * float(std::strlen(credit.text)), 640.0f);
    }
}

TEST(CrystalBeat, HitRowsHoldTheJumpThenItSettles)
{
    // At 32 frames a second (a step exact in binary): the peak holds through
    // the row, then the scale is back to 1 within 0.15 s and the shake dies
    // within 0.2 s (order 2) or 1/6 s (order 3), give or take the frame that
    // crosses the mark.
    struct Case {
        int order, hitRow, nextRow;
        float shake;
        float shakeGoneAfter;
    };
    const Case cases[] = {
        {2, 0, 1, 0.4f, 0.2f},       {2, 6, 7, 0.4f, 0.2f},       {2, 44, 45, 0.4f, 0.2f},
        {2, 48, 49, 0.4f, 0.2f},     {3, 0, 1, 1.0f, 1.0f / 6},   {3, 30, 31, 1.0f, 1.0f / 6},
        {3, 46, 47, 1.0f, 1.0f / 6}, {3, 60, 61, 1.0f, 1.0f / 6},
    };
    constexpr float frame = 1.0f / 32.0f;
    for (const Case& c : cases) {
        CrystalBeat beat;
        for (int k = 0; k < 3; ++k) {
            beat.update(c.order, c.hitRow, frame);
            EXPECT_EQ(beat.scale, (std::array<float, 3>{1.3f, 1.3f, 1.3f})) << c.order << "/" << c.hitRow;
            EXPECT_EQ(beat.shake, c.shake) << c.order << "/" << c.hitRow;
        }
        float scaleBack = -1.0f, shakeGone = -1.0f;
        for (int k = 1; k <= 15; ++k) {
            beat.update(c.order, c.nextRow, frame);
            if (scaleBack < 0.0f && beat.scale[0] == 1.0f)
                scaleBack = k * frame;
            if (shakeGone < 0.0f && beat.shake == 0.0f)
                shakeGone = k * frame;
            ASSERT_GE(beat.scale[2], 1.0f);
            ASSERT_GE(beat.shake, 0.0f);
        }
        EXPECT_GT(scaleBack, 0.15f - frame) << c.order << "/" << c.hitRow;
        EXPECT_LE(scaleBack, 0.15f + frame) << c.order << "/" << c.hitRow;
        EXPECT_GT(shakeGone, c.shakeGoneAfter - frame) << c.order << "/" << c.hitRow;
        EXPECT_LE(shakeGone, c.shakeGoneAfter + frame) << c.order << "/" << c.hitRow;
    }

    // Rows between the hits, in either order, never jump; a long first step
    // (a scene's first frame sees the whole elapsed song time) settles a
    // jump at once.
    struct Quiet {
        int order, row;
    };
    for (const Quiet q : {Quiet{2, 1}, Quiet{2, 30}, Quiet{2, 63}, Quiet{3, 10}, Quiet{3, 59}, Quiet{3, 63}}) {
        CrystalBeat beat;
        beat.update(q.order, 0, frame);
        beat.update(q.order, q.row, 14.0f);
        EXPECT_EQ(beat.scale[1], 1.0f) << q.order << "/" << q.row;
        EXPECT_EQ(beat.shake, 0.0f) << q.order << "/" << q.row;
    }
}

class CrystalSceneFrames : public SceneFixture<Scene2Crystal> {
protected:
    void renderAt(int order, int row, float time) { EXPECT_TRUE(scene->render(songPosition(order, row), time)); }
};

TEST_F(CrystalSceneFrames, ShakeTakesThreeValuesOfTheSharedSequenceEveryFrame)
{
    textureSrand(1234);
    std::array<int, 7> expected{};
    for (int& r : expected)
        r = textureRand();

    textureSrand(1234);
    renderAt(3, 0, 20.0f); // a hit row of order 3: amplitude 1
    EXPECT_EQ(scene->beat().shake, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(scene->shakeOffset()[std::size_t(axis)],
                        float(expected[std::size_t(axis)] * 3.051851e-05 - 0.5))
            << axis;

    // Without shake the offset is 0, yet the frame still draws its three.
    renderAt(3, 1, 21.0f);
    EXPECT_EQ(scene->beat().shake, 0.0f);
    for (float o : scene->shakeOffset())
        EXPECT_EQ(std::fabs(o), 0.0f);
    EXPECT_EQ(textureRand(), expected[6]);
}

TEST_F(CrystalSceneFrames, FadesInFromWhiteOverItsFirstSecond)
{
    renderAt(2, 0, 13.9f);
    const auto first = readFrame();
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 255) << "opaque white on the first frame";

    renderAt(2, 4, 14.4f);
    const auto half = readFrame();
    EXPECT_GE(*std::min_element(half.begin(), half.end()), 126) << "half white over the picture";

    renderAt(2, 14, 15.5f);
    const auto clear = readFrame();
    // The dark band has the lower right to itself, the lit crystal is orange
    // in the middle.
    EXPECT_LT(mean(clear, 560, 300, 640, 400, 2), 100.0);
    EXPECT_GT(mean(clear, 300, 220, 340, 260, 0), mean(clear, 300, 220, 340, 260, 2) + 30.0);
}

TEST_F(CrystalSceneFrames, CreditDimsAcrossItsHalfOrder)
{
    // Rows 31 and 33 of order 2 are no hit rows, and at one time after a
    // settling frame the crystal stands still: only the credit differs, at
    // 1/32 under "vrul" and 31/32 under "pibo" in the same cells.
    renderAt(2, 31, 14.0f);
    renderAt(2, 31, 16.0f);
    const auto dim = readFrame();
    renderAt(2, 33, 16.0f);
    const auto bright = readFrame();
    const double lit = mean(bright, 500, 420, 628, 452, 1);
    const double unlit = mean(dim, 500, 420, 628, 452, 1);
    EXPECT_GT(lit, unlit + 25.0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x >= 500 && x < 628 && y >= 420 && y < 452)
                continue;
            const std::size_t i = (std::size_t(y) * 640 + std::size_t(x)) * 3;
            ASSERT_EQ(std::memcmp(&dim[i], &bright[i], 3), 0) << x << ", " << y;
        }
}

} // namespace
