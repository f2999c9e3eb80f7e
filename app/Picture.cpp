#include "app/Picture.h"

#include <cstdint>

namespace app {

namespace {

Picture current;

} // namespace

Picture pictureIn(int drawableWidth, int drawableHeight)
{
    if (drawableWidth <= 0 || drawableHeight <= 0)
        return Picture{};
    // Compared as products, so that an exact 4:3 fit is found exactly; the
    // other side rounded to the nearest pixel.
    const std::int64_t dw = drawableWidth, dh = drawableHeight;
    Picture picture;
    if (dw * showHeight <= dh * showWidth) { // bars above and below (or none)
        picture.width = drawableWidth;
        picture.height = int((dw * showHeight * 2 + showWidth) / (showWidth * 2));
    } else { // bars left and right
        picture.height = drawableHeight;
        picture.width = int((dh * showWidth * 2 + showHeight) / (showHeight * 2));
    }
    picture.x = (drawableWidth - picture.width) / 2;
    picture.y = (drawableHeight - picture.height) / 2;
    return picture;
}

const Picture& currentPicture() { return current; }

void setCurrentPicture(const Picture& picture) { current = picture; }

float devicePixels(float showPixels)
{
    if (current.height == showHeight)
        return showPixels;
    return float(double(showPixels) * current.scale());
}

} // namespace app
