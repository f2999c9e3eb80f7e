#pragma once
// Scene 2 (orders 2 and 3): a breathing star crystal with two additive glow
// copies inside a turning two-layer sky. On fixed rows it jumps to 1.3 times
// its size and shakes, then settles. A 2D layer adds a fan of rays, black
// string art from the top-left corner, a dark wavy band over the lower right
// and a credit caption that dims across each 32 rows. Fades in from white.

#include "app/Scene.h"
#include "scenes/toolkit/SkyStage.h"
#include "scenes/toolkit/VertexArrays.h"

#include <array>
#include <cstdint>
#include <memory>

namespace texgen {
class Texture;
}

namespace scenes {

constexpr int starCrystalVertexCount = 14;
constexpr int starCrystalTriangleCount = 24;

// The crystal at time t: the cube corners (vertices 1-8) scaled by
// 1 + 0.6 cos w and the six tips (0, 9-13) by 1 + 0.6 cos(w + pi), in
// opposite phase, with w = 0.58823526 t. Three floats a vertex.
void breatheStarCrystal(float time, std::array<float, starCrystalVertexCount * 3>& positions);

// The crystal's arrays, rewritten in place every frame: the breathing
// positions, one face normal a triangle, and the corners drawn from them.
struct StarCrystal {
    std::array<float, starCrystalVertexCount * 3> positions{};
    std::array<float, starCrystalTriangleCount * 3> normals{};
    std::array<TexturedVertex, starCrystalTriangleCount * 3> corners{};
};

// The credit shown at a position: one per 32-row half of orders 2 and 3,
// dimming from 1 at the half's first row to 1/32 at its last.
struct CreditCaption {
    const char* text;
    float x;
    float brightness;
};
CreditCaption creditAt(app::SongPosition position);

// The crystal's jump on the hit rows of orders 2 and 3, and its settling in
// between. Any order but 2 counts as order 3.
struct CrystalBeat {
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    float shake = 0.0f;

    // On a hit row: scale 1.3 and the order's shake, held for the whole row.
    // Otherwise both fall (scale by 2 a second to 1; shake by 2 a second in
    // order 2 and 6 in order 3, to 0). dt is the frame's time step.
    void update(int order, int row, float dt);
};

class Scene2Crystal final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene2Crystal(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene2Crystal() override;

    // Builds the three textures, the font and the sky sphere; false when a
    // texture program is refused.
    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

    // The beat's state after the latest frame.
    const CrystalBeat& beat() const { return beat_; }
    const std::array<float, 3>& shakeOffset() const { return offset_; }

private:
    // The stage's body texture is the crystal's.
    SkyStage stage_;
    std::unique_ptr<texgen::Texture> rayTexture_;
    StarCrystal crystal_;

    CrystalBeat beat_;
    std::array<float, 3> offset_{};
    std::uint32_t randAtFirstFrame_ = 0; // the shared sequence's state at the first frame
};

} // namespace scenes
