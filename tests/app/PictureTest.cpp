// Where the show's 4:3 picture lies in a drawable of any size, and how the
// step-down of a slow renderer sizes it.

#include "app/Picture.h"
#include "app/StepDown.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

TEST(Picture, TheLargest4By3RectangleCentredInTheDrawable)
{
    struct Case {
        int drawableWidth, drawableHeight;
        Picture picture;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},                                  // 16:9: bars left and right
        {2560, 1440, {320, 0, 1920, 1440}}, {1000, 600, {100, 0, 800, 600}}, // a resized window
        {1280, 1024, {0, 32, 1280, 960}},                                    // 5:4: bars above and below
        {641, 480, {0, 0, 640, 480}},                                        // the odd pixel goes to the right-hand bar
        {100, 100, {0, 12, 100, 75}},       {1, 1, {0, 0, 1, 1}},            // rounded, never empty
        {0, 0, {0, 0, 640, 480}},                                            // no drawable: the show's size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureIn(c.drawableWidth, c.drawableHeight), c.picture)
            << c.drawableWidth << " x " << c.drawableHeight;
    }
}

TEST(Picture, PixelMeasuresFollowThePicturesHeight)
{
    setCurrentPicture(pictureIn(640, 480));
    EXPECT_EQ(devicePixels(1.5f), 1.5f);
    EXPECT_FALSE(currentPicture().large());
    setCurrentPicture(pictureIn(1920, 1080));
    EXPECT_EQ(devicePixels(1.5f), 3.375f);
    EXPECT_TRUE(currentPicture().large());
    setCurrentPicture(pictureIn(1280, 960)); // twice the height is not yet large
    EXPECT_FALSE(currentPicture().large());
    setCurrentPicture(Picture{});
}

// Frames at a steady rate for a while; the heights the step-down gave.
int runAt(StepDown& stepDown, double& clock, double rate, double seconds, int native)
{
    int height = native;
    for (double end = clock + seconds; clock < end; clock += 1.0 / rate)
        height = stepDown.frame(clock, native);
    return height;
}

TEST(StepDown, ASlowRateDrawsSmallerNeverBelowTheFloorAndComesBack)
{
    StepDown stepDown(480);
    double clock = 0.0;
    // Fast enough: the native picture stays.
    EXPECT_EQ(runAt(stepDown, clock, 60.0, 5.0, 1080), 1080);
    // Under 24 for two whole seconds (the first window still held fast
    // frames): smaller, towards 30 frames per second at
    // a cost that goes with the area (10 fps: 1080 x sqrt(1/3) = 623).
    EXPECT_EQ(runAt(stepDown, clock, 10.0, 4.5, 1080), 600);
    EXPECT_EQ(stepDown.height() % StepDown::heightStep, 0);
    // Slower still: never below the floor.
    EXPECT_EQ(runAt(stepDown, clock, 2.0, 10.0, 1080), 480);
    // The rate recovers: back up step by step, as long as the larger
    // picture promises 30 frames per second, up to the native size.
    EXPECT_EQ(runAt(stepDown, clock, 200.0, 30.0, 1080), 1080);
}

TEST(StepDown, ARateJustOverTheLimitHoldsItsSize)
{
    StepDown stepDown(480);
    double clock = 0.0;
    EXPECT_EQ(runAt(stepDown, clock, 15.0, 2.1, 960), 672);
    // 26 fps at 672: a step up (840) would promise 26 x (672 / 840)^2 = 17.
    EXPECT_EQ(runAt(stepDown, clock, 26.0, 20.0, 960), 672);
}

TEST(StepDown, ANewDrawableStartsFromItsOwnSize)
{
    StepDown stepDown(480);
    double clock = 0.0;
    EXPECT_LT(runAt(stepDown, clock, 10.0, 2.5, 1080), 1080);
    EXPECT_EQ(stepDown.frame(clock, 600), 600); // the window was made smaller
    // A floor above the drawable's own picture keeps that picture.
    EXPECT_EQ(runAt(stepDown, clock, 5.0, 5.0, 360), 360);
}

} // namespace
