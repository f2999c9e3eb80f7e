#include "scenes/Scene7Greetings.h"
#include "HeadlessContext.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

// ---- Timeline -----------------------------------------------------------------

TEST(Scene7Timeline, PairsFollowTheirSlotsAndFadeOverTheLastHalf)
{
    struct Case {
        const char* name;
        float t0;
        float t;
        int pair;
        float brightness;
    };
    const Case cases[] = {
        {"first frame", 0.0f, 0.0f, 0, 1.0f},
        {"full for the first half", 0.0f, 0.85f, 0, 1.0f},
        {"half way through the fade", 0.0f, 1.29f, 0, 0.5f},
        {"last moment of the first slot", 0.0f, 1.7199f, 0, 0.000116f},
        {"next pair starts at full", 0.0f, 1.72f, 1, 1.0f},
        {"fourth pair", 0.0f, 5.5f, 3, 1.0f},
        {"fifth pair ending", 0.0f, 8.17f, 4, 0.5f},
        {"last pair", 0.0f, 13.0f, 7, 0.8837209f},
        {"last pair's final moment", 0.0f, 13.7599f, 7, 0.000116f},
        {"slots run from the first frame", 80.0f, 81.0f, 0, 0.8372093f},
        {"late start, third pair", 80.0f, 84.0f, 2, 1.0f},
    };
    for (const Case& c : cases) {
        const GreetingCaption caption = greetingAt(c.t0, c.t);
        EXPECT_EQ(caption.pair, c.pair) << c.name;
        EXPECT_NEAR(caption.brightness, c.brightness, 2e-4) << c.name;
    }
}

TEST(Scene7Timeline, NothingOutsideTheEightSlots)
{
    const float afterwards[] = {13.76f, 13.9f, 20.0f};
    for (float t : afterwards)
        EXPECT_EQ(greetingAt(0.0f, t).pair, -1) << t;
    EXPECT_EQ(greetingAt(80.0f, 80.0f + 13.76f).pair, -1);
    EXPECT_EQ(greetingAt(5.0f, 4.0f).pair, -1);
}

TEST(Scene7Timeline, EveryPairIsFullForHalfItsSlotThenFadesToZero)
{
    // The slot ends are the single-precision constants, so the fade ends
    // exactly where the next pair begins.
    const float ends[] = {1.72f, 3.44f, 5.16f, 6.88f, 8.6f, 10.32f, 12.04f, 13.76f};
    for (int k = 0; k < 8; ++k) {
        const double end = ends[k];
        EXPECT_EQ(greetingAt(0.0f, float(end - 1.7)).pair, k);
        EXPECT_FLOAT_EQ(greetingAt(0.0f, float(end - 0.9)).brightness, 1.0f) << k;
        const GreetingCaption nearEnd = greetingAt(0.0f, float(end - 0.43));
        EXPECT_EQ(nearEnd.pair, k);
        EXPECT_NEAR(nearEnd.brightness, 0.5, 1e-5) << k;
        const GreetingCaption atEnd = greetingAt(0.0f, ends[k]);
        EXPECT_EQ(atEnd.pair, k + 1 < 8 ? k + 1 : -1);
    }
}

// ---- Frames ---------------------------------------------------------------------

class Scene7Frames : public HeadlessContext {
protected:
    // A scene whose first frame was at t0, drawn at t.
    std::vector<std::uint8_t> frameAt(float t0, float t)
    {
        Scene7Greetings scene;
        EXPECT_TRUE(scene.init(0, 0.0f));
        EXPECT_TRUE(scene.render(songPosition(14, 0), t0));
        EXPECT_TRUE(scene.render(songPosition(14, 0), t));
        return readFrame();
    }

    // What the captions add: the same sky drawn by a scene whose captions are over.
    std::vector<int> captionLayer(float sinceStart)
    {
        const float t = 120.0f;
        const std::vector<std::uint8_t> with = frameAt(t - sinceStart, t);
        const std::vector<std::uint8_t> without = frameAt(t - 20.0f, t);
        std::vector<int> added(with.size());
        for (std::size_t i = 0; i < with.size(); ++i)
            added[i] = int(with[i]) - int(without[i]);
        return added;
    }

    // Largest value over a band of rows, and whether anything differs outside it.
    static int bandMax(const std::vector<int>& added, int y0, int y1)
    {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 640 * 3; ++x)
                best = std::max(best, added[std::size_t(y) * 640 * 3 + std::size_t(x)]);
        return best;
    }
    static int differingOutside(const std::vector<int>& added, int y0, int y1)
    {
        int count = 0;
        for (int y = 0; y < 480; ++y)
            if (y < y0 || y >= y1)
                for (int x = 0; x < 640 * 3; ++x)
                    count += added[std::size_t(y) * 640 * 3 + std::size_t(x)] != 0;
        return count;
    }
};

TEST_F(Scene7Frames, OpensWithAFoggedWhiteFadeThatIsGoneAfterOneSecond)
{
    // The fade quad is drawn with the fog on: 200 / 280 of white.
    const std::vector<std::uint8_t> first = frameAt(30.0f, 30.0f);
    const int corners[][2] = {{0, 0}, {600, 0}, {0, 440}, {600, 440}, {300, 220}};
    for (const auto& corner : corners)
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(mean(first, corner[0], corner[1], corner[0] + 40, corner[1] + 40, channel), 182.1, 1.5)
                << corner[0] << "," << corner[1];

    // Without the fade the sky shows through: the frame is no longer flat.
    const std::vector<std::uint8_t> later = frameAt(30.0f, 31.0f);
    int lowest = 255, highest = 0;
    for (std::size_t i = 0; i < later.size(); i += 3) {
        lowest = std::min(lowest, int(later[i]));
        highest = std::max(highest, int(later[i]));
    }
    EXPECT_GT(highest - lowest, 60);
}

TEST_F(Scene7Frames, EachPairSitsFiftyPixelsBelowThePreviousOne)
{
    struct Case {
        float sinceStart;
        int top; // first line's top; the second line's ends 74 pixels lower
    };
    const Case cases[] = {{1.2f, 30}, {2.0f, 80}, {13.0f, 380}};
    for (const Case& c : cases) {
        const std::vector<int> added = captionLayer(c.sinceStart);
        EXPECT_GT(bandMax(added, c.top, c.top + 24), 60) << c.sinceStart;      // first line
        EXPECT_GT(bandMax(added, c.top + 50, c.top + 74), 60) << c.sinceStart; // second line
        EXPECT_EQ(differingOutside(added, c.top, c.top + 74), 0) << c.sinceStart;
    }
}

TEST_F(Scene7Frames, CaptionsAreAddedDimmedByTheFogAndFadeWithTheirSlot)
{
    // At full brightness a glyph's core adds about 200 / 280 of white; half
    // way through the fade about half of that.
    const int full = bandMax(captionLayer(2.0f), 80, 104);
    const int half = bandMax(captionLayer(3.01f), 80, 104);
    EXPECT_NEAR(full, 182, 12);
    EXPECT_NEAR(double(half) / full, 0.5, 0.08);
    // After the last slot only the sky remains.
    const std::vector<int> none = captionLayer(13.8f);
    EXPECT_EQ(differingOutside(none, 0, 0), 0);
}

} // namespace
