/*
 * Lays out a pole-to-pole sphere as flat position, normal, texcoord and triangle arrays, then
 * repacks the sky's copy into interleaved records and 16-bit corners that MeshBuffers hands to
 * OpenGL. buildSphere writes the north pole, then rings - 2 rings of segments vertices each, then
 * the south pole. Triangles fan out from each pole and pair up in the bands between rings.
 * SkySphere::build must run before draw, and a rebuild clears uploaded_ so that the next draw
 * uploads again.
 */
#include "scenes/toolkit/Sphere.h"

#include <GL/gl.h>

#include <cmath>

namespace scenes {

namespace {

// Pi and two pi to seven digits in single precision: the sky's vertices (and
// so the pinned frames) are computed from these, and float(pi) would differ
// from 3.1415925f in the last bit.
constexpr float halfTurn = 3.1415925f;
constexpr float fullTurn = 6.283185f;

} // namespace

bool buildSphere(float radius, float tiling, int rings, int segments, std::span<float> positions,
                 std::span<float> texcoords, std::span<std::int32_t> triangles, std::span<float> normals)
{
    // With rings at 3 there is a single ring between the poles and no band; below that there is no
    // ring at all.
    if (rings < 3 || segments < 2)
        return false;
    const std::size_t vertexCount = std::size_t(sphereVertexCount(rings, segments));
    const std::size_t triangleCount = std::size_t(sphereTriangleCount(rings, segments));
    if (positions.size() < vertexCount * 3 || normals.size() < vertexCount * 3 || texcoords.size() < vertexCount * 2 ||
        triangles.size() < triangleCount * 3)
        return false;

    const double r = radius;
    const double t = tiling;
    auto setVertex = [&](std::size_t v, double x, double y, double z, double s, double tc) {
        positions[v * 3 + 0] = float(x);
        positions[v * 3 + 1] = float(y);
        positions[v * 3 + 2] = float(z);
        texcoords[v * 2 + 0] = float(s);
        texcoords[v * 2 + 1] = float(tc);
    };

    setVertex(0, 0.0, 0.0, r, 0.5, 0.0);
    std::size_t v = 1;
    for (int j = 1; j <= rings - 2; ++j) {
        const double theta = j * double(halfTurn) / (rings - 1);
        for (int k = 0; k < segments; ++k, ++v) {
            const double phi = (double(k) / segments) * double(fullTurn);
            const double u = t * k / segments;
            const double f = u - std::trunc(u);
            // s folds the fraction of u into a triangle wave. With tiling 2 and 128 segments, k =
            // 16 gives u = 0.25 and s = 0.5, k = 32 gives s = 1, k = 48 gives s = 0.5, and k = 64
            // brings s back to 0.
            const double s = f < 0.5 ? 2.0 * f : 2.0 - 2.0 * f;
            setVertex(v, r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta),
                      s, t * j / rings);
        }
    }
    setVertex(v, 0.0, 0.0, -r, 0.5, 1.0);

    std::size_t i = 0;
    auto addTriangle = [&](int a, int b, int c) {
        triangles[i++] = a;
        triangles[i++] = b;
        triangles[i++] = c;
    };
    const int S = segments;
    for (int k = 2; k <= S; ++k)
        addTriangle(0, k - 1, k);
    addTriangle(0, S, 1);
    for (int b = 1; b <= rings - 3; ++b) {
        // e is the first vertex of ring b: with S = 128, ring 1 starts at 1 and ring 2 at 129. The
        // last pair closes the band across the seam from segment S - 1 back to 0.
        const int e = 1 + (b - 1) * S;
        for (int k = 0; k <= S - 2; ++k) {
            addTriangle(e + k, e + k + S, e + k + 1);
            addTriangle(e + k + 1, e + k + S, e + k + S + 1);
        }
        addTriangle(e + S - 1, e + 2 * S - 1, e);
        addTriangle(e, e + 2 * S - 1, e + S);
    }
    // P is the south pole, one past every ring. L + 1 is the first vertex of the last ring, j =
    // rings - 2. This fan runs opposite to the north one so that it faces outward too.
    const int P = (rings - 2) * S + 1;
    const int L = (rings - 3) * S;
    for (int k = 1; k <= S - 1; ++k)
        addTriangle(P, L + 1 + k, L + k);
    addTriangle(P, L + 1, L + S);

    // Normals are the float positions divided by the radius, so they have unit length and point
    // outward.
    for (std::size_t c = 0; c < vertexCount * 3; ++c)
        normals[c] = float(double(positions[c]) / r);
    return true;
}

void SkySphere::build(float tiling)
{
    static_assert(skyVertexCount <= 65536, "the sky's corners are 16-bit indices");
    // The result goes unchecked: the member arrays are sized from the same sky counts and skyRings
    // is above 3, so the size checks pass.
    buildSphere(1000.0f, tiling, skyRings, skySegments, positions, texcoords, triangles, normals);
    for (int v = 0; v < skyVertexCount; ++v) {
        const float* p = &positions[v * 3];
        const float* n = &normals[v * 3];
        vertices[v] = {texcoords[v * 2], texcoords[v * 2 + 1], n[0], n[1], n[2], p[0], p[1], p[2]};
    }
    for (int i = 0; i < skyTriangleCount * 3; ++i)
        corners[i] = std::uint16_t(triangles[i]);
    uploaded_ = false;
}

void SkySphere::draw() const
{
    if (!uploaded_) {
        buffers_.upload(vertices, corners);
        uploaded_ = true;
    }
    buffers_.draw(GL_TRIANGLES);
}

} // namespace scenes
