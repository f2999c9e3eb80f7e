#pragma once
// The frames that draw one moment of the show as `dunes frame` does: the
// scene the schedule picks at that moment, from its own first frame on at a
// steady frame rate, so that its first-frame time, hits and decays are what
// the show would have; then the moment itself. The tool and the browser's
// page both draw a moment from this plan.

#include "app/LeadIn.h"
#include "show/OfflineShow.h"

#include <vector>

namespace show {

struct MomentPlan {
    std::vector<app::ShowMoment> frames; // the ones to draw, in order; the last is the moment
    int scene = 0;                       // index of the scene drawn
    double firstTime = 0.0;              // the time of frames.front()
};

// Plans the moment time (seconds, 0 or more) at fps frames per second; the
// song position comes from the show (seeked forward as it goes) unless
// fixedOrder is 0 or more, which pins order and row for every frame. False
// when the show has ended by one of the frames; ended then holds that frame.
bool planMoment(OfflineShow& show, double time, double fps, int fixedOrder, int fixedRow, MomentPlan& plan,
                app::ShowMoment& ended);

} // namespace show
