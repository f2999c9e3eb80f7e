/*
 * Maps drawable pixels into show coordinates and derives the bar's opacity, its next change and
 * pointer hits from the BarLayout constants; opacity and secondsToChange both measure from the
 * last wake.
 */
#include "app/PlayerBar.h"

#include <algorithm>

namespace app {

ShowPoint showPointAt(const Picture& picture, int drawableHeight, int x, int y)
{
    // picture.y counts from the drawable's bottom, as OpenGL does.
    const double pictureTop = double(drawableHeight - picture.y - picture.height);
    const double scale = picture.scale();
    return {(double(x) - picture.x) / scale, (double(y) - pictureTop) / scale};
}

double PlayerBar::opacity(double now) const
{
    if (!woken_)
        return 0.0;
    const double since = now - lastWake_;
    if (since < shownSeconds)
        return 1.0;
    // E.g. 2.25 s after a wake: 1 - 0.25 / 0.5 = 0.5.
    return std::max(0.0, 1.0 - (since - shownSeconds) / fadeSeconds);
}

double PlayerBar::secondsToChange(double now) const
{
    constexpr double never = 1e9;
    if (!woken_)
        return never;
    const double since = now - lastWake_;
    if (since < shownSeconds)
        return shownSeconds - since;
    // Fading: about 30 steps a second look smooth enough for half a second.
    return since < shownSeconds + fadeSeconds ? 1.0 / 30.0 : never;
}

bool PlayerBar::onBar(ShowPoint point)
{
    return point.y >= BarLayout::top && point.y < double(showHeight) && point.x >= 0.0 && point.x < double(showWidth);
}

double PlayerBar::partAt(ShowPoint point)
{
    // x 320 gives (320 - 24) / 592 = 0.5.
    const double part = (point.x - BarLayout::trackLeft) / (BarLayout::trackRight - BarLayout::trackLeft);
    return std::clamp(part, 0.0, 1.0);
}

} // namespace app
