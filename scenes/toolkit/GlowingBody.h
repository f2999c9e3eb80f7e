#pragma once
// A rippling body drawn lit and textured in the fog, 15 units ahead, with two
// larger copies added around it as its glow.

#include "scenes/toolkit/RevolutionBody.h"

#include <array>

namespace texgen {
class Texture;
}

namespace scenes {

struct BodyTurn {
    float tiltDegrees; // about x, first; 0 leaves the tilt out
    float spinDegrees; // then about the axis
    std::array<float, 3> axis;
};

struct BodyGlow {
    float z; // a little nearer than the body
    float scale;
    float grey; // glColor3f; lit without colour material, it does not tint
};

// Enables fog, clears the depth buffer, sets the perspective (fovy; near 0.1
// as the float widened, far 90) and the body light, draws the body at
// z = -15 and then each glow copy, added to it. Leaves texturing, blending
// and lighting off and fog on.
void drawGlowingBody(const RevolutionBody& body, const texgen::Texture& texture, double fovy, const BodyTurn& turn,
                     const std::array<BodyGlow, 2>& glows);

} // namespace scenes
