#include "app/PlayerBar.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Up on a key or a move, full for 2 s, faded out over the next half second,
// and asleep otherwise: the main loop wakes for it only while it changes.
TEST(PlayerBar, ShowsFor2SecondsThenFades)
{
    PlayerBar bar;
    EXPECT_EQ(bar.opacity(5.0), 0.0) << "no bar before any key";
    EXPECT_GT(bar.secondsToChange(5.0), 60.0);
    bar.wake(10.0);
    struct Case {
        double at;
        double opacity;
        double toChange;
    };
    const Case cases[] = {
        {10.0, 1.0, 2.0}, {11.5, 1.0, 0.5}, {12.0, 1.0, 1.0 / 30}, {12.25, 0.5, 1.0 / 30}, {12.5, 0.0, 1e9},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(bar.opacity(c.at), c.opacity, 1e-9) << c.at;
        EXPECT_NEAR(bar.secondsToChange(c.at), c.toChange, 1e-9) << c.at;
    }
    bar.wake(12.25); // a move while it fades brings it back whole
    EXPECT_EQ(bar.opacity(12.3), 1.0);
}

// The pointer in the drawable, through the picture's place (black bars
// beside it, y counted by OpenGL from the bottom), to the show's 640 x 480.
TEST(PlayerBar, ThePointerOnTheBarPointsAtAPartOfTheShow)
{
    const Picture between{240, 0, 1440, 1080}; // 1920 x 1080, bars left and right
    struct Case {
        int x, y;
        bool onBar;
        double part;
    };
    const Case cases[] = {
        {240 + 720, 1075, true, 0.5},            // the middle of the track
        {240 + 54, 1000, true, 0.0},             // the track's left end, at show x 24
        {240 + 1386, 1000, true, 1.0},           // its right end
        {240 + 1439, 1000, true, 1.0},           // right of the track, still the bar
        {100, 1000, false, 0.0},                 // on the black bar beside the picture
        {240 + 720, 900, false, 0.5},            // above the bar (show y 400)
        {240 + 720, int(420 * 2.25), true, 0.5}, // its top edge
    };
    for (const Case& c : cases) {
        const ShowPoint point = showPointAt(between, 1080, c.x, c.y);
        EXPECT_EQ(PlayerBar::onBar(point), c.onBar) << c.x << "," << c.y;
        if (c.onBar) {
            EXPECT_NEAR(PlayerBar::partAt(point), c.part, 1e-9) << c.x << "," << c.y;
        }
    }
    // A picture above and below black bars: y moves by the bar's height.
    const Picture tall{0, 100, 1024, 768};
    const ShowPoint point = showPointAt(tall, 968, 512, 100 + 700);
    EXPECT_NEAR(point.x, 320.0, 1e-9);
    EXPECT_NEAR(point.y, 700.0 / 1.6, 1e-9);
}

} // namespace
