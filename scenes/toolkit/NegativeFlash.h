#pragma once
// The negative flash, keyed to one song row: the picture turns to its
// negative on every frame of that row and returns to normal over the two
// seconds after the last of them.

#include "app/Scene.h"

namespace scenes {

class NegativeFlash {
public:
    explicit NegativeFlash(app::SongPosition trigger) : trigger_(trigger) {}
    // Call once a frame, before mix or fraction.
    void observe(app::SongPosition position, float time);
    // As before the flash ever started.
    void forget()
    {
        started_ = false;
        startTime_ = 0.0f;
    }
    // The mix f = (time - start) / 2 from negative (0) to unchanged (1);
    // false before the flash ever started, or once f reaches 1.
    bool mix(float time, double& f) const;
    // The mix in single precision; -1 when no flash is showing.
    float fraction(float time) const;

private:
    app::SongPosition trigger_;
    bool started_ = false;
    float startTime_ = 0.0f;
};

// The flash's full-screen quad at depth z in the current 2D projection:
// colour grey x (1 - destination) + destination x alpha, so the negative at
// grey 1, alpha 0 and the picture untouched at grey 0, alpha 1. Clears the
// depth buffer first.
void drawNegativeFlash(float grey, float alpha, float z);

} // namespace scenes
