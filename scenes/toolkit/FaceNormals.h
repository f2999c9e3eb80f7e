#pragma once
// One unit normal per triangle of an indexed mesh, optionally flipped per
// ring or per column of a sphere-like layout (vertex 0 a pole, then rings of
// groupSize vertices).

#include <cstdint>
#include <span>

namespace scenes {

enum FlipMode : int {
    FlipNone = 0,
    FlipByRing = 1,   // flags[(first vertex - 1 + groupSize) / groupSize]
    FlipByColumn = 2, // flags[(first vertex - 1) mod groupSize]
};

// positions: 3 floats a vertex; triangles: 3 indices each; normalsOut: 3
// floats a triangle. A non-zero flag flips the triangle's normal. A triangle
// whose first vertex is the pole (index 0) has no column: under FlipByColumn
// it keeps its normal. A degenerate triangle (zero-length cross product) gets
// the zero normal, never NaN. Any other mode writes nothing.
void computeFaceNormals(int triangleCount, std::span<const float> positions, std::span<const std::int32_t> triangles,
                        std::span<float> normalsOut, int mode, int groupSize, std::span<const std::uint8_t> flags);

} // namespace scenes
