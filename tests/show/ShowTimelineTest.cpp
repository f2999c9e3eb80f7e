// The show's timeline in song positions and in seconds: the seconds it
// works out from the song's tempo are where the player really gets there,
// and the facts the build hands the page and the test scripts
// (tools/show_facts, run by cmake/ShowFacts.cmake) are the C++ ones.

#include "show/ShowTimeline.h"
#include "show/OfflineShow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using show::timeline;

TEST(ShowTimeline, EachSceneAndTheEndAreHeardFromTheSecondsWorkedOut)
{
    show::OfflineShow clock; // its song only: seeking needs no frames drawn
    std::string error;
    ASSERT_TRUE(clock.open(error)) << error;
    const double block = double(show::blockFrames) / app::outputRate;
    // In time order, as the song plays: a block before each scene's first
    // second the scene before it still plays.
    for (int scene = 1; scene < show::sceneCount; ++scene) {
        const app::SceneSlot& slot = timeline.scenes[std::size_t(scene)];
        const double from = show::heardFromSeconds(slot.firstOrder, slot.firstRow);
        clock.seek(from - block);
        EXPECT_EQ(timeline.chooseScene(clock.order(), clock.row()), scene - 1) << "before scene " << scene + 1;
        clock.seek(from);
        EXPECT_EQ(clock.order(), slot.firstOrder) << "scene " << scene + 1 << " at " << from << " s";
        EXPECT_EQ(clock.row(), slot.firstRow) << "scene " << scene + 1 << " at " << from << " s";
    }
    clock.seek(show::showEndSeconds - block);
    EXPECT_EQ(timeline.chooseScene(clock.order(), clock.row()), show::sceneCount - 1);
    clock.seek(show::showEndSeconds);
    EXPECT_EQ(timeline.chooseScene(clock.order(), clock.row()), app::endOfShow) << show::showEndSeconds << " s";
}

TEST(ShowTimeline, FrameCountsAreTheFramesBeforeTheEnd)
{
    for (const int fps : {1, 4, 24, 30, 60}) {
        const long frames = show::showFrameCount(fps);
        EXPECT_LT(double(frames - 1) / fps, show::showEndSeconds) << fps << " fps: the last frame plays";
        EXPECT_GE(double(frames) / fps, show::showEndSeconds) << fps << " fps: the next has ended";
    }
}

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

TEST(ShowTimeline, TheBuildExportsTheSameFacts)
{
    std::string names;
    std::string firsts;
    for (const app::SceneSlot& slot : timeline.scenes) {
        names += (names.empty() ? "" : " ") + std::string(slot.name);
        firsts += (firsts.empty() ? "" : " ") + seconds(show::heardFromSeconds(slot.firstOrder, slot.firstRow));
    }
    EXPECT_EQ(DUNES_SCENE_COUNT, show::sceneCount);
    EXPECT_EQ(std::string(DUNES_SCENE_NAMES), names);
    EXPECT_EQ(std::string(DUNES_SCENE_FIRST_SECONDS), firsts);
    EXPECT_EQ(DUNES_SHOW_END_ORDER, show::showEndOrder);
    EXPECT_EQ(DUNES_SHOW_END_ROW, show::showEndRow);
    EXPECT_EQ(std::string(DUNES_SHOW_END_SECONDS), seconds(show::showEndSeconds));
}

} // namespace
