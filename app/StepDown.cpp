#include "app/StepDown.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

int roundedDown(double height) { return int(height) / StepDown::heightStep * StepDown::heightStep; }

} // namespace

void StepDown::restart(double seconds)
{
    watching_ = true;
    windowStart_ = seconds;
    windowFrames_ = 0;
}

int StepDown::frame(double seconds, int nativeHeight)
{
    if (nativeHeight != nativeHeight_) { // a new drawable: start again from its own size
        nativeHeight_ = nativeHeight;
        height_ = nativeHeight;
        restart(seconds);
        return height_;
    }
    if (!watching_) { // the first frame after a change pays for the new buffers
        restart(seconds);
        return height_;
    }
    ++windowFrames_;
    const double elapsed = seconds - windowStart_;
    if (elapsed < settleSeconds)
        return height_;
    const double rate = double(windowFrames_) / elapsed;
    lastRate_ = rate;
    // The fill, and so the frame's cost, goes with the picture's area.
    const int floor = std::min(floorHeight_, nativeHeight_);
    int next = height_;
    if (rate < lowestRate && height_ > floor) {
        next = std::max(floor, roundedDown(double(height_) * std::sqrt(rate / aimedRate)));
        if (next >= height_)
            next = std::max(floor, height_ - heightStep);
    } else if (rate >= lowestRate && height_ < nativeHeight_) {
        const int up = std::min(nativeHeight_, std::max(height_ + heightStep, roundedDown(double(height_) * 1.25)));
        const double promised = rate * double(height_) * double(height_) / (double(up) * double(up));
        if (promised >= aimedRate)
            next = up;
    }
    if (next != height_) {
        height_ = next;
        watching_ = false; // from the first frame at the new size on
    } else {
        restart(seconds);
    }
    return height_;
}

} // namespace app
