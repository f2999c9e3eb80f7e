/*
 * Holds the current picture as shared state, fits new ones through platform::fitPicture and scales
 * show lengths by the current one.
 */
#include "app/Picture.h"

#include "platform/FitPicture.h"

namespace app {

namespace {

Picture current;

} // namespace

Picture pictureIn(int drawableWidth, int drawableHeight)
{
    if (drawableWidth <= 0 || drawableHeight <= 0)
        return Picture{};
    const platform::PictureRect fit = platform::fitPicture(showWidth, showHeight, drawableWidth, drawableHeight);
    return Picture{fit.x, fit.y, fit.width, fit.height};
}

const Picture& currentPicture() { return current; }

void setCurrentPicture(const Picture& picture) { current = picture; }

float devicePixels(float showPixels)
{
    // Skipping the multiply at height 480 keeps those frames' values exactly as given.
    if (current.height == showHeight)
        return showPixels;
    return float(double(showPixels) * current.scale());
}

} // namespace app
