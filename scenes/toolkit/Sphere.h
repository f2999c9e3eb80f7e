#pragma once
// The pole-to-pole sphere every sky is made of.

#include "scenes/toolkit/VertexArrays.h"

#include <cstdint>
#include <span>

namespace scenes {

// The sky spheres' layout: 129 rings with the poles, 128 segments.
constexpr int skyRings = 129;
constexpr int skySegments = 128;
constexpr int sphereVertexCount(int rings, int segments) { return (rings - 2) * segments + 2; }
constexpr int sphereTriangleCount(int rings, int segments) { return 2 * segments * (rings - 2); }
constexpr int skyVertexCount = sphereVertexCount(skyRings, skySegments);     // 16258
constexpr int skyTriangleCount = sphereTriangleCount(skyRings, skySegments); // 32512

// Fills positions and normals (3 floats a vertex), texcoords (2 a vertex) and
// triangles (3 indices each, counter-clockwise seen from outside). The s
// coordinate runs forth and back tiling times around each ring, so the
// texture meets itself without a seam; t = tiling * ring / rings.
// The spans must hold the counts above; false (nothing written) otherwise.
bool buildSphere(float radius, float tiling, int rings, int segments, std::span<float> positions,
                 std::span<float> texcoords, std::span<std::int32_t> triangles, std::span<float> normals);

// A sky sphere's arrays, sized once; scenes keep one on the heap (SkyStage).
struct SkySphere {
    float positions[skyVertexCount * 3];
    float normals[skyVertexCount * 3];
    float texcoords[skyVertexCount * 2];
    std::int32_t triangles[skyTriangleCount * 3];
    // The same mesh as drawn: the attributes interleaved per vertex and the
    // corners as 16-bit indices.
    TexturedVertex vertices[skyVertexCount];
    std::uint16_t corners[skyTriangleCount * 3];

    // Fills every array above.
    void build(float tiling);
    // One indexed draw of all the triangles; the first hands them to OpenGL
    // to keep.
    void draw() const;

private:
    mutable MeshBuffers buffers_;
    mutable bool uploaded_ = false;
};

} // namespace scenes
