/*
 * Checks the lens scene's caption timing, its negative flash and the frames it draws.
 * `lensCaptionAt` and `NegativeFlash` are pure enough to test against tables of expected values.
 * The frame tests instead build a fresh `Scene6Lens` in a headless context. They render a first
 * frame at `startTime`, which the scene times everything from, then the frame under test, and read
 * the pixels back. Several of them compare two renders that differ only in song position.
 */
#include "scenes/Scene6Lens.h"
#include "HeadlessContext.h"

#include <cmath>
#include <string_view>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

// ---- The saying ---------------------------------------------------------------

TEST(Scene6Saying, LinesGrowDriftAndFadeWithinTheirSlot)
{
    // The table expects slots of 6.88 s: the size grows 2.5 a second from 16, the first line
    // drifts 10 left and 5 up a second, and brightness holds at 1 for half the slot, then falls
    // linearly to 0. For example, at 5.16 s: size 16 + 5.16 × 2.5 = 28.9, x 110 − 51.6 = 58.4,
    // brightness 0.5.
    struct Case {
        const char* name;
        float t0;
        float t;
        int slot;
        float firstX, firstY, secondX, secondY, size, brightness;
    };
    const Case cases[] = {
        {"first frame", 0.0f, 0.0f, 0, 110.0f, 400.0f, 75.0f, 440.0f, 16.0f, 1.0f},
        {"full until 3.44 s before the end", 0.0f, 3.4f, 0, 76.0f, 383.0f, 41.0f, 423.0f, 24.5f, 1.0f},
        {"half faded", 0.0f, 5.16f, 0, 58.4f, 374.2f, 23.4f, 414.2f, 28.9f, 0.5f},
        {"second slot starts afresh", 0.0f, 6.88f, 1, 75.0f, 400.0f, 55.0f, 440.0f, 16.0f, 1.0f},
        {"second slot half faded", 0.0f, 12.04f, 1, 23.4f, 374.2f, 3.4f, 414.2f, 28.9f, 0.5f},
        {"second slot's end", 0.0f, 13.76f, 1, 6.2f, 365.6f, -13.8f, 405.6f, 33.2f, 0.0f},
        {"timed from the first frame", 66.0f, 67.0f, 0, 100.0f, 395.0f, 65.0f, 435.0f, 18.5f, 1.0f},
    };
    for (const Case& c : cases) {
        const LensCaption caption = lensCaptionAt(c.t0, c.t);
        EXPECT_EQ(caption.slot, c.slot) << c.name;
        EXPECT_NEAR(caption.firstX, c.firstX, 1e-3) << c.name;
        EXPECT_NEAR(caption.firstY, c.firstY, 1e-3) << c.name;
        EXPECT_NEAR(caption.secondX, c.secondX, 1e-3) << c.name;
        EXPECT_NEAR(caption.secondY, c.secondY, 1e-3) << c.name;
        EXPECT_NEAR(caption.size, c.size, 1e-3) << c.name;
        EXPECT_NEAR(caption.brightness, c.brightness, 1e-4) << c.name;
    }
    // Each slot carries its own pair of lines; times 1 and 8 fall in slots 0 and 1.
    EXPECT_EQ(std::string_view(lensCaptionAt(0.0f, 1.0f).firstLine), "if i");
    EXPECT_EQ(std::string_view(lensCaptionAt(0.0f, 1.0f).secondLine), "have seen further");
    EXPECT_EQ(std::string_view(lensCaptionAt(0.0f, 8.0f).firstLine), "it is by standing");
    EXPECT_EQ(std::string_view(lensCaptionAt(0.0f, 8.0f).secondLine), "on the shoulders of giants");
}

// Beyond 13.76 s the slot index stays 1 rather than running out, and the size stays finite.
TEST(Scene6Saying, SecondSlotNeverEndsButStaysDarkPastItsEnd)
{
    // The scene lasts a little longer than the two slots: the second one goes
    // on being drawn, at brightness 0 or below, which the blending hides.
    const float late[] = {13.77f, 13.9f, 20.0f};
    for (float t : late) {
        const LensCaption caption = lensCaptionAt(0.0f, t);
        EXPECT_EQ(caption.slot, 1) << t;
        EXPECT_LE(caption.brightness, 0.0f) << t;
        EXPECT_TRUE(std::isfinite(caption.size));
    }
    // The slot boundary sits at 6.88 s: just below it is still slot 0.
    EXPECT_EQ(lensCaptionAt(0.0f, 6.8799f).slot, 0);
}

// ---- Negative flash -------------------------------------------------------------

TEST(Scene6Flash, LastsTwoSecondsFromTheLastFrameOfItsRow)
{
    struct Frame {
        SongPosition position;
        float time;
    };
    // A case feeds its frames to `observe` in order, then asks for the fraction at `at`; −1 means
    // no flash is showing.
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        float at;
        float fraction; // -1: not showing
    };
    const SongPosition trigger = songPosition(13, 0);
    // The fraction is the time since the last frame seen at the trigger row, over two seconds. For
    // example, the last trigger frame at 5.1 and `at` 7.05 give 1.95 / 2 = 0.975. Row 0 of orders
    // 12 and 14 must not trigger.
    const Case cases[] = {
        {"never triggered", {{songPosition(12, 63), 5.0f}, {songPosition(13, 1), 5.2f}}, 5.2f, -1.0f},
        {"order 13 row 0 itself", {{trigger, 5.0f}}, 5.0f, 0.0f},
        {"one second on", {{trigger, 5.0f}, {songPosition(13, 9), 6.0f}}, 6.0f, 0.5f},
        {"almost two seconds on", {{trigger, 5.0f}}, 6.99f, 0.995f},
        {"two seconds on it is over", {{trigger, 5.0f}}, 7.0f, -1.0f},
        {"timed from the row's last frame", {{trigger, 5.0f}, {trigger, 5.05f}, {trigger, 5.1f}}, 7.05f, 0.975f},
        {"row 0 of another order does nothing", {{songPosition(12, 0), 5.0f}}, 5.5f, -1.0f},
        {"the same row number in the next order neither", {{songPosition(14, 0), 5.0f}}, 5.5f, -1.0f},
    };
    for (const Case& c : cases) {
        // A new flash per case, so no trigger carries over between cases.
        NegativeFlash flash(trigger);
        for (const Frame& frame : c.frames)
            flash.observe(frame.position, frame.time);
        EXPECT_NEAR(flash.fraction(c.at), c.fraction, 1e-5) << c.name;
    }
}

// ---- Frames ---------------------------------------------------------------------

class Scene6Frames : public HeadlessContext {
protected:
    static constexpr float startTime = 66.0f;

    // A fresh scene whose first frame is at startTime, then one frame at t.
    std::vector<std::uint8_t> frameAt(SongPosition position, float t)
    {
        // Each call builds its own scene, so every frame starts from the same timing and no flash
        // state carries over.
        Scene6Lens scene;
        EXPECT_TRUE(scene.init(0, 0.0f));
        EXPECT_TRUE(scene.render(songPosition(12, 0), startTime));
        // When t is the start time, the first frame itself is returned.
        if (t != startTime) {
            EXPECT_TRUE(scene.render(position, t));
        }
        return readFrame();
    }

    // Reports the largest per-byte deviation of a[i] + b[i] from `sum`; b must be at least as long
    // as a.
    static void expectSumNear(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int sum,
                              int tolerance, const char* what)
    {
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) + int(b[i]) - sum));
        EXPECT_LE(worst, tolerance) << what;
    }
};

TEST_F(Scene6Frames, FirstFrameIsWhiteAndTheFadeIsGoneAfterASecond)
{
    // The fog is off for everything this scene draws: the fade is pure white.
    const std::vector<std::uint8_t> first = frameAt(songPosition(12, 0), startTime);
    // A minimum of 255 over every byte means every channel of every pixel is white.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 255);

    const std::vector<std::uint8_t> later = frameAt(songPosition(12, 10), startTime + 1.0f);
    // Two 40 × 40 squares of the red channel must have darkened below 240 once the fade is over.
    const int corners[][2] = {{200, 100}, {400, 300}};
    for (const auto& corner : corners)
        EXPECT_LT(mean(later, corner[0], corner[1], corner[0] + 40, corner[1] + 40, 0), 240.0);
}

TEST_F(Scene6Frames, OrderThirteenRowZeroTurnsThePictureNegativeForTwoSeconds)
{
    // Same scene time, same picture; only the song position differs.
    const float t = startTime + 6.96f;
    // 6.96 s after the start, rendered once before and once at the trigger row. At fraction 0 the
    // flash is the exact negative, so the bytes sum to 255 within 2.
    const std::vector<std::uint8_t> normal = frameAt(songPosition(12, 63), t);
    const std::vector<std::uint8_t> negative = frameAt(songPosition(13, 0), t);
    expectSumNear(normal, negative, 255, 2, "negative + picture = white");

    // Half way through the flash every pixel is mid grey, whatever was below.
    Scene6Lens scene;
    ASSERT_TRUE(scene.init(0, 0.0f));
    EXPECT_TRUE(scene.render(songPosition(12, 0), startTime));
    // One second after the trigger the fraction is 0.5, which must leave only values 126 to 129.
    EXPECT_TRUE(scene.render(songPosition(13, 0), t));
    EXPECT_TRUE(scene.render(songPosition(13, 9), t + 1.0f));
    const std::vector<std::uint8_t> halfWay = readFrame();
    const auto [lowest, highest] = std::minmax_element(halfWay.begin(), halfWay.end());
    EXPECT_GE(*lowest, 126);
    EXPECT_LE(*highest, 129);

    // Two seconds after the row the picture is itself again.
    EXPECT_TRUE(scene.render(songPosition(13, 18), t + 2.0f));
    const std::vector<std::uint8_t> after = readFrame();
    const std::vector<std::uint8_t> unflashed = frameAt(songPosition(13, 18), t + 2.0f);
    EXPECT_EQ(after, unflashed);
}

TEST_F(Scene6Frames, StarDarkensTheTopLeftCorner)
{
    // The star's solid centre covers the corner with 60 % black; further out
    // only its spikes reach, and beyond 250 pixels nothing of it.
    const std::vector<std::uint8_t> frame = frameAt(songPosition(12, 20), startTime + 3.0f);
    // Sums the three channel means of a 60 × 60 corner square and of a square 260 pixels to its
    // right.
    double corner = 0.0, open = 0.0;
    for (int c = 0; c < 3; ++c) {
        corner += mean(frame, 0, 0, 60, 60, c);
        open += mean(frame, 260, 0, 320, 60, c);
    }
    EXPECT_LT(corner, open * 0.7);
}

} // namespace
