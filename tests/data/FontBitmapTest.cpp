// The font bitmap as the text quads use it: ink clear of the rows and columns
// that the quad leaves out or that filtering shares with the neighbours, one
// baseline, one x-height, one ascender line, one stroke width, 40 different glyphs.

#include "data/FontBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <vector>

using data::fontBitmap;

namespace {

constexpr int cell = 32;
constexpr int glyphs = 40;
constexpr std::string_view order = "abcdefghijklmnopqrstuvwxyz0123456789.,!?";
static_assert(order.size() == glyphs);

int glyphOf(char c) { return int(order.find(c)); }

int pixel(int glyph, int row, int column) { return fontBitmap[(glyph * cell + row) * cell + column]; }

bool rowHasInk(int glyph, int row)
{
    for (int column = 0; column < cell; ++column)
        if (pixel(glyph, row, column) > 0)
            return true;
    return false;
}

int firstInkRow(int glyph)
{
    int row = 0;
    while (row < cell && !rowHasInk(glyph, row))
        ++row;
    return row;
}

int lastInkRow(int glyph)
{
    int row = cell - 1;
    while (row >= 0 && !rowHasInk(glyph, row))
        --row;
    return row;
}

// Ink width (summed coverage) of each stroke crossed by a line: runs of pixels
// at least a quarter covered; a counter must leave a pixel below that between strokes.
std::vector<double> strokeWidths(const std::vector<int>& line)
{
    std::vector<double> widths;
    double sum = 0.0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const int value = i < line.size() ? line[i] : 0;
        if (value >= 64) {
            sum += value / 255.0;
        } else if (sum > 0.0) {
            widths.push_back(sum);
            sum = 0.0;
        }
    }
    return widths;
}

TEST(FontBitmap, InkStaysClearOfTheOuterRowsAndColumns)
{
    // The quad shows rows 0 to 30; with bilinear filtering and repeat wrapping,
    // rows 0-1 and 30-31 and columns 0-1 and 30-31 mix with the neighbouring glyph.
    for (int glyph = 0; glyph < glyphs; ++glyph) {
        SCOPED_TRACE(order[std::size_t(glyph)]);
        for (int row = 0; row < cell; ++row)
            for (int column = 0; column < cell; ++column)
                if (row < 2 || row > 29 || column < 2 || column > 29) {
                    ASSERT_EQ(pixel(glyph, row, column), 0) << "row " << row << " column " << column;
                }
    }
}

TEST(FontBitmap, GlyphsShareTheirLines)
{
    struct LineGroup {
        const char* what;
        std::string_view members;
        bool top; // compare the first ink row, else the last
    };
    const LineGroup groups[] = {
        {"ascender and figure height", "bdfhijkl0123456789!?", true},
        {"x-height", "acegmnopqrsuvwxyz", true},
        {"baseline", "abcdefhiklmnorstuvwxz0123456789.!?", false},
        {"descender", "gjpqy,", false},
    };
    for (const LineGroup& group : groups) {
        SCOPED_TRACE(group.what);
        auto line = [&](char c) { return group.top ? firstInkRow(glyphOf(c)) : lastInkRow(glyphOf(c)); };
        const int reference = line(group.members[0]);
        for (char c : group.members)
            EXPECT_EQ(line(c), reference) << "'" << c << "'";
    }
    // The lines are in their order and far enough apart to tell the letters apart.
    const int ascender = firstInkRow(glyphOf('l'));
    const int xHeight = firstInkRow(glyphOf('o'));
    const int baseline = lastInkRow(glyphOf('o'));
    const int descender = lastInkRow(glyphOf('p'));
    EXPECT_GE(xHeight - ascender, 5);
    EXPECT_GE(baseline - xHeight, 12);
    EXPECT_GE(descender - baseline, 4);
}

TEST(FontBitmap, StrokesHaveOneWeight)
{
    // Stems across the middle of the x-height, horizontal strokes down the centre
    // column: every run is one stroke wide. Counters that closed up or a glyph
    // drawn with another pen would show as wider or narrower runs.
    constexpr double strokeWidth = 4.0;
    constexpr int stemRow = 16;
    for (char c : std::string_view("abdfhilmnopqrtu01")) {
        std::vector<int> line;
        for (int column = 0; column < cell; ++column)
            line.push_back(pixel(glyphOf(c), stemRow, column));
        const std::vector<double> widths = strokeWidths(line);
        ASSERT_FALSE(widths.empty()) << "'" << c << "'";
        for (double width : widths)
            EXPECT_NEAR(width, strokeWidth, 0.5) << "'" << c << "' across row " << stemRow;
    }
    struct Column {
        char c;
        int column;
        std::size_t strokes;
    };
    const Column columns[] = {{'o', 16, 2}, {'c', 16, 2}, {'e', 16, 3}, {'s', 16, 3}, {'n', 16, 1},
                              {'u', 16, 1}, {'0', 16, 2}, {'3', 14, 3}, {'5', 16, 3}, {'8', 16, 3}};
    for (const Column& entry : columns) {
        std::vector<int> line;
        for (int row = 0; row < cell; ++row)
            line.push_back(pixel(glyphOf(entry.c), row, entry.column));
        const std::vector<double> widths = strokeWidths(line);
        EXPECT_EQ(widths.size(), entry.strokes) << "'" << entry.c << "' down column " << entry.column;
        for (double width : widths)
            EXPECT_NEAR(width, strokeWidth, 0.5) << "'" << entry.c << "' down column " << entry.column;
    }
}

TEST(FontBitmap, GlyphsAreDistinctAndAntiAliased)
{
    for (int glyph = 0; glyph < glyphs; ++glyph) {
        SCOPED_TRACE(order[std::size_t(glyph)]);
        int full = 0;
        int partial = 0;
        for (int i = 0; i < cell * cell; ++i) {
            const int value = fontBitmap[glyph * cell * cell + i];
            full += value == 255;
            partial += value > 0 && value < 255;
        }
        EXPECT_GE(full, 4);
        EXPECT_GT(partial, 4);
        for (int other = 0; other < glyph; ++other) {
            int difference = 0;
            for (int i = 0; i < cell * cell; ++i)
                difference += std::abs(fontBitmap[glyph * cell * cell + i] - fontBitmap[other * cell * cell + i]);
            EXPECT_GT(difference, 255 * 8) << "too close to '" << order[std::size_t(other)] << "'";
        }
    }
}

} // namespace
