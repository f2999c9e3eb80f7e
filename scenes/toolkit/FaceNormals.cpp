/*
 * Computes each triangle's unit normal from the cross product of its two edges out of the first
 * corner, negated when flipped() finds a non-zero flag for that corner's ring or column.
 */
#include "scenes/toolkit/FaceNormals.h"

#include <cmath>

namespace scenes {

namespace {

bool flipped(int mode, std::int32_t firstVertex, int groupSize, std::span<const std::uint8_t> flags)
{
    // -1 means no flag applies. Ring example with groupSize 64: vertex 0 gives 63 / 64 = 0,
    // vertices 1 to 64 give 1, and vertex 65 gives 128 / 64 = 2.
    std::int64_t index = -1;
    if (mode == FlipByRing)
        index = (std::int64_t(firstVertex) - 1 + groupSize) / groupSize;
    else if (mode == FlipByColumn && firstVertex > 0)
        index = (std::int64_t(firstVertex) - 1) % groupSize;
    // An index past the flags leaves the normal unflipped.
    return index >= 0 && std::size_t(index) < flags.size() && flags[std::size_t(index)] != 0;
}

} // namespace

void computeFaceNormals(int triangleCount, std::span<const float> positions, std::span<const std::int32_t> triangles,
                        std::span<float> normalsOut, int mode, int groupSize, std::span<const std::uint8_t> flags)
{
    if (mode != FlipNone && mode != FlipByRing && mode != FlipByColumn)
        return;
    // A group size of zero would divide by zero in flipped(), so the flipping modes return with
    // nothing written.
    if (mode != FlipNone && groupSize <= 0)
        return;
    for (int i = 0; i < triangleCount; ++i) {
        const std::int32_t* corner = &triangles[std::size_t(i) * 3];
        const float* p0 = &positions[std::size_t(corner[0]) * 3];
        const float* p1 = &positions[std::size_t(corner[1]) * 3];
        const float* p2 = &positions[std::size_t(corner[2]) * 3];
        // The edges are taken in double and the result is rounded back to float only at the end;
        // the winding p0, p1, p2 decides which way the normal points.
        const double ax = double(p1[0]) - p0[0], ay = double(p1[1]) - p0[1], az = double(p1[2]) - p0[2];
        const double bx = double(p2[0]) - p0[0], by = double(p2[1]) - p0[1], bz = double(p2[2]) - p0[2];
        double nx = ay * bz - az * by;
        double ny = az * bx - ax * bz;
        double nz = ax * by - ay * bx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0.0) {
            nx /= length;
            ny /= length;
            nz /= length;
        } else {
            nx = ny = nz = 0.0;
        }
        const double sign = flipped(mode, corner[0], groupSize, flags) ? -1.0 : 1.0;
        float* out = &normalsOut[std::size_t(i) * 3];
        out[0] = float(sign * nx);
        out[1] = float(sign * ny);
        out[2] = float(sign * nz);
    }
}

} // namespace scenes
