#include "scenes/Scene8Closing.h"
#include "HeadlessContext.h"

#include <cmath>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

TEST(Scene8Panel, TurnsTwoDegreesASecondAndIsBlackFromFourSecondsOn)
{
    struct Case {
        float t0;
        float t;
        float angle;
        float brightness;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},   {0.0f, 1.0f, 2.0f, 0.75f},    {0.0f, 2.0f, 4.0f, 0.5f},
        {0.0f, 3.9f, 7.8f, 0.025f}, {0.0f, 4.0f, 8.0f, 0.0f},     {0.0f, 4.5f, 9.0f, 0.0f},
        {0.0f, 30.0f, 60.0f, 0.0f}, {112.0f, 112.0f, 0.0f, 1.0f}, {112.0f, 114.0f, 4.0f, 0.5f},
    };
    for (const Case& c : cases) {
        const PanelPose pose = closingPanelAt(c.t0, c.t);
        EXPECT_NEAR(pose.angleDegrees, c.angle, 1e-5) << c.t0 << " " << c.t;
        EXPECT_NEAR(pose.brightness, c.brightness, 1e-5) << c.t0 << " " << c.t;
        EXPECT_GE(pose.brightness, 0.0f);
    }
}

class Scene8Frames : public HeadlessContext {
protected:
    void SetUp() override
    {
        HeadlessContext::SetUp();
        ASSERT_TRUE(scene.init(0, 0.0f));
    }

    std::vector<std::uint8_t> frameAt(float sinceStart)
    {
        EXPECT_TRUE(scene.render(songPosition(16, 0), startTime + sinceStart));
        return readFrame();
    }

    // What the panel adds to the captions-only frame: its total and its
    // centre, as an angle (degrees, y downwards) about the top-left corner.
    struct PanelLayer {
        double total;
        double angle;
    };
    static PanelLayer panelLayer(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& captionsOnly)
    {
        double total = 0.0, sumX = 0.0, sumY = 0.0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (std::size_t(y) * 640 + std::size_t(x)) * 3 + std::size_t(c);
                    const double v = double(frame[i]) - double(captionsOnly[i]);
                    total += v;
                    sumX += v * x;
                    sumY += v * y;
                }
        return {total, total > 0.0 ? std::atan2(sumY / total, sumX / total) * 180.0 / 3.141592653589793 : 0.0};
    }

    Scene8Closing scene;
    const float startTime = 110.0f;
};

TEST_F(Scene8Frames, PanelTurnsClockwiseAboutTheCornerAndFadesToBlackByFourSeconds)
{
    const std::vector<std::uint8_t> upright = frameAt(0.0f);
    const std::vector<std::uint8_t> oneSecond = frameAt(1.0f);
    const std::vector<std::uint8_t> threeSeconds = frameAt(3.0f);
    const std::vector<std::uint8_t> fourSeconds = frameAt(4.0f);
    const std::vector<std::uint8_t> captionsOnly = frameAt(4.5f);

    // From 4 s on the panel adds nothing at all.
    EXPECT_EQ(fourSeconds, captionsOnly);

    const PanelLayer at0 = panelLayer(upright, captionsOnly);
    const PanelLayer at1 = panelLayer(oneSecond, captionsOnly);
    const PanelLayer at3 = panelLayer(threeSeconds, captionsOnly);
    ASSERT_GT(at0.total, 1e6);
    // The panel is centred: its weight sits near the screen's middle.
    EXPECT_NEAR(at0.angle, std::atan2(240.0, 320.0) * 180.0 / 3.141592653589793, 1.0);
    // Clockwise on screen: the angle below the top edge grows by 2 a second.
    EXPECT_NEAR(at1.angle - at0.angle, 2.0, 0.3);
    EXPECT_NEAR(at3.angle - at0.angle, 6.0, 0.4);
    // Brightness 1 - t / 4.
    EXPECT_NEAR(at1.total / at0.total, 0.75, 0.02);
    EXPECT_NEAR(at3.total / at0.total, 0.25, 0.02);

    // Nothing of the panel reaches left of x = 80 while it stands upright.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(mean(upright, 0, 0, 80, 480, channel), 0.0);
}

TEST_F(Scene8Frames, CaptionsStayPutAtTheFoggedWhite)
{
    frameAt(0.0f);
    const std::vector<std::uint8_t> early = frameAt(4.5f);
    const std::vector<std::uint8_t> late = frameAt(5.2f);
    EXPECT_EQ(early, late);

    // Rows of each line: glyphs 32 high at y = 210 and y = 280, between
    // x = 96 .. 544 and 128 .. 512; the fog leaves 400 / 480 of white.
    struct Band {
        int x0, y0, x1, y1;
    };
    const Band lines[] = {{96, 210, 544, 242}, {128, 280, 512, 312}};
    for (const Band& line : lines) {
        int brightest = 0;
        for (int y = line.y0; y < line.y1; ++y)
            for (int x = line.x0; x < line.x1; ++x)
                brightest = std::max(brightest, int(late[(std::size_t(y) * 640 + std::size_t(x)) * 3]));
        EXPECT_NEAR(brightest, 212, 4) << line.y0;
    }
    // Left of and between the lines: black.
    EXPECT_EQ(mean(late, 0, 0, 640, 205, 0), 0.0);
    EXPECT_EQ(mean(late, 0, 245, 640, 275, 0), 0.0);
    EXPECT_EQ(mean(late, 0, 315, 640, 480, 0), 0.0);
    EXPECT_EQ(mean(late, 0, 205, 94, 315, 0), 0.0);
    EXPECT_EQ(mean(late, 546, 205, 640, 315, 0), 0.0);
}

} // namespace
