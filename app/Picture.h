#pragma once
// Where the show's 4:3 picture lies in what is drawn into, and how large a
// pixel of the show's own 640 x 480 coordinates is there. The scenes keep
// those coordinates for every 2D layer; the viewport, line widths and
// anything else the driver measures in pixels follow the picture's height.
// At exactly 640 x 480 every call the scenes make is the one they always
// made, so those frames stay byte for byte what they were.

namespace app {

// The coordinates every scene draws in.
constexpr int showWidth = 640;
constexpr int showHeight = 480;

struct Picture {
    int x = 0; // from the drawable's left
    int y = 0; // from the drawable's bottom, as OpenGL counts
    int width = showWidth;
    int height = showHeight;

    // Device pixels per show pixel.
    double scale() const { return double(height) / double(showHeight); }
    // Above twice the show's height the 2D art's large versions are drawn.
    bool large() const { return height > 2 * showHeight; }
    bool operator==(const Picture&) const = default;
};

// The largest 4:3 picture inside a drawable of width x height, centred;
// black bars fill the rest. A drawable of no area gives the show's size.
Picture pictureIn(int drawableWidth, int drawableHeight);

// The picture the scenes draw into now. Whoever sizes the drawable sets it
// (the display on creation and resize, the step-down, the tools); it is the
// show's 640 x 480 until then.
const Picture& currentPicture();
void setCurrentPicture(const Picture& picture);

// A length in show pixels as the driver wants it (a line width, a point
// size), in single precision; unchanged at the show's own size.
float devicePixels(float showPixels);

} // namespace app
