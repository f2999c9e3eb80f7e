#pragma once
// Which scene the song position selects, and where the show ends.

#include <array>

namespace app {

constexpr int sceneCount = 8;
constexpr int showEndOrder = 16;
constexpr int showEndRow = 48;
constexpr int endOfShow = -1;

// The first order of scenes 2..8 (scene 1 starts at order 0).
constexpr std::array<int, sceneCount - 1> sceneFirstOrder = {2, 4, 6, 10, 12, 14, 16};

// Index 0..7 of the scene for an order below 16.
constexpr int sceneForOrder(int order)
{
    int scene = 0;
    while (scene < sceneCount - 1 && order >= sceneFirstOrder[std::size_t(scene)])
        ++scene;
    return scene;
}

// The scene index for order and row, or endOfShow from order 16, row 48 on.
constexpr int chooseScene(int order, int row)
{
    if (order >= showEndOrder && row >= showEndRow)
        return endOfShow;
    return sceneForOrder(order);
}

} // namespace app
