/*
 * Unpacks run-length intensity bytes, widens them to luminance-alpha pairs and uploads them
 * mipmapped; name_ stays 0 on failure, which made(), bind() and the destructor test.
 */
#include "scenes/toolkit/LargeGreyTexture.h"

#include "data/RunLength.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

namespace scenes {

LargeGreyTexture::LargeGreyTexture(std::span<const std::uint8_t> packed, int side)
{
    const std::size_t count = std::size_t(side) * std::size_t(side);
    std::vector<std::uint8_t> grey(count);
    // A failed unpack returns here, before any GL call.
    if (!data::unpackRuns(packed, grey))
        return;
    // Luminance and alpha both the intensity: what the small versions' RGBA
    // gives every channel, in half the memory.
    std::vector<std::uint8_t> pairs(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        pairs[2 * i] = pairs[2 * i + 1] = grey[i];
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // gluBuild2DMipmaps makes every level from the full-size pairs, which the minifying filter
    // between mipmap levels needs.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE_ALPHA, side, side, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                      pairs.data());
}

LargeGreyTexture::~LargeGreyTexture()
{
    if (name_ != 0) {
        const GLuint name = name_;
        glDeleteTextures(1, &name);
    }
}

bool LargeGreyTexture::bind() const
{
    if (name_ == 0)
        return false;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name_);
    return true;
}

} // namespace scenes
