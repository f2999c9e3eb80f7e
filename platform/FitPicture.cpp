#include "platform/FitPicture.h"

#include <cstdint>

namespace platform {

PictureRect fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight)
{
    PictureRect rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return rect;
    // Compared as products, so that an exact fit is found exactly.
    const std::int64_t pw = pictureWidth, ph = pictureHeight, ww = windowWidth, wh = windowHeight;
    if (ww * ph <= wh * pw) { // the window is as wide as the picture's aspect or narrower: bars above and below
        rect.width = windowWidth;
        rect.height = int((ww * ph * 2 + pw) / (pw * 2));
    } else { // bars left and right
        rect.height = windowHeight;
        rect.width = int((wh * pw * 2 + ph) / (ph * 2));
    }
    rect.x = (windowWidth - rect.width) / 2;
    rect.y = (windowHeight - rect.height) / 2;
    return rect;
}

} // namespace platform
