/*
 * Draws anti-aliased strokes on a grid of samplesPerSide × samplesPerSide flags per pixel. stroke
 * and dot reduce every shape to capsules: a segment with a radius. coverCapsule sets the flag of
 * each sample within reach of a capsule. Setting a flag is idempotent, so overlapping strokes and
 * joins never count twice. Flags are never cleared, so intensities, called after all drawing,
 * averages everything drawn so far.
 */
#include "tools/gen_font/StrokeCanvas.h"

#include <algorithm>
#include <cmath>

namespace genfont {

StrokeCanvas::StrokeCanvas(int width, int height, int samplesPerSide, double scale)
    : width(width),
      height(height),
      samplesPerSide(samplesPerSide),
      scale(scale),
      covered(std::size_t(width) * std::size_t(height) * std::size_t(samplesPerSide * samplesPerSide), 0)
{
}

void StrokeCanvas::stroke(const StrokePath& path, double strokeWidth)
{
    const double radius = strokeWidth / 2.0;
    for (const std::vector<PathPoint>& piece : path.pieces()) {
        // A one-point piece becomes a disc and an empty piece draws nothing. Consecutive segments
        // share end points, and their round ends form the round joins.
        if (piece.size() == 1)
            coverCapsule(piece[0], piece[0], radius);
        for (std::size_t i = 1; i < piece.size(); ++i)
            coverCapsule(piece[i - 1], piece[i], radius);
    }
}

void StrokeCanvas::dot(double x, double y, double diameter)
{
    coverCapsule(PathPoint{x, y}, PathPoint{x, y}, diameter / 2.0);
}

void StrokeCanvas::coverCapsule(PathPoint a, PathPoint b, double radius)
{
    // At scale 1 every product is exact: the drawing's own size is unchanged.
    a = PathPoint{a.x * scale, a.y * scale};
    b = PathPoint{b.x * scale, b.y * scale};
    radius *= scale;
    // Sample (column, row) has its centre at ((column + 0.5) / s, (row + 0.5) / s) in scaled pixel
    // units; with s = 4, column 5 sits at x = 1.375.
    const int columns = width * samplesPerSide;
    const int rows = height * samplesPerSide;
    const double perPixel = double(samplesPerSide);
    // Only the samples in the capsule's bounding box can be inside it.
    const int firstColumn = std::max(0, int(std::floor((std::min(a.x, b.x) - radius) * perPixel)));
    const int lastColumn = std::min(columns - 1, int(std::ceil((std::max(a.x, b.x) + radius) * perPixel)));
    const int firstRow = std::max(0, int(std::floor((std::min(a.y, b.y) - radius) * perPixel)));
    const int lastRow = std::min(rows - 1, int(std::ceil((std::max(a.y, b.y) + radius) * perPixel)));

    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double radiusSquared = radius * radius;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double y = (double(row) + 0.5) / perPixel;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double x = (double(column) + 0.5) / perPixel;
            // Nearest point of the segment: the projection, clamped to the ends.
            double along = 0.0;
            // For a zero-length capsule (a dot), along stays 0 and the test measures distance to
            // a, with no division by zero.
            if (lengthSquared > 0.0)
                along = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / lengthSquared, 0.0, 1.0);
            const double ex = x - (a.x + along * dx);
            const double ey = y - (a.y + along * dy);
            // Samples exactly on the edge count as inside.
            if (ex * ex + ey * ey <= radiusSquared)
                covered[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = 1;
        }
    }
}

std::vector<unsigned char> StrokeCanvas::intensities() const
{
    const int columns = width * samplesPerSide;
    const int samplesPerPixel = samplesPerSide * samplesPerSide;
    std::vector<unsigned char> image(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int count = 0;
            for (int sy = 0; sy < samplesPerSide; ++sy) {
                const std::size_t rowStart = std::size_t(y * samplesPerSide + sy) * std::size_t(columns);
                for (int sx = 0; sx < samplesPerSide; ++sx)
                    count += covered[rowStart + std::size_t(x * samplesPerSide + sx)];
            }
            image[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                (unsigned char)((count * 255 + samplesPerPixel / 2) / samplesPerPixel);
        }
    }
    return image;
}

} // namespace genfont
