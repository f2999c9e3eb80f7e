#pragma once
// The sky the body scenes turn behind everything: an opaque base layer and,
// over it, a smaller additive layer of the same sphere and texture.

#include <array>

namespace texgen {
class Texture;
}

namespace scenes {

struct SkySphere;

// The axes the layers usually turn about.
constexpr std::array<float, 3> skyBaseAxis{0.4f, 1.0f, 0.2f};
constexpr std::array<float, 3> skyGlowAxis{0.2f, 0.4f, 1.0f};

struct SkyLayer {
    float grey;        // glColor3f; the sky is not lit
    float turnDegrees; // about axis, after the tilt
    std::array<float, 3> axis;
    float tiltDegrees = 90.0f; // about x, first
    double widenFovy = 0.0;    // above 0: one more perspective on the model-view, before the tilt
};

// Sets the perspective (fovy; near -0.1 as the float widened, far 90: with
// the near plane behind the eye the sphere, 1000 units away, stays inside the
// depth range). Draws the base layer with fog off, clears the depth buffer,
// then draws the glow layer from a fresh model-view at 0.8 times the size,
// added to the base. Leaves fog, texturing and blending off and the glow
// layer's model-view current.
void drawTwoLayerSky(const SkySphere& sky, const texgen::Texture& texture, double fovy, const SkyLayer& base,
                     const SkyLayer& glow);

} // namespace scenes
