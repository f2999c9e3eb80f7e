/*
 * Places each drifting caption from the time since its scene's first frame, and draws those whose
 * slot holds the current time through the bitmap font.
 */
#include "scenes/toolkit/DriftingCaption.h"

#include "scenes/toolkit/BitmapFont.h"

#include <GL/gl.h>

#include <algorithm>

namespace scenes {

bool placeCaption(const DriftingCaption& caption, float t0, float t, CaptionPlacement& out)
{
    const double now = t;
    const double begin = double(t0) + caption.start;
    const double finish = double(t0) + caption.end;
    // Half-open slot: at t0 + end the caption is already gone.
    if (now < begin || now >= finish)
        return false;
    const double tau = now - t0 - caption.start;
    out.size = float(24.0 + 10.0 * tau);
    out.x = float(caption.x - caption.speed * tau);
    out.y = float(caption.y - 5.0 * tau);
    // Example: start 2, end 5, fade 0.5, t = t0 + 3.5 gives tau 1.5, size 39 and brightness min(1,
    // 1.5 x 0.5) = 0.75.
    out.brightness = float(std::min(1.0, (finish - now) * caption.fade));
    return true;
}

void drawCaptions(std::span<const DriftingCaption> captions, float t0, float t, BitmapFont& font)
{
    for (const DriftingCaption& caption : captions) {
        CaptionPlacement place{};
        if (!placeCaption(caption, t0, t, place))
            continue;
        glColor3f(place.brightness, place.brightness, place.brightness);
        font.drawText(caption.text, place.x, place.y, place.size);
    }
}

} // namespace scenes
