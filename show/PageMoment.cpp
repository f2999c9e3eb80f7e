#include "show/PageMoment.h"

#include "platform/Page.h"
#include "show/PageRefusal.h"
#include "show/PageSlices.h"
#include "show/ShowStart.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

namespace show {

namespace {

constexpr double momentFps = 30.0; // dunes frame's default

} // namespace

int PageMoment::open(double time)
{
    time_ = time;
    std::string error;
    // The page's display is its canvas: it fails to open only without WebGL.
    if (!show_.open(error))
        return refuseOnPage(3, noWebGl);
    app::ShowMoment ended{};
    if (!planMoment(show_, time, momentFps, -1, 0, plan_, ended))
        return refuseAddress(showEndedReason());
    return 0;
}

bool PageMoment::frame()
{
    const std::int64_t until = sliceEnd();
    // The frames before the moment only leave the scene's state behind:
    // moved on unseen (behind the page's progress bar), as the live show's
    // lead-in is.
    const std::size_t last = plan_.frames.size() - 1;
    while (next_ < last && platform::counterNow() < until) {
        const std::size_t run = std::min(leadInRun, last - next_);
        if (!show_.leadIn(std::span(plan_.frames).subspan(next_, run)))
            return false;
        next_ += run;
    }
    if (next_ < last) {
        platform::tellPage("loading", double(next_) / double(plan_.frames.size()));
        return true;
    }
    const app::ShowMoment& moment = plan_.frames[last];
    show_.drawFrameAt(moment.time, moment.order, moment.row);
    std::printf("scene %d at order %d, row %d, %.3f s (drawn from %.3f s)\n", plan_.scene + 1, moment.order, moment.row,
                time_, plan_.firstTime);
    platform::tellPage("moment", plan_.scene + 1);
    return false;
}

} // namespace show
