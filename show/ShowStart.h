#pragma once
// Where the live show starts when asked to begin at a moment other than 0:
// the song is heard from that moment on, and the scene of that moment has
// first drawn, unseen, the frames that lead up to it, as `dunes frame` draws
// them (from the scene's own first frame, at a steady frame rate, with the
// song position a listener would have heard at each).

#include "app/LeadIn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace show {

struct ShowStart {
    double time = 0.0;                   // seconds into the show
    std::int64_t songFrame = 0;          // the frame of the song heard at time
    std::vector<app::ShowMoment> leadIn; // the frames before time, oldest first
};

// Finds the song positions up to time by mixing the song offline, unheard.
// False with a reason when the show has ended by then.
bool planShowStart(double time, ShowStart& start, std::string& error);

} // namespace show
