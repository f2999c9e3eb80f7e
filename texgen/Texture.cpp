/*
 * Keeps a texture's pixels and its GL name, and moves images into GL. Both build overloads take a
 * whole generated square, swap red and blue, then upload. fillFromGrey writes intensities straight
 * into the buffer and uploads with no swap. The generator is made lazily by generator(), so only
 * textures built from a program pay for its memory.
 */
#include "texgen/Texture.h"

#include "glext/ExtensionRegistry.h"
#include "texgen/SwapRedBlue.h"
#include "texgen/TextureGenerator.h"

#include <GL/glu.h>

namespace texgen {

Texture::Texture() : pixels_(std::make_unique<RgbaBuffer>()) { glGenTextures(1, &glName_); }

Texture::~Texture() = default;

TextureGenerator& Texture::generator()
{
    if (!generator_)
        generator_ = std::make_unique<TextureGenerator>();
    return *generator_;
}

std::size_t Texture::loadProgram(std::span<const std::uint8_t> program, ProgramFault& fault)
{
    return generator().loadProgram(program, fault);
}

bool Texture::build()
{
    TextureGenerator& source = generator();
    source.generate(allStages);
    *pixels_ = source.pixels();
    width_ = imageSide;
    height_ = imageSide;
    // The swap and the upload read width_ and height_, so the full square is set first; a smaller
    // size left by fillFromGrey would otherwise cover only part of it.
    swapRedBlue();
    upload();
    return true;
}

void Texture::build(const RgbaBuffer& generated)
{
    *pixels_ = generated;
    width_ = imageSide;
    height_ = imageSide;
    swapRedBlue();
    upload();
}

bool Texture::fillFromGrey(const std::uint8_t* intensity, int width, int height)
{
    // Dividing rather than multiplying keeps the test clear of int overflow; the font's 32 x 1280
    // passes because 32 is at most 65536 / 1280 = 51.
    if (intensity == nullptr || width <= 0 || height <= 0 || width > imageArea / height)
        return false;
    width_ = width;
    height_ = height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i)
        (*pixels_)[i] = std::uint32_t(intensity[i]) * 0x01010101u;
    upload();
    return true;
}

void Texture::upload()
{
    glBindTexture(GL_TEXTURE_2D, glName_);
    // GL_REPEAT, passed as a float.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 10497.0f);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 10497.0f);
    // Linear minification: the mipmap levels below are built but never sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_->data());
}

void Texture::bind() const
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName_);
}

void Texture::bindOnUnit(int unit) const
{
    // A driver without multitexturing has no entry point to call; the
    // texture then binds on the active unit rather than crashing.
    if (glext::extensionRegistry.glActiveTextureARB != nullptr) {
        if (unit == 0)
            glext::extensionRegistry.glActiveTextureARB(GL_TEXTURE0_ARB);
        else if (unit == 1)
            glext::extensionRegistry.glActiveTextureARB(GL_TEXTURE1_ARB);
    }
    bind();
}

std::size_t Texture::swapRedBlue()
{
    return texgen::swapRedBlue(std::span<std::uint32_t>(pixels_->data(), std::size_t(width_) * std::size_t(height_)));
}

} // namespace texgen
