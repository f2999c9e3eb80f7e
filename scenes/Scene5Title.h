#pragma once
// Scene 5 (orders 10 and 11): the production's title in three dark words
// over a body whose radius around its vertical axis is the product of two
// cosine ripples, turning inside a sky textured six times around, with two
// glowing copies and translucent black stripes along the right and top edges.

#include "app/Scene.h"
#include "scenes/toolkit/RevolutionBody.h"
#include "scenes/toolkit/SkyStage.h"

namespace scenes {

// The timeline's pieces, for the scene and its tests.
namespace scene5 {

// The body's spin offset in degrees after a frame on row: 0 at row 0, 240
// at row 32 of every order, unchanged otherwise.
float spinAfterRow(int row, float spinDegrees);

} // namespace scene5

class Scene5Title final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene5Title(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene5Title() override;

    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

    // Column k's radius is (cos(p cos phi) - cos p)(cos(q cos phi) - cos q) A;
    // where exactly one factor is negative the column passes through the axis
    // and its triangles get flipped normals.
    void buildTwinRippleBody(float amplitude, float q, float p);
    // Needs init.
    const RevolutionBody& body() const { return *stage_.body; }

private:
    BodyStage<RevolutionBody> stage_;
    float spinDegrees_ = 0.0f;
};

} // namespace scenes
