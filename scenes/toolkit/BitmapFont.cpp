#include "scenes/toolkit/BitmapFont.h"

#include "data/FontBitmap.h"

#include <GL/gl.h>

namespace scenes {

namespace {

// One texel row of the 1280-row font texture.
constexpr float textureRowUnit = 0.00078125f;

} // namespace

BitmapFont::BitmapFont()
{
    for (int i = 0; i < glyphCount; ++i)
        glyphRows_[std::size_t(i)] = i * glyphSide;
    texture_.fillFromGrey(data::fontBitmap, glyphSide, glyphCount * glyphSide);
}

BitmapFont::TRange BitmapFont::glyphTRange(int glyph) const
{
    const std::int32_t row = glyphRows_[std::size_t(glyph)];
    return {float(double(row) * double(textureRowUnit)), float(double(row + 31) * double(textureRowUnit))};
}

void BitmapFont::drawText(const char* text, float x, float y, float size)
{
    texture_.bind();
    glEnable(GL_TEXTURE_2D);
    std::size_t laid = 0;
    for (int i = 0; text[i] != '\0'; ++i) {
        const int glyph = glyphFor(text[i]);
        if (glyph < 0)
            continue;
        if (laid == quads_.size()) {
            drawArrays(GL_QUADS, quads_);
            laid = 0;
        }
        layGlyph(glyph, float(double(x) + double(size) * i), y, size, &quads_[laid]);
        laid += 4;
    }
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
    corners[1] = {0.0f, t.bottom, x, y + size};
    corners[2] = {1.0f, t.bottom, x + size, y + size};
    corners[3] = {1.0f, t.top, x + size, y};
}

} // namespace scenes
