#pragma once
// A caption that appears for a slot of time after its scene's first frame,
// grows, drifts up and to the left, and fades out towards the slot's end.

#include <span>

namespace scenes {

class BitmapFont;

struct DriftingCaption {
    float start; // seconds after the scene's first frame (single precision)
    float end;   // first second no longer shown
    const char* text;
    float x; // where it starts, in the 2D projection's pixels
    float y;
    float speed; // leftward drift in pixels per second
    double fade; // brightness lost per second; 1 / fade before end it is full
};

struct CaptionPlacement {
    float x;
    float y;
    float size;
    float brightness;
};

// With tau = t - t0 - start: size 24 + 10 tau, x - speed tau, y - 5 tau,
// brightness min(1, (t0 + end - t) fade). False outside t0 + start <= t < t0 + end.
bool placeCaption(const DriftingCaption& caption, float t0, float t, CaptionPlacement& out);

// Draws every caption whose slot holds t, each in glColor3f(c, c, c). The
// caller has set up the 2D projection and the blending.
void drawCaptions(std::span<const DriftingCaption> captions, float t0, float t, BitmapFont& font);

} // namespace scenes
