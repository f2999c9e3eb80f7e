#pragma once
// The 2D art's large versions (the font and the bulb at four times their
// size), drawn where the picture is taller than 960 pixels so that captions
// and the bulb stay as sharp as the screen. Made on first use: a show that
// never draws that large never unpacks or uploads them.

#include <cstdint>
#include <span>

namespace scenes {

class LargeGreyTexture {
public:
    // packed: side x side intensity bytes in runs (data/RunLength.h); side a
    // power of two. Keeps the span; needs no GL context yet.
    LargeGreyTexture(std::span<const std::uint8_t> packed, int side);
    ~LargeGreyTexture();
    LargeGreyTexture(const LargeGreyTexture&) = delete;
    LargeGreyTexture& operator=(const LargeGreyTexture&) = delete;

    // Enables texturing and binds the texture, uploading it first when
    // this is the first time: every channel the intensity (as the small
    // versions' RGBA), linear filtering between mipmap levels, repeating.
    // False (texturing left off) when the packed bytes do not unpack.
    bool bind();

private:
    std::span<const std::uint8_t> packed_;
    int side_;
    unsigned name_ = 0;
    bool failed_ = false;
};

} // namespace scenes
