#include "show/MomentPlan.h"

#include "show/ShowTimeline.h"

namespace show {

bool planMoment(OfflineShow& show, double time, double fps, int fixedOrder, int fixedRow, MomentPlan& plan,
                app::ShowMoment& ended)
{
    const std::vector<double> times = app::leadInTimes(time, fps);
    std::vector<app::ShowMoment> moments(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (fixedOrder >= 0) {
            moments[k] = {times[k], fixedOrder, fixedRow};
        } else {
            show.seek(times[k]);
            moments[k] = {times[k], show.order(), show.row()};
        }
    }
    // The show ends at the first frame that reaches its end, even though the
    // song itself would wrap around and go on.
    const std::size_t endedAt = app::firstEndedMoment(timeline, moments);
    if (endedAt < moments.size()) {
        ended = moments[endedAt];
        return false;
    }
    const app::ShowMoment last = moments.back();
    plan.scene = timeline.chooseScene(last.order, last.row);
    plan.frames.assign(moments.begin() + std::ptrdiff_t(app::sceneStartMoment(timeline, moments)), moments.end());
    plan.firstTime = plan.frames.front().time;
    return true;
}

bool planRecording(OfflineShow& show, double fps, double from, double to, RecordingPlan& plan, app::ShowMoment& ended)
{
    // The lead-in times are k / fps for every k / fps < from: the first
    // recorded frame is the next k.
    const long first = long(app::leadInTimes(from, fps).size()) - 1;
    MomentPlan start;
    if (!planMoment(show, double(first) / fps, fps, -1, 0, start, ended))
        return false;
    plan.frames = std::move(start.frames);
    plan.leadIn = plan.frames.size() - 1;
    plan.firstFrame = first;
    plan.endFrame = first + 1;
    if (to >= 0.0 && double(first) / fps >= to) {
        plan.endFrame = first; // nothing to record before to
        return true;
    }
    // As in planMoment, the show ends at the first frame that reaches its end.
    for (; to < 0.0 || double(plan.endFrame) / fps < to; ++plan.endFrame) {
        const double time = double(plan.endFrame) / fps;
        show.seek(time);
        const app::ShowMoment moment{time, show.order(), show.row()};
        if (timeline.chooseScene(moment.order, moment.row) == app::endOfShow)
            break;
        plan.frames.push_back(moment);
    }
    return true;
}

RecordingPlan partOfRecording(const RecordingPlan& whole, long first, long end)
{
    // whole.frames holds every frame from its lead-in's start on, one per
    // k: the scene of any later frame started within it.
    const long drawnFirst = whole.firstFrame - long(whole.leadIn);
    const std::size_t at = std::size_t(first - drawnFirst);
    const std::span<const app::ShowMoment> upTo(whole.frames.data(), at + 1);
    const std::size_t start = app::sceneStartMoment(timeline, upTo);
    RecordingPlan part;
    part.frames.assign(whole.frames.begin() + std::ptrdiff_t(start),
                       whole.frames.begin() + std::ptrdiff_t(end - drawnFirst));
    part.leadIn = at - start;
    part.firstFrame = first;
    part.endFrame = end;
    return part;
}

} // namespace show
