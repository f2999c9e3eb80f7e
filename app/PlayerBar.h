#pragma once
// The player's bar along the bottom of the desktop show's picture: where it
// lies (in the show's 640 x 480 coordinates, y downwards, as the scenes' 2D
// layers), when it shows, and where on its timeline the pointer points. The
// show draws it (show::PlayerBarPainter) from the same numbers the main loop
// hit-tests the pointer with.

#include "app/Picture.h"

namespace app {

struct BarLayout {
    static constexpr double top = 420.0; // the band's top; it reaches the picture's bottom
    static constexpr double trackLeft = 24.0;
    static constexpr double trackRight = 616.0;
    static constexpr double trackTop = 432.0;
    static constexpr double trackBottom = 440.0;
    static constexpr double textTop = 450.0; // the row of words under the track
    static constexpr double textSize = 18.0; // a character's cell

    // The x of a moment on the track, from a part of the show's length.
    static constexpr double trackX(double part) { return trackLeft + (trackRight - trackLeft) * part; }
};

// A point of the drawable (pixels from its top left) in the show's
// coordinates on picture, placed in a drawable drawableHeight pixels high.
struct ShowPoint {
    double x;
    double y;
};
ShowPoint showPointAt(const Picture& picture, int drawableHeight, int x, int y);

class PlayerBar {
public:
    // Shown for this long after the last key or pointer move, then faded out
    // over fadeSeconds.
    static constexpr double shownSeconds = 2.0;
    static constexpr double fadeSeconds = 0.5;

    // A key, a click or a move at now (seconds on any clock that runs forward).
    void wake(double now)
    {
        woken_ = true;
        lastWake_ = now;
    }
    double opacity(double now) const;
    // How long from now until the opacity next changes by itself (a large
    // number when it will not).
    double secondsToChange(double now) const;

    // Whether a point is on the bar (anywhere on its band, across the
    // picture), and the part of the show's length it points at on the
    // track (0 to 1, held at the track's ends).
    static bool onBar(ShowPoint point);
    static double partAt(ShowPoint point);

private:
    bool woken_ = false;
    double lastWake_ = 0.0;
};

} // namespace app
