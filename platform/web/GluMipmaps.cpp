// gluBuild2DMipmaps for the browser build: emscripten's GLU declares it
// without a body. As GLU: sides that are not powers of two are rescaled to
// the nearest ones with GLU's box filter, then every level down to 1 x 1 is
// made by halving and handed to glTexImage2D.

#include "platform/web/GluScale.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

int componentsOf(GLenum format)
{
    switch (format) {
    case GL_LUMINANCE:
    case GL_ALPHA: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

} // namespace

extern "C" GLint gluBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                   const void* data)
{
    const int components = componentsOf(format);
    if (width < 1 || height < 1)
        return GLU_INVALID_VALUE;
    if (components == 0 || type != GL_UNSIGNED_BYTE)
        return GLU_INVALID_ENUM;
    // Rows start on the unpack alignment, 4 bytes unless changed.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const int rowBytes = (width * components + alignment - 1) / alignment * alignment;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::span<const std::uint8_t> in(bytes, std::size_t(rowBytes) * std::size_t(height));

    int levelWidth = platform::gluPowerOfTwoFor(width);
    int levelHeight = platform::gluPowerOfTwoFor(height);
    std::vector<std::uint8_t> level(std::size_t(levelWidth) * std::size_t(levelHeight) * std::size_t(components));
    if (levelWidth == width && levelHeight == height && rowBytes == width * components)
        std::copy(in.begin(), in.end(), level.begin());
    else
        platform::gluScaleBytes(components, width, height, in, rowBytes, levelWidth, levelHeight, level);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> next;
    for (GLint number = 0;; ++number) {
        glTexImage2D(target, number, GLint(format), levelWidth, levelHeight, 0, format, GL_UNSIGNED_BYTE, level.data());
        if (levelWidth == 1 && levelHeight == 1)
            break;
        const int nextWidth = std::max(levelWidth / 2, 1), nextHeight = std::max(levelHeight / 2, 1);
        next.resize(std::size_t(nextWidth) * std::size_t(nextHeight) * std::size_t(components));
        platform::gluScaleBytes(components, levelWidth, levelHeight, level, levelWidth * components, nextWidth,
                                nextHeight, next);
        level.swap(next);
        levelWidth = nextWidth;
        levelHeight = nextHeight;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return 0;
}
