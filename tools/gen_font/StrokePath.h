#pragma once
// A pen path for the data generators: pieces of straight lines and circular or
// elliptic arcs, flattened into polylines. Angles are in degrees, measured from
// +x towards +y; y grows downwards as in the images.

#include <vector>

namespace genfont {

struct PathPoint {
    double x;
    double y;
};

class StrokePath {
public:
    // Starts a new piece at (x, y); the next lineTo or arcTo continues from there.
    StrokePath& moveTo(double x, double y);
    StrokePath& lineTo(double x, double y);
    // Follows the arc (cx + rx cos a, cy + ry sin a) for a from startDegrees to
    // endDegrees (either direction); joined by a straight line to the current point.
    StrokePath& arcTo(double cx, double cy, double rx, double ry, double startDegrees, double endDegrees);

    const std::vector<std::vector<PathPoint>>& pieces() const { return pieceList; }

private:
    std::vector<std::vector<PathPoint>> pieceList;
};

// Sine and cosine of an angle in degrees from plain double arithmetic (range
// reduction plus a Taylor series), so that the drawings never depend on the
// maths library's last bit.
double sineDegrees(double degrees);
double cosineDegrees(double degrees);

} // namespace genfont
