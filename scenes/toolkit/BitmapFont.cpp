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
    glBegin(GL_QUADS);
    for (int i = 0; text[i] != '\0'; ++i) {
        const int glyph = glyphFor(text[i]);
        if (glyph >= 0)
            drawGlyph(glyph, float(double(x) + double(size) * i), y, size);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void BitmapFont::drawTexts(std::span<const PlacedText> texts, float size)
{
    for (const PlacedText& text : texts)
        drawText(text.text, text.x, text.y, size);
}

void BitmapFont::drawGlyph(int glyph, float x, float y, float size) const
{
    const TRange t = glyphTRange(glyph);
    glTexCoord2f(0.0f, t.top);
    glVertex2f(x, y);
    glTexCoord2f(0.0f, t.bottom);
    glVertex2f(x, y + size);
    glTexCoord2f(1.0f, t.bottom);
    glVertex2f(x + size, y + size);
    glTexCoord2f(1.0f, t.top);
    glVertex2f(x + size, y);
}

} // namespace scenes
