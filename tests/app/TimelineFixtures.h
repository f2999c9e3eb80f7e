#pragma once
// Timelines for the framework's tests: one of the show's shape (eight scenes
// from orders 0, 2, 4, 6, 10, 12, 14 and 16, the end at order 16, row 48,
// the bar climbing the left edge to its tip) and the same with a ninth scene
// at order 8, which the framework must take with nothing but its row. The
// factories are never called: the tests make their probe scenes themselves.

#include "app/SceneSchedule.h"

#include <array>
#include <memory>

namespace apptest {

inline std::unique_ptr<app::Scene> noScene(std::shared_ptr<texgen::TextureBatch>) { return nullptr; }

inline constexpr auto eightRows = std::to_array<app::SceneSlot>({
    {"one", 0, {400, 124, 379}, noScene},
    {"two", 2, {357, 116, 336}, noScene},
    {"three", 4, {315, 108, 293}, noScene},
    {"four", 6, {272, 100, 251}, noScene},
    {"five", 10, {229, 92, 208}, noScene},
    {"six", 12, {187, 84, 165}, noScene},
    {"seven", 14, {144, 76, 123}, noScene},
    {"eight", 16, {101, 68, 80}, noScene},
});
inline constexpr app::ShowTimeline eightScenes{eightRows, 16, 48};

inline constexpr auto nineRows = std::to_array<app::SceneSlot>({
    {"one", 0, {400, 124, 379}, noScene},
    {"two", 2, {362, 118, 343}, noScene},
    {"three", 4, {324, 112, 305}, noScene},
    {"four", 6, {286, 106, 267}, noScene},
    {"new", 8, {248, 100, 229}, noScene},
    {"five", 10, {210, 94, 191}, noScene},
    {"six", 12, {172, 88, 153}, noScene},
    {"seven", 14, {134, 82, 115}, noScene},
    {"eight", 16, {101, 68, 80}, noScene},
});
inline constexpr app::ShowTimeline nineScenes{nineRows, 16, 48};

static_assert(app::wellFormed(eightScenes) && app::wellFormed(nineScenes));

} // namespace apptest
