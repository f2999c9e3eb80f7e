#pragma once
// The 2D art's large versions (the font and the bulb at four times their
// size), drawn where the picture is taller than 960 pixels so that captions
// and the bulb stay as sharp as the screen. Made with the scene, at full
// size, so that the first large frame, like every other, allocates nothing.

#include <cstdint>
#include <span>

namespace scenes {

class LargeGreyTexture {
public:
    // packed: side x side intensity bytes in runs (data/RunLength.h); side a
    // power of two. Unpacks and uploads it: every channel the intensity (as
    // the small versions' RGBA), linear filtering between mipmap levels,
    // repeating. Needs the GL context; made() is false when the packed
    // bytes do not unpack.
    LargeGreyTexture(std::span<const std::uint8_t> packed, int side);
    ~LargeGreyTexture();
    LargeGreyTexture(const LargeGreyTexture&) = delete;
    LargeGreyTexture& operator=(const LargeGreyTexture&) = delete;

    bool made() const { return name_ != 0; }
    // Enables texturing and binds the texture; false (texturing left off)
    // when it was not made.
    bool bind() const;

private:
    unsigned name_ = 0;
};

} // namespace scenes
