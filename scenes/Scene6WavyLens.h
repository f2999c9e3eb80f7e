#pragma once
// Scene 6's lens: a five-ring, 128-segment body of revolution whose rim
// ripples with cos(cos(phi) * x). Rebuilt every frame in place.

#include "scenes/toolkit/RevolutionBody.h"

namespace scenes {

struct WavyLens : RevolutionMesh<5, 128> {
    // The texture runs forth and back eight times around the rim; t steps
    // 0.8 a ring. The scene's BodyStage lays the triangles and texcoords out
    // once with these.
    static constexpr float sTiling = 8.0f;
    static constexpr float tStep = 0.8f;

    // Places the vertices for pole distance a and wave factor x, then one face
    // normal per triangle. The radius around the axis is
    // (cos(cos(phi) * x) + 2) * a, never below a.
    void build(float a, float x);
};

} // namespace scenes
