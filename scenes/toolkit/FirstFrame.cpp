/*
 * White fade-in: alpha 1 at the first frame, 0.5 half a second on.
 */
#include "scenes/toolkit/FirstFrame.h"

#include "scenes/toolkit/Projection.h"

namespace scenes {

void drawWhiteFadeIn(double secondsSinceFirstFrame)
{
    if (secondsSinceFirstFrame < 1.0)
        drawFadeQuad(1.0f, 1.0f, 1.0f, float(1.0 - secondsSinceFirstFrame));
}

} // namespace scenes
