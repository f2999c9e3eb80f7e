#pragma once
// Scene 6's lens: a five-ring, 128-segment body laid out like the sky sphere,
// whose rim ripples with cos(cos(phi) * x). Rebuilt every frame in place.

#include <cstdint>

struct WavyLens {
    static constexpr int rings = 5; // poles included
    static constexpr int segments = 128;
    static constexpr int vertexCount = (rings - 2) * segments + 2;      // 386
    static constexpr int triangleCount = 2 * segments * (rings - 2);   // 768

    float positions[vertexCount * 3];
    float texcoords[vertexCount * 2];
    std::int32_t triangles[triangleCount * 3];
    float faceNormals[triangleCount * 3];

    // Lays out the triangles; they never change, so once is enough.
    void buildTriangles();
    // Fills positions and texcoords for pole distance a and wave factor x,
    // then one face normal per triangle. The radius around the axis is
    // (cos(cos(phi) * x) + 2) * a, never below a.
    void build(float a, float x);
    // Immediate mode: each triangle's face normal, then texcoord and
    // position per corner.
    void draw() const;
};
