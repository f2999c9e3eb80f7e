#pragma once
// Lower-case captions drawn as textured quads from the 40-glyph font bitmap:
// "a".."z", "0".."9", ".", ",", "!", "?"; a space leaves an empty cell.

#include "scenes/toolkit/LargeGreyTexture.h"
#include "scenes/toolkit/VertexArrays.h"
#include "texgen/Texture.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace scenes {

// A caption that stands still: its text and top-left corner.
struct PlacedText {
    const char* text;
    float x;
    float y;
};

class BitmapFont {
public:
    static constexpr int glyphCount = 40;
    static constexpr int glyphSide = 32;

    // Uploads the font as a 32 x 1280 intensity texture, and the font four
    // times as large (128 x 128 glyphs, the same strokes), drawn instead
    // where the picture is taller than 960 pixels, the same part of each
    // glyph shown; needs the GL context.
    BitmapFont();

    // x, y, size in the 2D projection's pixels (origin top left). Character i
    // sits at x + size * i. Colour and blending are the caller's; texturing
    // is left disabled.
    void drawText(const char* text, float x, float y, float size);
    // Each caption in turn, all at one size.
    void drawTexts(std::span<const PlacedText> texts, float size);

    // The glyph for a character, or -1 for a space and for bytes the font
    // has no glyph for (they draw nothing rather than read past the table).
    static constexpr int glyphFor(char c)
    {
        const int byte = static_cast<unsigned char>(c);
        int glyph = -1;
        if (byte >= '0' && byte <= '9')
            glyph = byte - 22;
        else if (byte == '.')
            glyph = 36;
        else if (byte == ',')
            glyph = 37;
        else if (byte == '!')
            glyph = 38;
        else if (byte == '?')
            glyph = 39;
        else if (byte >= 'a' && byte <= 'z')
            glyph = byte - 97;
        return glyph;
    }
    // True when every character of text has a glyph or is a space, so that
    // none of it goes missing on screen.
    static constexpr bool covers(std::string_view text)
    {
        for (char c : text)
            if (c != ' ' && glyphFor(c) < 0)
                return false;
        return true;
    }

    // The quad's t range: from the top of the glyph's first row to the top of
    // its last, so 31 of its 32 rows show.
    struct TRange {
        float top;
        float bottom;
    };
    TRange glyphTRange(int glyph) const;

private:
    // Glyph quads drawn in one batch; longer text goes in several.
    static constexpr int batchGlyphs = 64;

    // The four corners of one glyph quad, from the top-left corner
    // anticlockwise on screen.
    void layGlyph(int glyph, float x, float y, float size, TexturedPoint* corners) const;
    void layLargeGlyph(int glyph, float x, float y, float size, TexturedPoint* corners) const;

    std::array<std::int32_t, glyphCount> glyphRows_{};
    texgen::Texture texture_;
    LargeGreyTexture large_;
    std::array<TexturedPoint, batchGlyphs * 4> quads_{};
};

} // namespace scenes
