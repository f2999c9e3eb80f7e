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
    hatChannel = 2, // closed and open hats: each hit chokes the one before
    bassChannel = 3,
    padChannel = 4,          // the pads take turns: a new chord starts on the
    padAlternateChannel = 5, // pair that is silent while the other fades
    leadChannel = 6,
    arpChannel = 7,
    crashChannel = 8,              // rings on under the hats
    counterChannel = 9,            // a second line against the lead
    padRightChannel = 10,          // each pad channel's chord again, right,
    padAlternateRightChannel = 11, // a row later: the stereo width of the pads
};

// The 17-entry order table.
std::vector<std::uint8_t> songOrders();
// All 17 patterns, one per order; false with a message in `error` when a line of the
// score cannot be read.
bool composePatterns(std::vector<Pattern>& patterns, std::string& error);

} // namespace gensong
