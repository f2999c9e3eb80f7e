#include "tools/gen_bulb/BulbDrawing.h"

#include "tools/gen_font/StrokeCanvas.h"

#include <array>

namespace genbulb {

using genfont::StrokeCanvas;
using genfont::StrokePath;

namespace {

constexpr int samplesPerSide = 16;

// The glass: a circle whose outline leaves a gap at the bottom for the neck.
constexpr double glassX = 128.0;
constexpr double glassY = 98.0;
constexpr double glassRadius = 78.0;
constexpr double glassStroke = 18.0;
// Angles (degrees, clockwise from +x with y down) where the outline meets the neck.
constexpr double outlineStart = 130.0;
constexpr double outlineEnd = 410.0;

constexpr double neckBottom = 180.0;
constexpr double neckHalfWidth = 32.0;

// The reflection: a shorter, thinner arc inside the glass on its upper left.
constexpr double highlightRadius = 52.0;
constexpr double highlightStroke = 12.0;
constexpr double highlightStart = 195.0;
constexpr double highlightEnd = 250.0;

struct Band {
    double y;         // centre line
    double halfWidth; // from the centre to the centre of each round end
};
constexpr double bandStroke = 12.0;
// Three threads and the narrower contact at the bottom, 4 pixels apart.
constexpr std::array<Band, 4> screwBands = {{
    {199.0, 30.0},
    {215.0, 30.0},
    {231.0, 28.0},
    {246.0, 16.0},
}};
// A short initialiser list would leave a band of zero width at the top.
static_assert(screwBands.back().halfWidth > 0.0);

} // namespace

std::vector<unsigned char> drawBulbImage(int scale)
{
    // Larger, fewer samples across a pixel keep their density in the drawing.
    const int samples = scale == 1 ? samplesPerSide : samplesPerSide / scale;
    StrokeCanvas canvas(bulbImageSize * scale, bulbImageSize * scale, samples, double(scale));

    StrokePath glass;
    glass.moveTo(glassX - neckHalfWidth, neckBottom)
        .arcTo(glassX, glassY, glassRadius, glassRadius, outlineStart, outlineEnd)
        .lineTo(glassX + neckHalfWidth, neckBottom);
    canvas.stroke(glass, glassStroke);

    StrokePath highlight;
    highlight.arcTo(glassX, glassY, highlightRadius, highlightRadius, highlightStart, highlightEnd);
    canvas.stroke(highlight, highlightStroke);

    for (const Band& band : screwBands) {
        StrokePath line;
        line.moveTo(glassX - band.halfWidth, band.y).lineTo(glassX + band.halfWidth, band.y);
        canvas.stroke(line, bandStroke);
    }
    return canvas.intensities();
}

} // namespace genbulb
