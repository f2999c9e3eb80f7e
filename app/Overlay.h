#pragma once
// What the desktop show draws over its picture, after the scene and before
// the swap, and only while there is something to show: the player's bar and
// F12's read-out. The show draws it (show::PlayerBarPainter); a frame drawn
// without it is the scene's alone, byte for byte, and the tools never ask
// for one.

namespace app {

struct OverlayState {
    double barOpacity = 0.0;       // 0 (none) to 1
    const char* readout = nullptr; // F12's text for the screen, or null while it is off
    double time = 0.0;             // seconds into the show, never past the length
    int scene = 0;                 // the scene drawn
    bool paused = false;
};

class Overlay {
public:
    virtual ~Overlay() = default;
    // Draws in the show's 640 x 480 coordinates over the picture
    // (app::currentPicture()), leaving the GL state as it found it.
    virtual void draw(const OverlayState& state) = 0;
};

} // namespace app
