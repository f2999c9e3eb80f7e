/*
 * Reads the bottom-left width x height pixels of the current read buffer as packed RGB, then flips
 * the rows so that the top row comes first.
 */
#include "platform/ReadPixels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

namespace platform {

bool readFramebufferRgb(std::uint8_t* rgb, int width, int height)
{
    if (rgb == nullptr || width <= 0 || height <= 0)
        return false;
    // With alignment 1, rows are exactly width*3 bytes with no padding, which matches the stride
    // the flip uses.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    if (glGetError() != GL_NO_ERROR)
        return false;
    // GL counts rows from the bottom; images count them from the top.
    const std::size_t stride = std::size_t(width) * 3;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgb + std::size_t(top) * stride, rgb + std::size_t(top + 1) * stride,
                         rgb + std::size_t(bottom) * stride);
    return true;
}

} // namespace platform
