#include "scenes/Scene4Petal.h"
#include "HeadlessContext.h"
#include "OutwardFaces.h"
#include "app/OutputRate.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

// The seven-fold body turns on each hit by a seventh of a turn more: its
// k-th hit leaves it at k sevenths of 360 degrees, held in single precision.
float sevenths(int k) { return float(k * 360.0 / 7); }

// ---- Petal radius ---------------------------------------------------------------

// With n = 2 the ratio sin(3x)/sin(x) is 1 + 2 cos(2x): here x = u / 4.
double petalIdentity(double amplitude, double u) { return amplitude * (1.0 + 2.0 * std::cos(u / 2.0)); }

TEST(Scene4PetalRadius, FollowsTheIdentityThroughTheZerosOfTheSine)
{
    const double pi = std::numbers::pi;
    // u = 4 m pi puts the sine below the fraction at (or next to) zero.
    const double cases[] = {
        0.0,
        1e-300,
        -1e-12,
        1e-7,
        0.5,
        3.0,
        -7.25,
        4 * pi,
        std::nextafter(4 * pi, 0.0),
        std::nextafter(4 * pi, 20.0),
        8 * pi,
        -8 * pi,
        12 * pi,
        16 * pi,
        4 * pi + 1e-6,
        4 * pi + 1e-5,
        40.0,
        57.0,
    };
    for (double u : cases) {
        const double r = scene4::petalRadius(1.5, 2, u, 0.5);
        ASSERT_TRUE(std::isfinite(r)) << "u " << u;
        EXPECT_NEAR(r, petalIdentity(1.5, u), 1e-9) << "u " << u;
    }
    // The limit at u = 0 is (n + 1) A for any order.
    EXPECT_DOUBLE_EQ(scene4::petalRadius(2.0, 0, 0.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(scene4::petalRadius(2.0, 2, 0.0, 0.5), 6.0);
    EXPECT_DOUBLE_EQ(scene4::petalRadius(2.0, 3, 0.0, 0.5), 8.0);
}

TEST(Scene4PetalRadius, SweepStaysBetweenMinusAAndThreeA)
{
    // Every u the scene can reach (b +- c for t up to 70 s), in steps fine
    // enough to land within 1e-6 of each zero of the sine.
    double lowest = 1e9, highest = -1e9;
    for (int i = -600000; i <= 600000; ++i) {
        const double u = i * 1e-4;
        const double r = scene4::petalRadius(1.5, 2, u, 0.5);
        ASSERT_NEAR(r, petalIdentity(1.5, u), 1e-6) << "u " << u;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_NEAR(lowest, -1.5, 1e-6);
    EXPECT_NEAR(highest, 4.5, 1e-6);
}

// ---- Beat: spin jumps and swell ------------------------------------------------------

TEST(Scene4Beat, HitRowsSetSpinAndSwellOtherRowsKeepTheSpin)
{
    struct Case {
        int row;
        int hits; // sevenths of a turn
        float swell;
    };
    // Run in order through one order's rows from a beat at rest, one 0.02 s
    // frame per listed row.
    const Case cases[] = {
        {0, 0, 1.5f},  {1, 0, 1.48f}, {6, 1, 1.5f},   {7, 1, 1.48f}, {16, 2, 1.5f},  {32, 3, 1.5f}, {33, 3, 1.48f},
        {38, 4, 1.5f}, {48, 5, 1.5f}, {49, 5, 1.48f}, {62, 6, 1.5f}, {63, 6, 1.48f}, {0, 0, 1.5f},
    };
    scene4::Beat beat;
    for (const Case& c : cases) {
        scene4::advanceBeat(beat, c.row, 0.02f);
        EXPECT_EQ(beat.spinDegrees, sevenths(c.hits)) << "row " << c.row;
        EXPECT_NEAR(beat.swell, c.swell, 1e-6) << "row " << c.row;
    }
}

TEST(Scene4Beat, SwellIsBackToOneHalfASecondAfterTheHitRowEnds)
{
    const double rowSeconds = 4782.0 / app::outputRate;
    const double frame = 1.0 / 60.0;
    scene4::Beat beat;
    double previous = 0.0;
    double lastHitFrame = 0.0;
    // Rows 6 to 15: one hit row, then nine without.
    for (double t = frame; t < 10 * rowSeconds; t += frame) {
        const int row = 6 + int(t / rowSeconds);
        scene4::advanceBeat(beat, row, float(t - previous));
        previous = t;
        if (row == 6) {
            lastHitFrame = t;
            EXPECT_EQ(beat.swell, 1.5f);
            continue;
        }
        const double since = t - lastHitFrame;
        if (since < 0.5 - 1e-9) {
            EXPECT_NEAR(beat.swell, 1.5 - since, 1e-5) << since;
            EXPECT_GT(beat.swell, 1.0f) << since;
        } else if (since > 0.5 + frame / 2) {
            EXPECT_EQ(beat.swell, 1.0f) << since;
        }
    }
    EXPECT_EQ(beat.swell, 1.0f);
    EXPECT_EQ(beat.spinDegrees, sevenths(1));
}

// ---- Negative flash -------------------------------------------------------------------

TEST(Scene4Flash, LastsTwoSecondsAfterTheLastFrameOfItsRow)
{
    NegativeFlash flash(scene4::flashPosition);
    double f = -1.0;
    // Before order 8, row 0 nothing flashes, not even on other row-0 frames.
    flash.observe(songPosition(7, 0), 48.7f);
    flash.observe(songPosition(9, 0), 48.8f);
    EXPECT_FALSE(flash.mix(48.8f, f));

    // Frames during order 8, row 0 restart it; the last one counts.
    for (float t : {55.65f, 55.67f, 55.70f, 55.73f})
        flash.observe(songPosition(8, 0), t);
    flash.observe(songPosition(8, 1), 55.76f);
    ASSERT_TRUE(flash.mix(55.73f, f));
    EXPECT_EQ(f, 0.0);
    ASSERT_TRUE(flash.mix(56.73f, f));
    EXPECT_NEAR(f, 0.5, 1e-6);
    ASSERT_TRUE(flash.mix(57.72f, f));
    EXPECT_NEAR(f, 0.995, 1e-5);
    EXPECT_FALSE(flash.mix(57.73f, f));
    EXPECT_FALSE(flash.mix(60.0f, f));
    // Once set it stays set: later frames never restart it on other rows.
    flash.observe(songPosition(9, 0), 62.0f);
    EXPECT_FALSE(flash.mix(62.0f, f));
}

// ---- Captions --------------------------------------------------------------------------

std::vector<std::string> shownAt(float t0, float t, float* brightness = nullptr)
{
    std::vector<std::string> texts;
    for (const DriftingCaption& caption : scene4::captions()) {
        CaptionPlacement place{};
        if (placeCaption(caption, t0, t, place)) {
            texts.push_back(caption.text);
            if (brightness)
                *brightness = place.brightness;
        }
    }
    return texts;
}

TEST(Scene4Captions, SlotsShowOneLineOrAPair)
{
    using Texts = std::vector<std::string>;
    struct Case {
        float t;
        Texts texts;
    };
    const Case cases[] = {
        {0.0f, {"the lord god"}},
        {std::nextafter(6.88f, 0.0f), {"the lord god"}},
        {6.88f, {"does not play dice."}},
        {13.76f, {"not only does god"}},
        {17.2f, {"play dice,"}},
        {20.64f, {"but he sometimes", "throws them"}},
        {std::nextafter(24.08f, 0.0f), {"but he sometimes", "throws them"}},
        {24.08f, {"where they", "cannot be seen"}},
        {std::nextafter(27.52f, 0.0f), {"where they", "cannot be seen"}},
        {27.52f, {}},
        {40.0f, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownAt(0.0f, c.t), c.texts) << "at " << c.t;
}

TEST(Scene4Captions, LongSlotsFadeOverTheirSecondHalfShortOnesOverTheirLastHalf)
{
    struct Case {
        float t; // seconds after the first frame
        float brightness;
    };
    const Case cases[] = {
        {1.0f, 1.0f},  {3.44f, 1.0f},  {5.16f, 0.5f},  {6.8f, 0.0233f},  // 6.88 s slot
        {8.0f, 1.0f},  {12.04f, 0.5f},                                   // 6.88 s slot
        {14.5f, 1.0f}, {15.48f, 1.0f}, {16.34f, 0.5f}, {17.1f, 0.0581f}, // 3.44 s slots
        {25.8f, 1.0f}, {26.66f, 0.5f},
    };
    for (const Case& c : cases) {
        float brightness = -1.0f;
        ASSERT_FALSE(shownAt(0.0f, c.t, &brightness).empty()) << c.t;
        EXPECT_NEAR(brightness, c.brightness, 1e-3) << "at " << c.t;
    }
}

// ---- Body mesh --------------------------------------------------------------------------

class Scene4Body : public SceneFixture<Scene4Petal> {};

TEST_F(Scene4Body, AtTheStartTimeItIsASphereOfThreeA)
{
    // t = 41: b = c = 0, so every column (and both poles) meets the 0/0.
    scene->buildPetalBody(1.5f, 2, 0.0f, 0.0f, 0.5f);
    const RevolutionBody& body = scene->body();
    for (int v = 0; v < RevolutionBody::vertexCount; ++v) {
        const float* p = &body.positions[std::size_t(v) * 3];
        ASSERT_TRUE(finite(p)) << v;
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 4.5, 1e-5) << v;
    }
    EXPECT_FLOAT_EQ(body.positions[2], 4.5f);
    EXPECT_FLOAT_EQ(body.positions[std::size_t(RevolutionBody::southPole) * 3 + 2], -4.5f);
    for (int i = 0; i < RevolutionBody::triangleCount; ++i) {
        const float* n = &body.faceNormals[std::size_t(i) * 3];
        ASSERT_TRUE(finite(n)) << i;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5) << i;
    }
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(body.flipFlags[std::size_t(k)], 0) << k;
}

TEST_F(Scene4Body, NegativeColumnsAreFlippedSoTheirFacesLookOutwards)
{
    // t = 50: u runs from 9 to 18 around the ring, crossing cos(u/2) = -1/2.
    const double since = 9.0;
    scene->buildPetalBody(1.5f, 2, float(since * 1.5), float(since * 0.5), 0.5f);
    const RevolutionBody& body = scene->body();
    int negative = 0;
    for (int k = 0; k < 64; ++k) {
        const double u = body.cosPhi(k) * float(since * 0.5) + float(since * 1.5);
        const bool below = petalIdentity(1.5, u) < 0.0;
        ASSERT_EQ(body.flipFlags[std::size_t(k)], below ? 1 : 0) << "column " << k;
        negative += below;
    }
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, 64);

    // Triangles of the bands between columns of the same sign face away
    // from the axis once flipped.
    auto column = [](int v) { return (v - 1) % 64; };
    EXPECT_GT(checkOutwardFaces(body, 64, RevolutionBody::triangleCount - 64, column), 6000);
}

// ---- Frames -------------------------------------------------------------------------------

class Scene4Frames : public HeadlessContext {
protected:
    std::unique_ptr<Scene4Petal> makeScene()
    {
        auto scene = std::make_unique<Scene4Petal>();
        EXPECT_TRUE(scene->init(0, 0.0f));
        return scene;
    }
};

TEST_F(Scene4Frames, CornerArcsDarkenBothCorners)
{
    auto scene = makeScene();
    EXPECT_TRUE(scene->render(songPosition(6, 0), 41.74f));
    const float t = 44.0f;
    EXPECT_TRUE(scene->render(songPosition(6, 20), t));
    const auto rgb = readFrame();
    // The middle of a 64 px stroke of the innermost ring (radius 50) that
    // lies on screen, around the bottom-left corner and mirrored around the
    // top-right one. Stroke i spans the angles a - i/64 turn .. a - (i+1)/64.
    double mid = 0.0;
    for (int i = 0; i < 64; i += 2) {
        mid = std::fmod(1.5707963 - (i + 0.5) * 6.283185 / 64 + t * 0.0625 + 4 * 6.283185, 6.283185);
        if (mid > 0.4 && mid < 1.1)
            break;
    }
    ASSERT_GT(mid, 0.4);
    ASSERT_LT(mid, 1.1);
    const int x = int(50 * std::cos(mid)), y = int(50 * std::sin(mid));
    for (auto [cx, cy] : {std::pair{x, 480 - y}, {640 - x, y}})
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LT(mean(rgb, cx - 2, cy - 2, cx + 2, cy + 2, channel), 60.0) << cx << "," << cy;
}

TEST_F(Scene4Frames, OrderEightRowZeroShowsTheNegativeThenFadesBackOverTwoSeconds)
{
    // Two scenes see the same frames; only one hears order 8, row 0.
    auto plain = makeScene();
    auto flashed = makeScene();
    const float start = 41.74f, flashTime = 55.65f;
    EXPECT_TRUE(plain->render(songPosition(6, 0), start));
    EXPECT_TRUE(flashed->render(songPosition(6, 0), start));

    struct Region {
        int x, y;
    };
    const Region regions[] = {{100, 100}, {300, 220}, {500, 300}, {200, 440}};
    auto frameAt = [&](Scene4Petal& scene, SongPosition position, float t) {
        EXPECT_TRUE(scene.render(position, t));
        return readFrame();
    };
    struct Moment {
        float t;
        double f; // negative 0 ... 1 unchanged; above 1 no flash
    };
    const Moment moments[] = {{flashTime, 0.0}, {flashTime + 1.0f, 0.5}, {flashTime + 2.0f, 2.0}};
    for (const Moment& m : moments) {
        const SongPosition heard = m.t == flashTime ? songPosition(8, 0) : songPosition(8, 20);
        const auto base = frameAt(*plain, m.t == flashTime ? songPosition(7, 0) : songPosition(8, 20), m.t);
        const auto shown = frameAt(*flashed, heard, m.t);
        for (const Region& r : regions) {
            for (int channel = 0; channel < 3; ++channel) {
                const double d = mean(base, r.x, r.y, r.x + 8, r.y + 8, channel);
                // The white source is fogged to 200 / 280 at the quad's depth of 50.
                const double src = (1.0 - std::min(m.f, 1.0)) * 255.0 * 150.0 / 280.0;
                const double expected = m.f > 1.0 ? d : src * (1.0 - d / 255.0) + d * m.f;
                EXPECT_NEAR(mean(shown, r.x, r.y, r.x + 8, r.y + 8, channel), expected, 3.0)
                    << "f " << m.f << " at " << r.x << "," << r.y << " channel " << channel;
            }
        }
    }
}

} // namespace
