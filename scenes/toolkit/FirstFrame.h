#pragma once

namespace scenes {

// A scene's first frame: the time its captions, fades and timelines run
// from, and the white it fades in from.

class FirstFrame {
public:
    // Call on every frame; only the first call sets the time.
    void note(float time)
    {
        if (!seen_) {
            seen_ = true;
            time_ = time;
        }
    }
    bool seen() const { return seen_; }
    float time() const { return time_; }
    // As before the first frame.
    void forget()
    {
        seen_ = false;
        time_ = 0.0f;
    }
    double secondsSince(float time) const { return double(time) - double(time_); }

private:
    bool seen_ = false;
    float time_ = 0.0f;
};

// White over the whole screen at the first frame, blended away over the
// following second; nothing from then on. In the 2D projection.
void drawWhiteFadeIn(double secondsSinceFirstFrame);

} // namespace scenes
