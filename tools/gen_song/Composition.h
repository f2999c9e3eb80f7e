#pragma once
// "Over the dunes": the notes. A minor, 138 BPM, speed 6 (four rows a beat,
// sixteen rows a bar, four bars a pattern).

#include "SongModule.h"

#include <string>
#include <vector>

namespace gensong {

enum SongChannel : int {
    kickChannel = 0,
    snareChannel = 1,
    cymbalChannel = 2, // hats and crashes share it: a crash silences the hats while it rings
    bassChannel = 3,
    padLowChannel = 4,
    padHighChannel = 5,
    leadChannel = 6,
    arpChannel = 7,
};

// The 17-entry order table.
std::vector<std::uint8_t> songOrders();
// All 15 patterns; false with a message in `error` when a line of the
// score cannot be read.
bool composePatterns(std::vector<Pattern>& patterns, std::string& error);

} // namespace gensong
