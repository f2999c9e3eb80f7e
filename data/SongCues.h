#pragma once
// The rows of the embedded song the pictures react to, 71 in all. The song's
// generator (tools/gen_song) strikes a drum on each and refuses a score that
// does not; the scenes time their jumps, flashes and steps by them.

#include <array>
#include <span>

namespace data {

// Order 1, the build: the light bulb's stabs, on which the line grid flashes.
inline constexpr int bulbOrder = 1;
inline constexpr std::array<int, 3> bulbStabRows{48, 60, 62};

// Orders 2 and 3, the drop: the beat the crystal jumps to, entering and then
// answered.
inline constexpr int beatEntryOrder = 2;
inline constexpr std::array<int, 10> beatEntryRows{0, 6, 10, 12, 16, 32, 38, 42, 44, 48};
inline constexpr int beatAnswerOrder = 3;
inline constexpr std::array<int, 10> beatAnswerRows{0, 6, 12, 30, 32, 38, 46, 48, 58, 60};

// Orders 4 to 9: the groove, the same rows in every order; the blob's bars
// switch phase and the petal snaps on them.
inline constexpr int grooveFirstOrder = 4;
inline constexpr int grooveLastOrder = 9;
inline constexpr std::array<int, 7> grooveRows{0, 6, 16, 32, 38, 48, 62};

// Orders 10 and 11: the title's accents, on which its spin jumps.
inline constexpr int titleFirstOrder = 10;
inline constexpr int titleLastOrder = 11;
inline constexpr std::array<int, 2> titleAccentRows{0, 32};

// Row 0 alone: the lens's negative flash (order 13) and the closing chord
// (order 16).
inline constexpr int lensFlashOrder = 13;
inline constexpr int closingChordOrder = 16;
inline constexpr std::array<int, 1> firstRowOnly{0};

// Every order with cues, with its rows, for walking them all.
struct CueOrder {
    int order;
    std::span<const int> rows;
};
inline constexpr std::array<CueOrder, 13> cueOrders{{
    {bulbOrder, bulbStabRows},
    {beatEntryOrder, beatEntryRows},
    {beatAnswerOrder, beatAnswerRows},
    {grooveFirstOrder, grooveRows},
    {grooveFirstOrder + 1, grooveRows},
    {grooveFirstOrder + 2, grooveRows},
    {grooveFirstOrder + 3, grooveRows},
    {grooveFirstOrder + 4, grooveRows},
    {grooveLastOrder, grooveRows},
    {titleFirstOrder, titleAccentRows},
    {titleLastOrder, titleAccentRows},
    {lensFlashOrder, firstRowOnly},
    {closingChordOrder, firstRowOnly},
}};
static_assert(grooveFirstOrder + 5 == grooveLastOrder && titleFirstOrder + 1 == titleLastOrder,
              "cueOrders lists each order of the groove and the title once");

} // namespace data
