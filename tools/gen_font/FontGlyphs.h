#pragma once
// The demo's bitmap font: 40 glyphs of 32 × 32 intensity bytes, stacked top to
// bottom into one 32 × 1280 image. The face is our own: bold, monoline, with
// round caps, stadium-shaped bowls and a common baseline, white on black. Ink
// keeps to rows and columns 2 to 29 of each cell: the text quad shows rows 0 to
// 30 only, and bilinear filtering with repeat wrapping mixes the outermost rows
// and columns with the neighbouring glyph.

#include <string_view>
#include <vector>

namespace genfont {

constexpr int glyphSize = 32;
constexpr int glyphCount = 40;
constexpr int fontBitmapWidth = glyphSize;
constexpr int fontBitmapHeight = glyphSize * glyphCount;
// Glyph i of the bitmap shows character fontGlyphOrder[i].
constexpr std::string_view fontGlyphOrder = "abcdefghijklmnopqrstuvwxyz0123456789.,!?";
static_assert(fontGlyphOrder.size() == glyphCount);

// The same strokes at four times the size, for pictures taller than 960
// pixels: 128 × 128 glyphs, eight to a row of a 1024 × 1024 atlas (a power
// of two on every side, for any OpenGL), glyph i at column i mod 8, row i / 8.
constexpr int largeScale = 4;
constexpr int largeGlyphSize = glyphSize * largeScale;
constexpr int largeAtlasColumns = 8;
constexpr int largeAtlasSide = largeGlyphSize * largeAtlasColumns;
static_assert((glyphCount + largeAtlasColumns - 1) / largeAtlasColumns * largeGlyphSize <= largeAtlasSide);

// One glyph, (glyphSize × scale)² row-major intensities (0 empty, 255 full).
std::vector<unsigned char> drawGlyph(int index, int scale = 1);
// All glyphs in order: fontBitmapWidth × fontBitmapHeight bytes.
std::vector<unsigned char> drawFontBitmap();
// All glyphs at largeScale in the atlas: largeAtlasSide² bytes.
std::vector<unsigned char> drawLargeFontAtlas();

} // namespace genfont
