#pragma once
// Scene 6's negative flash, keyed to one song row.

#include "app/Scene.h"

// The picture turns to its negative on every frame of one song row and
// returns to normal over the two seconds after the last of them.
class NegativeFlash {
public:
    explicit NegativeFlash(SongPosition trigger) : trigger_(trigger) {}
    // Call once a frame, before fraction.
    void observe(SongPosition position, float time);
    // 0 = fully negative ... 1 = back to normal; -1 when no flash is showing.
    float fraction(float time) const;

private:
    SongPosition trigger_;
    bool started_ = false;
    float startTime_ = 0.0f;
};

// The full-screen quad of the flash at fraction f, in the 2D projection:
// the negative at 0, the picture untouched at 1 (mid grey half way). Clears
// the depth buffer first.
void drawNegativeFlash(float fraction);
