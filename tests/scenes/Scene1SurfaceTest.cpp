#include "scenes/Scene1Surface.h"
#include "HeadlessContext.h"
#include "app/OutputRate.h"
#include "glext/ExtensionRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace app;
using namespace glext;
using namespace scenes;

namespace {

TEST(WaveHeights, FollowTheTwoTravellingWaves)
{
    struct Case {
        float time;
        int k;
        double expected;
    };
    const Case cases[] = {
        {0.0f, 0, 0.45},                                         // sin 0 = 0
        {0.0f, 1, std::cos(0.25) * std::sin(0.5) * 0.25 + 0.45}, // about 0.566
        {0.0f, 29, std::cos(7.25) * std::sin(14.5) * 0.25 + 0.45},
        {1.5f, 3, std::cos(0.75 + 3.0) * std::sin(1.5 + 4.5) * 0.25 + 0.45}, // both waves moved
        {12.3f, 17, std::cos(4.25 + 24.6) * std::sin(8.5 + 36.9) * 0.25 + 0.45},
    };
    for (const Case& c : cases) {
        std::array<float, waveGridSide> heights;
        waveHeights(c.time, heights);
        EXPECT_NEAR(heights[std::size_t(c.k)], c.expected, 2e-6) << "t " << c.time << " k " << c.k;
    }
    std::array<float, waveGridSide> heights;
    for (float t = 0.0f; t < 14.0f; t += 0.37f) {
        waveHeights(t, heights);
        for (float h : heights) {
            ASSERT_GE(h, 0.2f - 1e-6f);
            ASSERT_LE(h, 0.7f + 1e-6f);
        }
    }
}

class SurfaceSceneFrames : public SceneFixture<Scene1Surface> {
protected:
    std::vector<std::uint8_t> frameAt(int order, int row, float time)
    {
        EXPECT_TRUE(scene->render(songPosition(order, row), time));
        return readFrame();
    }

    // A first frame off the flash rows lets the start-up flash die at once
    // (its dt is long); later frames off those rows keep the grid dark as long
    // as time does not run backwards.
    void darkenGrid(float time)
    {
        EXPECT_TRUE(scene->render(songPosition(1, 47), time));
        ASSERT_EQ(scene->lineFlash(), 0.0f);
    }

    struct Box {
        int x0, y0, x1, y1;
    };
    static double boxMean(const std::vector<std::uint8_t>& rgb, Box b, int channel)
    {
        return mean(rgb, b.x0, b.y0, b.x1, b.y1, channel);
    }
    static std::vector<int> difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        std::vector<int> d(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            d[i] = int(a[i]) - int(b[i]);
        return d;
    }
};

TEST_F(SurfaceSceneFrames, FadesInFromOpaqueBlack)
{
    const auto start = frameAt(0, 0, 0.0f);
    EXPECT_EQ(*std::max_element(start.begin(), start.end()), 0) << "t = 0 is covered by opaque black";

    // At t = 4 the fade quad halves everything, captions included (they are
    // at half brightness beneath it): nothing reaches above half of white, yet
    // the caption's strokes stand out from the surface around them.
    const auto half = frameAt(0, 36, 4.0f);
    EXPECT_LE(*std::max_element(half.begin(), half.end()), 128);
    EXPECT_GT(*std::max_element(half.begin(), half.end()), 90);
    const Box groupName{76, 250, 524, 295}, belowIt{76, 360, 524, 405};
    EXPECT_GT(boxMean(half, groupName, 2), boxMean(half, belowIt, 2) + 8.0);

    // From t = 8 nothing covers the picture: the captions' white strokes
    // saturate over the surface.
    const auto full = frameAt(1, 28, 10.0f);
    int white = 0;
    for (int y = groupName.y0; y < groupName.y1; ++y)
        for (int x = groupName.x0; x < groupName.x1; ++x) {
            const std::uint8_t* p = &full[(std::size_t(y) * 640 + std::size_t(x)) * 3];
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    EXPECT_GT(white, 2000);
}

TEST_F(SurfaceSceneFrames, BulbAndFlyingCaptionsStartAtRow48OfOrder1)
{
    // At t = 12.6 the flying copies have slid 19.6 pixels left of the static
    // captions and shine at 0.5; the second bulb is 0.6 of the first's size.
    const float time = 12.6f;
    darkenGrid(time);
    const auto before = frameAt(1, 47, time);
    const auto finale = frameAt(1, 49, time);
    const auto delta = difference(finale, before);

    auto deltaMean = [&](Box b) {
        double sum = 0.0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += delta[(std::size_t(y) * 640 + std::size_t(x)) * 3 + std::size_t(c)];
        return sum / (3.0 * (b.x1 - b.x0) * (b.y1 - b.y0));
    };
    // The bulb's thick arc at the top of the turned image is white.
    const Box arc{332, 80, 346, 90};
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(boxMean(finale, arc, c), 250.0) << c;
    EXPECT_LT(boxMean(before, arc, 2), 200.0);
    // The flying group name starts left of the static one.
    EXPECT_GT(deltaMean({57, 255, 75, 300}), 10.0);
    // Corners lie outside the turned bulb and every caption: untouched.
    EXPECT_EQ(deltaMean({0, 420, 40, 480}), 0.0);
    EXPECT_EQ(deltaMean({600, 0, 640, 40}), 0.0);
}

TEST_F(SurfaceSceneFrames, LineGridShinesAt06ThroughRow60ThenDies)
{
    // Row 60 of order 1 lasts from 13.477 s to 13.586 s; a grid drawn at 0.6
    // over dark surface adds 0.6 of white where a line covers a pixel.
    const float rowStart = float(124 * 4782 / double(app::outputRate));
    darkenGrid(rowStart - 1.0f);
    const auto dark = frameAt(1, 59, rowStart + 0.05f);
    for (float time : {rowStart + 0.001f, rowStart + 0.05f, rowStart + 0.1f}) {
        const auto lit = frameAt(1, 60, time);
        EXPECT_EQ(scene->lineFlash(), 0.6f) << time;
        if (time != rowStart + 0.05f)
            continue;
        // Where lines cross they add up and saturate, so look at the level
        // most lit pixels share.
        std::array<int, 256> litCount{};
        for (std::size_t i = 0; i < lit.size(); i += 3) {
            if (std::max({dark[i], dark[i + 1], dark[i + 2]}) > 90)
                continue;
            int added = 0;
            for (std::size_t c = 0; c < 3; ++c)
                added = std::max(added, int(lit[i + c]) - int(dark[i + c]));
            ++litCount[std::size_t(added)];
        }
        const auto common = std::max_element(litCount.begin() + 1, litCount.end());
        EXPECT_NEAR(common - litCount.begin(), 153, 3);
        EXPECT_GT(*common, 10000);
    }

    // Off the flash rows it falls by 1.5 a second.
    struct Step {
        float time;
        float flash;
    };
    const Step steps[] = {{rowStart + 0.2f, 0.6f - 1.5f * 0.1f},
                          {rowStart + 0.3f, 0.3f},
                          {rowStart + 0.5f, 0.0f},
                          {rowStart + 1.1f, 0.0f}};
    for (const Step& s : steps) {
        EXPECT_TRUE(scene->render(songPosition(1, 61), s.time));
        EXPECT_NEAR(scene->lineFlash(), s.flash, 1e-5) << s.time;
    }
}

TEST_F(SurfaceSceneFrames, DrawsWithoutTheMultitextureEntryPoints)
{
    const auto saved = extensionRegistry;
    extensionRegistry.glClientActiveTextureARB = nullptr;
    extensionRegistry.glActiveTextureARB = nullptr;
    const auto frame = frameAt(1, 0, 10.0f);
    extensionRegistry = saved;
    // The surface still shows, textured from the last bound texture.
    EXPECT_GT(boxMean(frame, {0, 0, 640, 200}, 0), 10.0);
}

} // namespace
