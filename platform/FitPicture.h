#pragma once
// Where a picture of a fixed aspect lies in a window of another: the largest
// that fits, centred between black bars. Plain arithmetic, for every build.

namespace platform {

struct PictureRect {
    int x = 0; // from the window's left
    int y = 0; // from the window's bottom, as OpenGL counts
    int width = 0;
    int height = 0;
};

// The largest picture of pictureWidth : pictureHeight that fits the window,
// centred; its sides rounded to whole pixels. All zero when either has no
// area.
PictureRect fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

} // namespace platform
