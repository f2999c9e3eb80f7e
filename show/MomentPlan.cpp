#include "show/MomentPlan.h"

#include "app/SceneSchedule.h"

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
    const std::size_t endedAt = app::firstEndedMoment(moments);
    if (endedAt < moments.size()) {
        ended = moments[endedAt];
        return false;
    }
    const app::ShowMoment last = moments.back();
    plan.scene = app::chooseScene(last.order, last.row);
    plan.frames.assign(moments.begin() + std::ptrdiff_t(app::sceneStartMoment(moments)), moments.end());
    plan.firstTime = plan.frames.front().time;
    return true;
}

} // namespace show
