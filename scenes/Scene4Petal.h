#pragma once
// Scene 4 (orders 6 to 9): a body whose radius around its vertical axis is a
// ratio of sines, growing petals as time passes, spinning inside a doubly
// widened sky. On fixed rows it snaps a seventh of a turn on and swells;
// dashed rings turn around two corners, a saying drifts by, and at order 8,
// row 0 the picture flips to its negative and recovers over two seconds.

#include "app/Scene.h"
#include "scenes/toolkit/DriftingCaption.h"
#include "scenes/toolkit/NegativeFlash.h"
#include "scenes/toolkit/RevolutionBody.h"
#include "scenes/toolkit/SkyStage.h"

#include <span>

namespace scenes {

// The timeline's pieces, for the scene and its tests.
namespace scene4 {

// A * sin((n + 1) x) / sin(x) with x = u d / 2. Where sin(x) is within 1e-6
// of zero the quotient has lost its digits (and is 0/0 at x = 0); there the
// ratio of the derivatives, its limit, stands in: (n + 1) A at u = 0.
double petalRadius(double amplitude, int n, double u, double d);

// The spin offset jumps to a multiple of 360/7 degrees on the hit rows of
// every order (back to 0 at row 0) and the swell to 1.5; on other rows the
// swell falls by the frame's duration, down to 1.
struct Beat {
    float swell = 1.0f;
    float spinDegrees = 0.0f;
};
void advanceBeat(Beat& beat, int row, float frameSeconds);

// The negative flash's row.
constexpr app::SongPosition flashPosition = app::songPosition(8, 0);

// The saying's captions; some slots show two lines.
std::span<const DriftingCaption> captions();

} // namespace scene4

class Scene4Petal final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene4Petal(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene4Petal() override;

    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

    // Column k's radius is petalRadius(A, n, cos(phi_k) c + b, d); the poles
    // sit at +-petalRadius(A, n, b + c, d). Columns with a negative radius
    // pass through the axis and get flipped normals.
    void buildPetalBody(float amplitude, int n, float b, float c, float d);
    // Needs init.
    const RevolutionBody& body() const { return *stage_.body; }

private:
    BodyStage<RevolutionBody> stage_;
    scene4::Beat beat_{};
    NegativeFlash flash_{scene4::flashPosition};
};

} // namespace scenes
