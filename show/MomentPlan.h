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

// The frames of a recording at fps frames per second: frame k at k / fps
// with the song position heard then, from the first frame at from seconds or
// later up to (not including) to seconds, or the show's end when to is
// negative. The scene playing at the first recorded frame is drawn from its
// own first frame, unrecorded, so its animation state is the show's.
struct RecordingPlan {
    std::vector<app::ShowMoment> frames; // every frame to draw, in order
    std::size_t leadIn = 0;              // how many of them come before the first recorded one
    long firstFrame = 0;                 // k of the first recorded frame
    long endFrame = 0;                   // k just after the last; endFrame - firstFrame frames are recorded
};

// False when the show has ended by the first recorded frame; ended then
// holds that frame. A recording cut short by to may hold no frame at all.
bool planRecording(OfflineShow& show, double fps, double from, double to, RecordingPlan& plan, app::ShowMoment& ended);

// The frames first up to (not including) end of the recording whole, with
// the lead-in their first frame needs: its scene from its own first frame.
// The frames must lie within whole's recorded ones and be at least one.
RecordingPlan partOfRecording(const RecordingPlan& whole, long first, long end);

} // namespace show
