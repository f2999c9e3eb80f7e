#pragma once
// A closed body whose radius varies by ring or by column, laid out as the sky
// sphere is: a pole, rings of columns, the other pole. The rippling bodies
// use 65 rings (poles included) of 64 columns, scene 6's lens 5 rings of 128;
// they rewrite their positions every frame and draw them flat-shaded, one
// face normal per triangle: each corner carries its triangle's normal. Two
// corners share one record only where the vertex and the normal are the very
// same bits (the two halves of a flat quad), which draws the same pixels and
// spares the driver lighting that vertex twice.

#include "scenes/toolkit/FaceNormals.h"
#include "scenes/toolkit/VertexArrays.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace scenes {

template <int Rings, int Columns>
struct RevolutionMesh {
    static constexpr int rings = Rings;
    static constexpr int columns = Columns;
    static constexpr int vertexCount = (rings - 2) * columns + 2;
    static constexpr int triangleCount = 2 * columns * (rings - 2);
    static constexpr int southPole = vertexCount - 1;

    std::array<float, vertexCount * 3> positions{};
    std::array<float, vertexCount * 2> texcoords{};
    std::array<std::int32_t, triangleCount * 3> triangles{};
    std::array<float, triangleCount * 3> faceNormals{};
    // One byte per ring (the poles' first and last stay 0) or per column;
    // non-zero flips the normals of the triangles that start there.
    std::array<std::uint8_t, std::size_t(std::max(rings, columns))> flipFlags{};
    // What draw sends, refilled by computeNormals: the first recordCount
    // records, one per vertex and face normal, and every triangle's three
    // corners as indices into them.
    static_assert(triangleCount * 3 <= 65536, "the corners are 16-bit indices");
    std::array<TexturedVertex, triangleCount * 3> records{};
    std::array<std::uint16_t, triangleCount * 3> corners{};
    int recordCount = 0;

    // Lays out the triangles and the angle tables; once, at scene init.
    void layOut();

    // Vertex 1 + (ring - 1) * columns + column = (cos phi sin theta r,
    // sin phi sin theta r, cos theta r), theta = ring * 3.1415925 / (rings - 1),
    // phi = column * 6.283185 / columns.
    void placeVertex(int ring, int column, double radius);
    // Every ring's vertex of the column at radius; a negative radius passes
    // through the axis and flags the column.
    void placeColumn(int column, double radius);
    void placePoles(float northZ, float southZ);

    // s runs forth and back sTiling times around each ring (up over the first
    // half of the columns, down over the second); t = ring * tStep. Poles at
    // (0.5, 0) and (0.5, 1).
    void setTexcoords(float sTiling, float tStep);

    // Face normals under mode with the flags, then the corners to draw from
    // them and the current positions and texcoords.
    void computeNormals(FlipMode mode);

    // The corners as one batch of triangles, flat-shaded by their normals;
    // the first draw after computeNormals hands them to OpenGL, and the
    // glows drawn after it reuse them.
    void draw() const;

    double cosTheta(int ring) const { return cosTheta_[std::size_t(ring)]; }
    double cosPhi(int column) const { return cosPhi_[std::size_t(column)]; }

private:
    std::array<double, rings> sinTheta_{};
    std::array<double, rings> cosTheta_{};
    std::array<double, columns> sinPhi_{};
    std::array<double, columns> cosPhi_{};
    // computeNormals' scratch: each vertex's latest record, -1 before any.
    std::array<std::int32_t, vertexCount> latestRecord_{};
    mutable MeshBuffers buffers_;
    mutable bool uploaded_ = false;
};

using RevolutionBody = RevolutionMesh<65, 64>;

} // namespace scenes
