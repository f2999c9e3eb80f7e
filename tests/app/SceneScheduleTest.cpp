#include "app/SceneSchedule.h"
#include "TimelineFixtures.h"
#include "app/Scene.h"

#include <gtest/gtest.h>

#include <utility>

using namespace app;

namespace {

TEST(SceneSchedule, OrderAndRowPickTheScene)
{
    struct Case {
        int order;
        int row;
        int scene; // 1..8, or 0 for the end of the show
    };
    const Case cases[] = {
        {0, 0, 1},  {1, 63, 1},  {2, 0, 2},   {3, 63, 2},  {4, 0, 3},  {5, 10, 3},  {6, 0, 4},   {9, 63, 4},
        {10, 0, 5}, {11, 63, 5}, {12, 0, 6},  {13, 63, 6}, {14, 0, 7}, {15, 47, 7}, {15, 48, 7}, {15, 63, 7},
        {16, 0, 8}, {16, 47, 8}, {16, 48, 0}, {16, 63, 0}, {17, 0, 0}, {17, 48, 0}, {255, 0, 0}, {255, 200, 0},
    };
    for (const Case& c : cases) {
        const int chosen = apptest::eightScenes.chooseScene(c.order, c.row);
        EXPECT_EQ(chosen == endOfShow ? 0 : chosen + 1, c.scene) << "order " << c.order << " row " << c.row;
    }
}

// A scene that starts part-way through an order (the ninth row, "new", from
// order 8, row 32) takes over on that row, not on the order.
TEST(SceneSchedule, ASceneStartsOnItsRow)
{
    struct Case {
        int order;
        int row;
        const char* scene;
    };
    const Case cases[] = {
        {6, 0, "four"}, {8, 0, "four"}, {8, 31, "four"}, {8, 32, "new"},    {8, 63, "new"},
        {9, 0, "new"},  {9, 63, "new"}, {10, 0, "five"}, {16, 47, "eight"},
    };
    for (const Case& c : cases) {
        const int chosen = apptest::nineScenes.chooseScene(c.order, c.row);
        ASSERT_NE(chosen, endOfShow) << "order " << c.order << " row " << c.row;
        EXPECT_STREQ(apptest::nineScenes.scenes[std::size_t(chosen)].name, c.scene)
            << "order " << c.order << " row " << c.row;
    }
}

TEST(SceneSchedule, TimelinesThatCannotBePlayedAreNotWellFormed)
{
    const auto rows = apptest::eightRows;
    // The first two rows starting at order, row pairs first and second.
    auto withStarts = [&](std::pair<int, int> first, std::pair<int, int> second) {
        auto copy = rows;
        copy[0].firstOrder = first.first;
        copy[0].firstRow = first.second;
        copy[1].firstOrder = second.first;
        copy[1].firstRow = second.second;
        return copy;
    };
    const auto late = withStarts({1, 0}, {2, 0});        // nothing plays from order 0
    const auto lateRow = withStarts({0, 1}, {2, 0});     // nor from its row 0
    const auto backwards = withStarts({0, 0}, {18, 0});  // after the third's order
    const auto same = withStarts({0, 0}, {0, 0});        // two scenes at one position
    const auto rowBeyond = withStarts({0, 0}, {1, 256}); // no order has row 256
    const auto rowBelow = withStarts({0, 0}, {2, -1});
    const auto sameOrder = withStarts({0, 0}, {0, 32}); // later in the same order: fine
    auto unnamed = rows;
    unnamed[3].name = "";
    for (const auto& bad : {late, lateRow, backwards, same, rowBeyond, rowBelow, unnamed})
        EXPECT_FALSE(wellFormed({bad, 16, 48})) << "first " << bad[0].firstOrder << "." << bad[0].firstRow
                                                << ", second " << bad[1].firstOrder << "." << bad[1].firstRow;
    EXPECT_TRUE(wellFormed({sameOrder, 16, 48}));
    EXPECT_FALSE(wellFormed({rows, 15, 0})); // the last scene starts after the end
    EXPECT_FALSE(wellFormed({rows, 16, 0})); // ... or on it, and never plays
    EXPECT_FALSE(wellFormed({std::span<const SceneSlot>(), 16, 48}));
    EXPECT_TRUE(wellFormed({rows, 16, 1}));
}

TEST(SongPosition, OrderTimes256PlusRow)
{
    EXPECT_EQ(songPosition(3, 5), 773);
    EXPECT_EQ(songPosition(0, 0), 0);
    EXPECT_EQ(songPosition(16, 48), 4144);
    EXPECT_EQ(positionOrder(773), 3);
    EXPECT_EQ(positionRow(773), 5);
}

} // namespace
