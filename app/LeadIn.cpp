/*
 * Builds the frame times that replay the show up to a moment, and scans moments through
 * ShowTimeline::chooseScene for where the show ends and where the last moment's scene begins.
 */
#include "app/LeadIn.h"

namespace app {

std::vector<double> leadInTimes(double time, double fps)
{
    std::vector<double> times;
    // E.g. time 0.05 at 30 fps gives 0 and 1/30, then 0.05 itself.
    for (long k = 0; double(k) / fps < time; ++k)
        times.push_back(double(k) / fps);
    times.push_back(time);
    return times;
}

std::size_t firstEndedMoment(const ShowTimeline& timeline, std::span<const ShowMoment> moments)
{
    for (std::size_t k = 0; k < moments.size(); ++k) {
        if (timeline.chooseScene(moments[k].order, moments[k].row) == endOfShow)
            return k;
    }
    return moments.size();
}

std::size_t sceneStartMoment(const ShowTimeline& timeline, std::span<const ShowMoment> moments)
{
    const ShowMoment& last = moments.back();
    const int scene = timeline.chooseScene(last.order, last.row);
    std::size_t first = moments.size() - 1;
    while (first > 0 && timeline.chooseScene(moments[first - 1].order, moments[first - 1].row) == scene)
        --first;
    return first;
}

} // namespace app
