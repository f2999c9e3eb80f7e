#pragma once
// A closed body whose radius varies by ring or by column, laid out as the sky
// sphere is at 65 rings (poles included) of 64 columns. The rippling bodies
// rewrite its positions every frame and draw it flat-shaded, one face normal
// per triangle.

#include "scenes/toolkit/FaceNormals.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct RevolutionBody {
    static constexpr int rings = 65;
    static constexpr int columns = 64;
    static constexpr int vertexCount = (rings - 2) * columns + 2;  // 4034
    static constexpr int triangleCount = 2 * columns * (rings - 2); // 8064
    static constexpr int southPole = vertexCount - 1;

    std::array<float, vertexCount * 3> positions{};
    std::array<float, vertexCount * 2> texcoords{};
    std::array<std::int32_t, triangleCount * 3> triangles{};
    std::array<float, triangleCount * 3> faceNormals{};
    // One byte per ring (0 and 64 are the poles' and stay 0) or per column;
    // non-zero flips the normals of the triangles that start there.
    std::array<std::uint8_t, rings> flipFlags{};

    // Lays out the triangles and the angle tables; once, at scene init.
    void layOut();

    // Vertex 1 + (ring - 1) * 64 + column = (cos phi sin theta r,
    // sin phi sin theta r, cos theta r), theta = ring * 3.1415925 / 64,
    // phi = column * 6.283185 / 64.
    void placeVertex(int ring, int column, double radius);
    void placePoles(float northZ, float southZ);

    // s runs forth and back sTiling times around each ring (up at columns
    // 0..31, down at 32..63); t = ring * tStep. Poles at (0.5, 0) and (0.5, 1).
    void setTexcoords(float sTiling, float tStep);

    // Face normals under mode (FlipByRing or FlipByColumn) with the flags.
    void computeNormals(FlipMode mode);

    // Immediate mode: per triangle its face normal, per corner texcoord and
    // position.
    void draw() const;

    double cosTheta(int ring) const { return cosTheta_[std::size_t(ring)]; }
    double cosPhi(int column) const { return cosPhi_[std::size_t(column)]; }

private:
    std::array<double, rings> sinTheta_{};
    std::array<double, rings> cosTheta_{};
    std::array<double, columns> sinPhi_{};
    std::array<double, columns> cosPhi_{};
};
