#include "tools/gen_font/FontGlyphs.h"

#include "tools/gen_font/StrokeCanvas.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace genfont {

namespace {

// Coverage is counted on 16 × 16 samples per pixel: 257 grey levels.
constexpr int samplesPerSide = 16;

// Every stroke has the same width, so the weight is even across the face.
constexpr double strokeWidth = 4.0;

// Stroke centre lines (cell units, y down). With half a stroke added the ink
// reaches from y = 2.5 (ascenders, figures) over 9.2 (x-height) to 24.0
// (baseline) and 29.5 (descenders): rows 2 to 29, inside the rows the text quad
// shows. Stems sit on whole pixels, so they stay crisp at the bitmap's own size.
constexpr double ascender = 4.5;
constexpr double xHeight = 11.2;
constexpr double baseline = 22.0;
constexpr double descender = 27.5;
constexpr double middle = (xHeight + baseline) / 2.0;
constexpr double bowlRadius = (baseline - xHeight) / 2.0;

// Dots are a little heavier than strokes to look as heavy; the full stop, alone
// in its wide cell, a little more. Its bottom sits on the baseline's lower edge.
constexpr double dotDiameter = 4.6;
constexpr double periodDiameter = 5.2;
constexpr double periodY = baseline + strokeWidth / 2.0 - periodDiameter / 2.0;

// Stems of the regular lower-case letters; wide letters (m, w) go further out.
constexpr double left = 8.0;
constexpr double right = 24.0;
constexpr double centre = 16.0;

// Digits stand from the ascender line to the baseline, a little narrower.
constexpr double digitLeft = 9.0;
constexpr double digitRight = 23.0;

class Pen {
public:
    explicit Pen(StrokeCanvas& canvas) : canvas(canvas) {}

    void stroke(const StrokePath& path) { canvas.stroke(path, strokeWidth); }
    void line(std::initializer_list<PathPoint> points)
    {
        StrokePath path;
        for (PathPoint p : points)
            path.lineTo(p.x, p.y);
        stroke(path);
    }
    void dot(double x, double y) { canvas.dot(x, y, dotDiameter); }
    void period(double x) { canvas.dot(x, periodY, periodDiameter); }
    // A closed loop with straight sides and semicircular ends on the short axis.
    void stadium(double l, double t, double r, double b)
    {
        StrokePath path;
        if (r - l >= b - t) {
            const double radius = (b - t) / 2.0;
            path.moveTo(l + radius, t)
                .lineTo(r - radius, t)
                .arcTo(r - radius, t + radius, radius, radius, -90.0, 90.0)
                .lineTo(l + radius, b)
                .arcTo(l + radius, t + radius, radius, radius, 90.0, 270.0);
        } else {
            const double radius = (r - l) / 2.0;
            path.moveTo(r, t + radius)
                .lineTo(r, b - radius)
                .arcTo(l + radius, b - radius, radius, radius, 0.0, 180.0)
                .lineTo(l, t + radius)
                .arcTo(l + radius, t + radius, radius, radius, 180.0, 360.0);
        }
        stroke(path);
    }
    void bowl() { stadium(left, xHeight, right, baseline); }
    // The shoulder of h, n, m: rises from a stem at x = l and comes down at x = r.
    void arch(double l, double r)
    {
        const double radius = (r - l) / 2.0 < bowlRadius ? (r - l) / 2.0 : bowlRadius;
        StrokePath path;
        path.moveTo(l, xHeight + radius)
            .arcTo(l + radius, xHeight + radius, radius, radius, 180.0, 270.0)
            .lineTo(r - radius, xHeight)
            .arcTo(r - radius, xHeight + radius, radius, radius, 270.0, 360.0)
            .lineTo(r, baseline);
        stroke(path);
    }

private:
    StrokeCanvas& canvas;
};

using GlyphDrawer = void (*)(Pen&);

constexpr std::array<GlyphDrawer, glyphCount> glyphDrawers = {
    // a: bowl with a stem on the right
    +[](Pen& p) {
        p.bowl();
        p.line({{right, xHeight}, {right, baseline}});
    },
    // b
    +[](Pen& p) {
        p.bowl();
        p.line({{left, ascender}, {left, baseline}});
    },
    // c: the bowl opened on the right, ends flat
    +[](Pen& p) {
        StrokePath path;
        path.moveTo(right - 1.0, xHeight)
            .lineTo(left + bowlRadius, xHeight)
            .arcTo(left + bowlRadius, middle, bowlRadius, bowlRadius, 270.0, 90.0)
            .lineTo(right - 1.0, baseline);
        p.stroke(path);
    },
    // d
    +[](Pen& p) {
        p.bowl();
        p.line({{right, ascender}, {right, baseline}});
    },
    // e: bar a little below the middle so that the closed counter stays open
    +[](Pen& p) {
        const double bar = middle + 0.4;
        StrokePath path;
        path.moveTo(left, bar)
            .lineTo(right, bar)
            .arcTo(right - bowlRadius, middle, bowlRadius, bowlRadius, 0.0, -90.0)
            .lineTo(left + bowlRadius, xHeight)
            .arcTo(left + bowlRadius, middle, bowlRadius, bowlRadius, 270.0, 90.0)
            .lineTo(right - 1.0, baseline);
        p.stroke(path);
    },
    // f
    +[](Pen& p) {
        constexpr double stem = centre - 1.8;
        constexpr double radius = 4.5;
        StrokePath path;
        path.moveTo(stem, baseline)
            .lineTo(stem, ascender + radius)
            .arcTo(stem + radius, ascender + radius, radius, radius, 180.0, 270.0)
            .lineTo(right - 0.5, ascender);
        p.stroke(path);
        p.line({{left + 1.0, xHeight}, {right - 2.5, xHeight}});
    },
    // g: stem into a hook under the bowl
    +[](Pen& p) {
        constexpr double radius = 4.0;
        p.bowl();
        StrokePath path;
        path.moveTo(right, xHeight)
            .lineTo(right, descender - radius)
            .arcTo(right - radius, descender - radius, radius, radius, 0.0, 90.0)
            .lineTo(left + 0.5, descender);
        p.stroke(path);
    },
    // h
    +[](Pen& p) {
        p.line({{left, ascender}, {left, baseline}});
        p.arch(left, right);
    },
    // i: a flag and a tail fill the cell, which is as wide as any other
    +[](Pen& p) {
        constexpr double stem = centre - 1.0;
        constexpr double radius = 4.0;
        StrokePath path;
        path.moveTo(stem - 4.5, xHeight)
            .lineTo(stem, xHeight)
            .lineTo(stem, baseline - radius)
            .arcTo(stem + radius, baseline - radius, radius, radius, 180.0, 90.0)
            .lineTo(stem + 6.0, baseline);
        p.stroke(path);
        p.dot(stem, ascender + 0.5);
    },
    // j: flag as on i, hook under the baseline to the left
    +[](Pen& p) {
        constexpr double stem = centre + 2.0;
        constexpr double radius = 4.0;
        StrokePath path;
        path.moveTo(stem - 4.5, xHeight)
            .lineTo(stem, xHeight)
            .lineTo(stem, descender - radius)
            .arcTo(stem - radius, descender - radius, radius, radius, 0.0, 90.0)
            .lineTo(left + 1.0, descender);
        p.stroke(path);
        p.dot(stem, ascender + 0.5);
    },
    // k: arm and leg meet the stem's right side
    +[](Pen& p) {
        p.line({{left, ascender}, {left, baseline}});
        p.line({{right - 0.5, xHeight}, {left + 1.0, middle + 1.5}});
        p.line({{left + 5.0, middle - 0.5}, {right, baseline}});
    },
    // l: flag and tail as on i
    +[](Pen& p) {
        constexpr double stem = centre - 1.0;
        constexpr double radius = 4.0;
        StrokePath path;
        path.moveTo(stem - 4.5, ascender)
            .lineTo(stem, ascender)
            .lineTo(stem, baseline - radius)
            .arcTo(stem + radius, baseline - radius, radius, radius, 180.0, 90.0)
            .lineTo(stem + 6.0, baseline);
        p.stroke(path);
    },
    // m: three stems a counter apart
    +[](Pen& p) {
        constexpr double stems[3] = {5.2, 16.0, 26.8};
        p.line({{stems[0], xHeight}, {stems[0], baseline}});
        p.arch(stems[0], stems[1]);
        p.arch(stems[1], stems[2]);
    },
    // n
    +[](Pen& p) {
        p.line({{left, xHeight}, {left, baseline}});
        p.arch(left, right);
    },
    // o
    +[](Pen& p) { p.bowl(); },
    // p
    +[](Pen& p) {
        p.bowl();
        p.line({{left, xHeight}, {left, descender}});
    },
    // q
    +[](Pen& p) {
        p.bowl();
        p.line({{right, xHeight}, {right, descender}});
    },
    // r
    +[](Pen& p) {
        constexpr double stem = centre - 3.5;
        constexpr double radius = 5.0;
        p.line({{stem, xHeight}, {stem, baseline}});
        StrokePath path;
        path.moveTo(stem, xHeight + radius)
            .arcTo(stem + radius, xHeight + radius, radius, radius, 180.0, 270.0)
            .lineTo(right - 1.5, xHeight);
        p.stroke(path);
    },
    // s: two half-loops of a quarter of the x-height each
    +[](Pen& p) {
        constexpr double l = left + 0.8;
        constexpr double r = right - 0.8;
        constexpr double radius = (baseline - xHeight) / 4.0;
        StrokePath path;
        path.moveTo(r - 0.5, xHeight)
            .lineTo(l + radius, xHeight)
            .arcTo(l + radius, xHeight + radius, radius, radius, 270.0, 90.0)
            .lineTo(r - radius, middle)
            .arcTo(r - radius, middle + radius, radius, radius, -90.0, 90.0)
            .lineTo(l + 0.5, baseline);
        p.stroke(path);
    },
    // t
    +[](Pen& p) {
        constexpr double stem = centre - 2.0;
        constexpr double radius = 4.0;
        StrokePath path;
        path.moveTo(stem, ascender + 2.5)
            .lineTo(stem, baseline - radius)
            .arcTo(stem + radius, baseline - radius, radius, radius, 180.0, 90.0)
            .lineTo(right - 1.5, baseline);
        p.stroke(path);
        p.line({{left + 1.0, xHeight}, {right - 2.0, xHeight}});
    },
    // u: n turned over
    +[](Pen& p) {
        StrokePath path;
        path.moveTo(left, xHeight)
            .lineTo(left, baseline - bowlRadius)
            .arcTo(left + bowlRadius, baseline - bowlRadius, bowlRadius, bowlRadius, 180.0, 90.0)
            .lineTo(right - bowlRadius, baseline)
            .arcTo(right - bowlRadius, baseline - bowlRadius, bowlRadius, bowlRadius, 90.0, 0.0);
        p.stroke(path);
        p.line({{right, xHeight}, {right, baseline}});
    },
    // v
    +[](Pen& p) {
        p.line({{left - 0.3, xHeight}, {centre, baseline}, {right + 0.3, xHeight}});
    },
    // w
    +[](Pen& p) {
        p.line({{4.2, xHeight}, {10.1, baseline}, {16.0, xHeight + 1.0}, {21.9, baseline}, {27.8, xHeight}});
    },
    // x
    +[](Pen& p) {
        p.line({{left, xHeight}, {right, baseline}});
        p.line({{right, xHeight}, {left, baseline}});
    },
    // y: v with its right arm carried on below the baseline
    +[](Pen& p) {
        p.line({{left - 0.3, xHeight}, {centre, baseline}});
        p.line({{right + 0.3, xHeight}, {centre - 4.0, descender}});
    },
    // z
    +[](Pen& p) {
        p.line({{left + 0.5, xHeight}, {right - 0.5, xHeight}, {left + 0.5, baseline}, {right - 0.5, baseline}});
    },
    // 0: an upright stadium, taller than o
    +[](Pen& p) { p.stadium(digitLeft, ascender, digitRight, baseline); },
    // 1: stem with a flag
    +[](Pen& p) {
        p.line({{centre - 5.0, ascender + 4.5}, {centre + 1.5, ascender}, {centre + 1.5, baseline}});
    },
    // 2
    +[](Pen& p) {
        constexpr double radius = (digitRight - digitLeft) / 2.0;
        StrokePath path;
        path.moveTo(digitLeft, ascender + radius - 1.0)
            .arcTo(centre, ascender + radius - 1.0, radius, radius - 1.0, 180.0, 380.0)
            .lineTo(digitLeft, baseline)
            .lineTo(digitRight + 0.5, baseline);
        p.stroke(path);
    },
    // 3: two bowls facing left, flat ends
    +[](Pen& p) {
        constexpr double upper = 4.2;
        constexpr double join = ascender + 2.0 * upper;
        constexpr double lower = (baseline - join) / 2.0;
        StrokePath path;
        path.moveTo(digitLeft, ascender)
            .lineTo(digitRight - upper, ascender)
            .arcTo(digitRight - upper, ascender + upper, upper, upper, -90.0, 90.0)
            .lineTo(centre - 1.5, join);
        path.moveTo(digitRight - lower, join)
            .arcTo(digitRight - lower, join + lower, lower, lower, -90.0, 90.0)
            .lineTo(digitLeft, baseline);
        p.stroke(path);
    },
    // 4
    +[](Pen& p) {
        constexpr double stem = digitRight - 3.0;
        constexpr double bar = baseline - 5.5;
        p.line({{stem, baseline}, {stem, ascender}, {digitLeft - 0.5, bar}, {digitRight + 0.5, bar}});
    },
    // 5
    +[](Pen& p) {
        constexpr double shoulder = 12.0;
        constexpr double radius = (baseline - shoulder) / 2.0;
        StrokePath path;
        path.moveTo(digitRight, ascender)
            .lineTo(digitLeft + 0.5, ascender)
            .lineTo(digitLeft + 0.5, shoulder)
            .lineTo(digitRight - radius, shoulder)
            .arcTo(digitRight - radius, shoulder + radius, radius, radius, -90.0, 90.0)
            .lineTo(digitLeft, baseline);
        p.stroke(path);
    },
    // 6: a loop with a stroke rising from its left side
    +[](Pen& p) {
        constexpr double loopTop = 11.4;
        constexpr double radius = 5.0;
        p.stadium(digitLeft, loopTop, digitRight, baseline);
        StrokePath path;
        path.moveTo(digitLeft, (loopTop + baseline) / 2.0)
            .lineTo(digitLeft, ascender + radius)
            .arcTo(digitLeft + radius, ascender + radius, radius, radius, 180.0, 270.0)
            .lineTo(digitRight - 1.0, ascender);
        p.stroke(path);
    },
    // 7
    +[](Pen& p) {
        p.line({{digitLeft, ascender}, {digitRight, ascender}, {centre - 2.5, baseline}});
    },
    // 8: a smaller loop on a larger one
    +[](Pen& p) {
        constexpr double join = 12.9;
        p.stadium(digitLeft + 1.0, ascender, digitRight - 1.0, join);
        p.stadium(digitLeft, join, digitRight, baseline);
    },
    // 9: 6 turned over
    +[](Pen& p) {
        constexpr double loopBottom = 15.1;
        constexpr double radius = 5.0;
        p.stadium(digitLeft, ascender, digitRight, loopBottom);
        StrokePath path;
        path.moveTo(digitRight, (ascender + loopBottom) / 2.0)
            .lineTo(digitRight, baseline - radius)
            .arcTo(digitRight - radius, baseline - radius, radius, radius, 0.0, 90.0)
            .lineTo(digitLeft + 1.0, baseline);
        p.stroke(path);
    },
    // .
    +[](Pen& p) { p.period(centre); },
    // , : the dot with a tail into the descender space
    +[](Pen& p) {
        p.period(centre + 1.0);
        p.line({{centre + 1.0, periodY}, {centre - 1.5, descender}});
    },
    // !
    +[](Pen& p) {
        p.line({{centre, ascender}, {centre, middle - 0.5}});
        p.period(centre);
    },
    // ?
    +[](Pen& p) {
        constexpr double radius = 6.5;
        constexpr double hookCentre = ascender + 5.0;
        StrokePath path;
        path.moveTo(centre - radius, hookCentre)
            .arcTo(centre, hookCentre, radius, 5.0, 180.0, 405.0)
            .lineTo(centre, hookCentre + 6.0)
            .lineTo(centre, middle - 0.5);
        p.stroke(path);
        p.period(centre);
    },
};

// A short initialiser list would leave the last entries null.
static_assert(glyphDrawers[glyphCount - 1] != nullptr);

} // namespace

std::vector<unsigned char> drawGlyph(int index, int scale)
{
    // Larger, a pixel is smaller in the drawing: fewer samples across it
    // keep their density, 8 still give 65 grey levels.
    const int samples = scale == 1 ? samplesPerSide : std::max(8, samplesPerSide / scale);
    StrokeCanvas canvas(glyphSize * scale, glyphSize * scale, samples, double(scale));
    Pen pen(canvas);
    glyphDrawers[std::size_t(index)](pen);
    return canvas.intensities();
}

std::vector<unsigned char> drawFontBitmap()
{
    std::vector<unsigned char> bitmap;
    bitmap.reserve(std::size_t(fontBitmapWidth) * std::size_t(fontBitmapHeight));
    for (int i = 0; i < glyphCount; ++i) {
        const std::vector<unsigned char> glyph = drawGlyph(i);
        bitmap.insert(bitmap.end(), glyph.begin(), glyph.end());
    }
    return bitmap;
}

std::vector<unsigned char> drawLargeFontAtlas()
{
    constexpr int side = largeGlyphSize;
    std::vector<unsigned char> atlas(std::size_t(largeAtlasSide) * std::size_t(largeAtlasSide), 0);
    for (int i = 0; i < glyphCount; ++i) {
        const std::vector<unsigned char> glyph = drawGlyph(i, largeScale);
        const int left = (i % largeAtlasColumns) * side;
        const int top = (i / largeAtlasColumns) * side;
        for (int y = 0; y < side; ++y)
            std::copy_n(glyph.begin() + std::ptrdiff_t(y) * side, side,
                        atlas.begin() + std::ptrdiff_t(top + y) * largeAtlasSide + left);
    }
    return atlas;
}

} // namespace genfont
