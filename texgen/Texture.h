#pragma once
// A 256 x 256 RGBA image under an OpenGL texture name: built from a texture
// program, or filled from 8-bit intensities (the font, the bulb). Scenes
// create their textures at init, with the GL context current, and only bind
// them while drawing.

#include "texgen/Channel.h"
#include "texgen/TextureProgram.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace texgen {

class TextureGenerator;

class Texture {
public:
    // Takes one texture name from GL (a context must be current); no image
    // is uploaded yet. 256 x 256, mipmapped upload.
    Texture();
    // Releases the buffers. The GL name stays with the context.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Reads a texture program (TextureProgram.h). Returns the bytes read, or 0
    // when the program is refused: fault says what and where, nothing changed.
    std::size_t loadProgram(std::span<const std::uint8_t> program, ProgramFault& fault);
    // Runs all three stages of the loaded program (all black without one),
    // swaps red and blue for GL and uploads. Always true.
    bool build();
    // The same from an image a generator made elsewhere (TextureBatch), in the
    // generator's layout: takes it, swaps red and blue for GL and uploads.
    // The texture's own generator (and its memory) is never made.
    void build(const RgbaBuffer& generated);
    // Sets the size to width x height and every byte of pixel i to
    // intensity[i] (alpha too), then uploads. false, with nothing changed,
    // when width x height is empty or larger than the 65536-pixel buffer.
    bool fillFromGrey(const std::uint8_t* intensity, int width, int height);

    // Hands the first width x height pixels to GL: GL_REPEAT on both axes,
    // linear filters, and gluBuild2DMipmaps (which rescales sizes that are
    // not powers of two, such as the font's 32 x 1280).
    void upload();
    // Enables GL_TEXTURE_2D and binds the texture on the active unit.
    void bind() const;
    // Selects unit 0 or 1 through glActiveTextureARB, then binds; any other
    // unit (or a driver without the entry point) binds on the active unit.
    void bindOnUnit(int unit) const;
    // Turns the generator's B, G, R, 0 memory order into GL's R, G, B, 0 for
    // the first width x height pixels; returns that count.
    std::size_t swapRedBlue();

    GLuint glName() const { return glName_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const RgbaBuffer& pixels() const { return *pixels_; }

private:
    TextureGenerator& generator();

    // Created by the first loadProgram: fonts and the bulb never need the
    // generator's six megabytes of layers.
    std::unique_ptr<TextureGenerator> generator_;
    std::unique_ptr<RgbaBuffer> pixels_;
    GLuint glName_ = 0;
    int width_ = imageSide;
    int height_ = imageSide;
};

} // namespace texgen
