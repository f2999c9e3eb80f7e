#include "app/SceneSchedule.h"
#include "TimelineFixtures.h"
#include "app/Scene.h"

#include <gtest/gtest.h>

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

TEST(SceneSchedule, TimelinesThatCannotBePlayedAreNotWellFormed)
{
    const auto rows = apptest::eightRows;
    auto withOrders = [&](int first, int second) {
        auto copy = rows;
        copy[0].firstOrder = first;
        copy[1].firstOrder = second;
        return copy;
    };
    const auto late = withOrders(1, 2);       // nothing plays from order 0
    const auto backwards = withOrders(0, 18); // after the third's order
    const auto same = withOrders(0, 0);       // two scenes at one order
    auto unnamed = rows;
    unnamed[3].name = "";
    EXPECT_FALSE(wellFormed({late, 16, 48}));
    EXPECT_FALSE(wellFormed({backwards, 16, 48}));
    EXPECT_FALSE(wellFormed({same, 16, 48}));
    EXPECT_FALSE(wellFormed({unnamed, 16, 48}));
    EXPECT_FALSE(wellFormed({rows, 15, 0})); // the last scene starts after the end
    EXPECT_FALSE(wellFormed({std::span<const SceneSlot>(), 16, 48}));
    EXPECT_TRUE(wellFormed({rows, 16, 0}));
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
