/*
 * Builds a preview sheet of the font as the GL path would show it. makeFontSheet first resizes the
 * 32 × 1280 bitmap to 1024 rows with scaleLikeGlu. It then makes two passes over the same sizes
 * and lines: the first only totals the height, and the second draws each known character through
 * drawGlyphQuad. drawGlyphQuad samples the resized texture with wrapping bilinear filtering and
 * adds the result into the sheet, capped at 255. Both passes must wrap lines the same way, or the
 * drawing would not fit the height measured. An optional nearest-neighbour zoom enlarges the
 * finished sheet.
 */
#include "tools/gen_font/FontSheet.h"

#include "tools/gen_font/FontGlyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace genfont {

namespace {

// Characters per sheet line are (1280 − 2 × 8) / size: 79 at size 16, 19 at size 64.
constexpr int sheetWidth = 1280;
constexpr int margin = 8;
constexpr std::array<int, 5> sheetSizes = {16, 24, 32, 48, 64};
constexpr std::array<std::string_view, 4> sheetLines = {
    "abcdefghijklmnopqrstuvwxyz",
    "0123456789.,!?",
    "quorvel still 100w",
    "the quick brown fox jumps over a lazy dog. minimum, whizz! why?",
};

// GL_LINEAR with GL_REPEAT on both axes.
double sampleBilinear(const GreyImage& texture, double u, double v)
{
    // Texel centres lie at (i + 0.5) / width, hence the half-texel shift. With width 32, u = 0
    // gives x = −0.5, so x0 = −1 and fx = 0.5, which mixes column 31 (wrapped) and column 0
    // equally.
    const double x = u * double(texture.width) - 0.5;
    const double y = v * double(texture.height) - 0.5;
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - double(x0);
    const double fy = y - double(y0);
    auto texel = [&](int tx, int ty) {
        // In C++ the result of % takes the sign of the dividend, so a second modulo is needed. For
        // −1 and width 32: −1 % 32 = −1, then (−1 + 32) % 32 = 31.
        tx = ((tx % texture.width) + texture.width) % texture.width;
        ty = ((ty % texture.height) + texture.height) % texture.height;
        return double(texture.pixels[std::size_t(ty) * std::size_t(texture.width) + std::size_t(tx)]);
    };
    const double top = texel(x0, y0) * (1.0 - fx) + texel(x0 + 1, y0) * fx;
    const double bottom = texel(x0, y0 + 1) * (1.0 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return top * (1.0 - fy) + bottom * fy;
}

// Returns −1 for characters missing from fontGlyphOrder, such as the space; the caller skips those
// but still moves on a column.
int glyphIndexOf(char c)
{
    const std::size_t at = fontGlyphOrder.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

} // namespace

GreyImage scaleLikeGlu(std::span<const unsigned char> bitmap, int width, int height, int newHeight)
{
    GreyImage out{width, newHeight, std::vector<unsigned char>(std::size_t(width) * std::size_t(newHeight))};
    // Each output row averages a window of rowsPerOutput source rows, weighted by overlap. For
    // 1280 → 1024 rows the window is 1.25 rows. Output row 1 covers 1.25 to 2.5, so source rows 1
    // and 2 get weights 0.75 and 0.5. The weights always sum to the window, so dividing by it
    // gives a weighted mean.
    const double rowsPerOutput = double(height) / double(newHeight);
    for (int row = 0; row < newHeight; ++row) {
        const double top = double(row) * rowsPerOutput;
        const double bottom = top + rowsPerOutput;
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int source = int(std::floor(top)); source < int(std::ceil(bottom)); ++source) {
                const double overlap = std::min(bottom, double(source + 1)) - std::max(top, double(source));
                sum += overlap * double(bitmap[std::size_t(source) * std::size_t(width) + std::size_t(x)]);
            }
            out.pixels[std::size_t(row) * std::size_t(width) + std::size_t(x)] =
                (unsigned char)std::lround(sum / rowsPerOutput);
        }
    }
    return out;
}

void drawGlyphQuad(GreyImage& target, const GreyImage& texture, int glyph, int x, int y, int size)
{
    // The quad's t range: from the top of the glyph's first row to the top of its last.
    const double firstRow = double(glyph * glyphSize);
    // Both loops clip to the target, so a quad that lies partly off the sheet draws only its
    // visible part.
    for (int py = std::max(0, y); py < std::min(target.height, y + size); ++py) {
        // along is the pixel centre's position down the quad, from 0 to 1. v is normalised by the
        // bitmap's original height, so it stays correct on the 1024-row texture. For glyph 2, v
        // runs from near 64/1280 down to near 95/1280.
        const double along = (double(py) + 0.5 - double(y)) / double(size);
        const double v = (firstRow + double(glyphSize - 1) * along) / double(fontBitmapHeight);
        for (int px = std::max(0, x); px < std::min(target.width, x + size); ++px) {
            const double u = (double(px) + 0.5 - double(x)) / double(size);
            unsigned char& pixel = target.pixels[std::size_t(py) * std::size_t(target.width) + std::size_t(px)];
            const double sum = double(pixel) + sampleBilinear(texture, u, v);
            // Adds, capped at 255: overlapping ink brightens but never wraps round to dark.
            pixel = (unsigned char)std::min(255L, std::lround(sum));
        }
    }
}

GreyImage makeFontSheet(std::span<const unsigned char> bitmap, int zoom)
{
    // The same 1024-row target as the GL upload, so the filter's mixing of rows shows in the
    // preview.
    const GreyImage texture = scaleLikeGlu(bitmap, fontBitmapWidth, fontBitmapHeight, 1024);

    // Lay the lines out first to know the height.
    int height = margin;
    // Each line needs ceil(length / perLine) text rows of size pixels. For example, the
    // 63-character sentence at size 64 (19 per line) needs 4 rows, or 256 pixels. Each size block
    // then adds twice the margin.
    for (int size : sheetSizes) {
        const int perLine = (sheetWidth - 2 * margin) / size;
        for (std::string_view line : sheetLines)
            height += int((line.size() + std::size_t(perLine) - 1) / std::size_t(perLine)) * size;
        height += margin * 2;
    }

    GreyImage sheet{sheetWidth, height, std::vector<unsigned char>(std::size_t(sheetWidth) * std::size_t(height), 0)};
    int y = margin;
    for (int size : sheetSizes) {
        const int perLine = (sheetWidth - 2 * margin) / size;
        for (std::string_view line : sheetLines) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                // A new text row starts at every multiple of perLine except index 0. This matches
                // the ceiling used in the height pass.
                const int column = int(i) % perLine;
                if (i > 0 && column == 0)
                    y += size;
                const int glyph = glyphIndexOf(line[i]);
                if (glyph >= 0)
                    drawGlyphQuad(sheet, texture, glyph, margin + column * size, y, size);
            }
            y += size;
        }
        y += margin * 2;
    }

    // A zoom of 1 or less, including 0 or a negative value, returns the sheet as drawn.
    if (zoom <= 1)
        return sheet;
    GreyImage zoomed{sheet.width * zoom, sheet.height * zoom,
                     std::vector<unsigned char>(std::size_t(sheet.width * zoom) * std::size_t(sheet.height * zoom))};
    // Nearest neighbour: output pixel (zx, zy) copies sheet pixel (zx / zoom, zy / zoom), so at
    // zoom 3, columns 0 to 2 all repeat column 0.
    for (int zy = 0; zy < zoomed.height; ++zy)
        for (int zx = 0; zx < zoomed.width; ++zx)
            zoomed.pixels[std::size_t(zy) * std::size_t(zoomed.width) + std::size_t(zx)] =
                sheet.pixels[std::size_t(zy / zoom) * std::size_t(sheet.width) + std::size_t(zx / zoom)];
    return zoomed;
}

} // namespace genfont
