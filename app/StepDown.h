#pragma once
// The step-down of a slow renderer: a software rasteriser spends nearly all
// of a frame filling pixels, so a frame rate that stays under 24 for two
// seconds is met by drawing a smaller picture (scaled up into the drawable),
// and a rate that would stay comfortable at a larger one brings it back.
// Pure bookkeeping of frame times and heights; the caller applies them.

namespace app {

class StepDown {
public:
    static constexpr double lowestRate = 24.0;   // frames per second
    static constexpr double settleSeconds = 2.0; // how long a rate is watched before acting
    // The rate a change aims at, and the one a step up must still promise:
    // above lowestRate, so that the sizes do not swing back and forth.
    static constexpr double aimedRate = 30.0;
    // Heights are kept to multiples of this, so that 4:3 widths are whole.
    static constexpr int heightStep = 24;

    // floorHeight: the smallest picture height allowed (480 on the desktop).
    explicit StepDown(int floorHeight = 480) : floorHeight_(floorHeight) {}

    // One frame drawn, at seconds on a clock that runs forward; nativeHeight
    // is the picture's height in the drawable now. Returns the height to
    // draw the following frames at: nativeHeight itself when no step-down
    // is in force.
    int frame(double seconds, int nativeHeight);

    int height() const { return height_; }
    // The mean rate of the last window watched (0 before the first).
    double lastRate() const { return lastRate_; }

private:
    void restart(double seconds);

    int floorHeight_;
    int nativeHeight_ = 0;
    int height_ = 0;
    bool watching_ = false;
    double windowStart_ = 0.0;
    int windowFrames_ = 0;
    double lastRate_ = 0.0;
};

} // namespace app
