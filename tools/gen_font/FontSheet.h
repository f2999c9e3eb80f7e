#pragma once
// A preview of the font as the demo shows it: the bitmap goes through the same
// steps as on the GL path (GLU rescales the 32 × 1280 image to 32 × 1024, then
// each glyph quad samples it bilinearly, 31 of its 32 rows, repeat wrapping),
// drawn additively in white on black at several sizes.

#include <span>
#include <vector>

namespace genfont {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // row-major, width × height
};

// The bitmap rescaled to another height with an area-weighted box filter, close
// to what gluBuild2DMipmaps does to sizes that are not powers of two.
GreyImage scaleLikeGlu(std::span<const unsigned char> bitmap, int width, int height, int newHeight);

// Adds glyph `glyph` as a size × size quad with its top-left corner at (x, y).
void drawGlyphQuad(GreyImage& target, const GreyImage& texture, int glyph, int x, int y, int size);

// All glyphs and a few words at sizes 16, 24, 32, 48 and 64, each pixel
// enlarged to zoom × zoom.
GreyImage makeFontSheet(std::span<const unsigned char> bitmap, int zoom);

} // namespace genfont
