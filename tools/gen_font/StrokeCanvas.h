#pragma once
// Anti-aliased drawing for the data generators: strokes with round caps and
// joins, filled in by counting the supersamples they cover in each pixel.
// Coverage is exact up to the sample grid and uses only double arithmetic,
// so every run produces the same bytes.

#include "tools/gen_font/StrokePath.h"

#include <vector>

namespace genfont {

class StrokeCanvas {
public:
    // A width × height image with samplesPerSide² samples per pixel, all empty.
    // Path coordinates are multiplied by scale: the same drawing, larger.
    StrokeCanvas(int width, int height, int samplesPerSide, double scale = 1.0);

    // Covers every sample within width / 2 of the path's polylines.
    void stroke(const StrokePath& path, double width);
    // Covers a disc of the given diameter.
    void dot(double x, double y, double diameter);

    // Row-major intensities: covered samples × 255 / samples per pixel, rounded.
    std::vector<unsigned char> intensities() const;

private:
    void coverCapsule(PathPoint a, PathPoint b, double radius);

    int width;
    int height;
    int samplesPerSide;
    double scale;
    std::vector<unsigned char> covered; // one flag per sample, rows of width × samplesPerSide
};

} // namespace genfont
