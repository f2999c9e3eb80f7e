#include "show/MomentPlan.h"

#include "app/SceneSchedule.h"

namespace show {

bool planMoment(OfflineShow& show, double time, double fps, int fixedOrder, int fixedRow, MomentPlan& plan,
                MomentFrame& ended)
{
    // The frames leading up to the moment, then the moment itself.
    std::vector<MomentFrame> all;
    for (long k = 0; double(k) / fps < time; ++k)
        all.push_back({double(k) / fps, 0, 0});
    all.push_back({time, 0, 0});

    // The show ends at the first frame that reaches its end, even though the
    // song itself would wrap around and go on.
    for (MomentFrame& frame : all) {
        if (fixedOrder >= 0) {
            frame.order = fixedOrder;
            frame.row = fixedRow;
        } else {
            show.seek(frame.time);
            frame.order = show.order();
            frame.row = show.row();
        }
        if (app::chooseScene(frame.order, frame.row) == app::endOfShow) {
            ended = frame;
            return false;
        }
    }
    const MomentFrame last = all.back();
    plan.scene = app::chooseScene(last.order, last.row);
    std::size_t first = all.size() - 1;
    while (first > 0 && app::chooseScene(all[first - 1].order, all[first - 1].row) == plan.scene)
        --first;
    plan.frames.assign(all.begin() + std::ptrdiff_t(first), all.end());
    plan.firstTime = plan.frames.front().time;
    return true;
}

} // namespace show
