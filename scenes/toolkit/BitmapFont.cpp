/*
 * Draws text as one textured quad per glyph. The glyphs come from a small texture with glyphs
 * stacked vertically, or from a large eight-column atlas when the current picture is large and
 * that atlas binds. The constructor fills the glyph row offsets and uploads the small texture.
 * drawText lays four corners per glyph into quads_ and flushes the buffer whenever it is full.
 */
#include "scenes/toolkit/BitmapFont.h"

#include "app/Picture.h"
#include "data/FontBitmap.h"
#include "data/FontBitmapLarge.h"

#include <GL/gl.h>

namespace scenes {

namespace {

// One texel row of the 1280-row font texture.
constexpr float textureRowUnit = 0.00078125f;

// The large font's atlas: 128 x 128 glyphs, eight to a row of 1024 x 1024.
constexpr int largeGlyphSide = 128;
constexpr int largeAtlasColumns = 8;
constexpr int largeAtlasSide = largeGlyphSide * largeAtlasColumns;
// The atlas holds 1024 / 128 = 8 rows of 8 glyphs, so this fails once glyphCount exceeds 64.
static_assert((BitmapFont::glyphCount + largeAtlasColumns - 1) / largeAtlasColumns * largeGlyphSide <= largeAtlasSide);

} // namespace

BitmapFont::BitmapFont() : large_(data::fontBitmapLarge, largeAtlasSide)
{
    // Each entry is the texel row where glyph i begins in the vertically stacked small texture.
    for (int i = 0; i < glyphCount; ++i)
        glyphRows_[std::size_t(i)] = i * glyphSide;
    texture_.fillFromGrey(data::fontBitmap, glyphSide, glyphCount * glyphSide);
}

BitmapFont::TRange BitmapFont::glyphTRange(int glyph) const
{
    const std::int32_t row = glyphRows_[std::size_t(glyph)];
    // t runs from the glyph's first row to 31 rows below it. For example, a glyph starting at row
    // 64 maps to 0.05 … 0.07421875.
    return {float(double(row) * double(textureRowUnit)), float(double(row + 31) * double(textureRowUnit))};
}

void BitmapFont::drawText(const char* text, float x, float y, float size)
{
    // large_.bind() is tried only for a large picture. If it fails, the small texture is used
    // instead.
    const bool large = app::currentPicture().large() && large_.bind();
    if (!large)
        texture_.bind();
    glEnable(GL_TEXTURE_2D);
    std::size_t laid = 0;
    // Characters without a glyph are skipped but still leave a gap, because the position uses i
    // rather than the count of glyphs laid.
    for (int i = 0; text[i] != '\0'; ++i) {
        const int glyph = glyphFor(text[i]);
        if (glyph < 0)
            continue;
        // laid counts corners, 4 per glyph. A full buffer is drawn and refilled before the next
        // glyph is laid.
        if (laid == quads_.size()) {
            drawArrays(GL_QUADS, quads_);
            laid = 0;
        }
        // For example, x = 10, size = 24 and i = 3 give left = 82.
        const float left = float(double(x) + double(size) * i);
        if (large)
            layLargeGlyph(glyph, left, y, size, &quads_[laid]);
        else
            layGlyph(glyph, left, y, size, &quads_[laid]);
        laid += 4;
    }
    // This draws what remains. Empty or glyphless text gives an empty span.
    drawArrays(GL_QUADS, std::span(quads_).first(laid));
    glDisable(GL_TEXTURE_2D);
}

void BitmapFont::drawTexts(std::span<const PlacedText> texts, float size)
{
    for (const PlacedText& text : texts)
        drawText(text.text, text.x, text.y, size);
}

void BitmapFont::layGlyph(int glyph, float x, float y, float size, TexturedPoint* corners) const
{
    const TRange t = glyphTRange(glyph);
    corners[0] = {0.0f, t.top, x, y};
    // The corner order is top-left, bottom-left, bottom-right, top-right, with y growing
    // downwards.
    corners[1] = {0.0f, t.bottom, x, y + size};
    corners[2] = {1.0f, t.bottom, x + size, y + size};
    corners[3] = {1.0f, t.top, x + size, y};
}

void BitmapFont::layLargeGlyph(int glyph, float x, float y, float size, TexturedPoint* corners) const
{
    // The same part of the glyph as the small font shows: its full width,
    // and from its top down to where the small quad's last row begins.
    constexpr float unit = 1.0f / float(largeAtlasSide);
    // For example, glyph 10 gives left = 2 × 128 = 256 and top = 1 × 128 = 128.
    const int left = (glyph % largeAtlasColumns) * largeGlyphSide;
    const int top = (glyph / largeAtlasColumns) * largeGlyphSide;
    const float s0 = float(left) * unit;
    const float s1 = float(left + largeGlyphSide) * unit;
    const float t0 = float(top) * unit;
    // The integer division truncates before the result is scaled to texture units.
    const float t1 = float(top + largeGlyphSide * (glyphSide - 1) / glyphSide) * unit;
    corners[0] = {s0, t0, x, y};
    corners[1] = {s0, t1, x, y + size};
    corners[2] = {s1, t1, x + size, y + size};
    corners[3] = {s1, t0, x + size, y};
}

} // namespace scenes
