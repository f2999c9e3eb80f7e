#pragma once
// Timelines for the framework's tests: one of the show's shape (eight scenes
// from orders 0, 2, 4, 6, 10, 12, 14 and 16, the end at order 16, row 48,
// the bar climbing the left edge to its tip) and the same with a ninth scene
// from order 8, row 32, which the framework must take with nothing but its
// row. The
// factories are never called: the tests make their probe scenes themselves.

#include "app/SceneSchedule.h"

#include <array>
#include <memory>

namespace apptest {

inline std::unique_ptr<app::Scene> noScene(std::shared_ptr<texgen::TextureBatch>) { return nullptr; }

inline constexpr auto eightRows = std::to_array<app::SceneSlot>({
    {"one", 0, 0, {400, 124, 379}, noScene},
    {"two", 2, 0, {357, 116, 336}, noScene},
    {"three", 4, 0, {315, 108, 293}, noScene},
    {"four", 6, 0, {272, 100, 251}, noScene},
    {"five", 10, 0, {229, 92, 208}, noScene},
    {"six", 12, 0, {187, 84, 165}, noScene},
    {"seven", 14, 0, {144, 76, 123}, noScene},
    {"eight", 16, 0, {101, 68, 80}, noScene},
});
inline constexpr app::ShowTimeline eightScenes{eightRows, 16, 48};

inline constexpr auto nineRows = std::to_array<app::SceneSlot>({
    {"one", 0, 0, {400, 124, 379}, noScene},
    {"two", 2, 0, {362, 118, 343}, noScene},
    {"three", 4, 0, {324, 112, 305}, noScene},
    {"four", 6, 0, {286, 106, 267}, noScene},
    {"new", 8, 32, {248, 100, 229}, noScene},
    {"five", 10, 0, {210, 94, 191}, noScene},
    {"six", 12, 0, {172, 88, 153}, noScene},
    {"seven", 14, 0, {134, 82, 115}, noScene},
    {"eight", 16, 0, {101, 68, 80}, noScene},
});
inline constexpr app::ShowTimeline nineScenes{nineRows, 16, 48};

static_assert(app::wellFormed(eightScenes) && app::wellFormed(nineScenes));

} // namespace apptest
