#pragma once
// Scene 3 (orders 4 and 5): a blob whose radius per ring is a cosine of a
// cosine, rippling into ever more nested lobes inside a turning sky, with two
// glowing copies, dashed black bars sliding in from both edges and a saying
// spelled out in eight drifting captions.

#include "app/Scene.h"
#include "scenes/toolkit/DriftingCaption.h"
#include "scenes/toolkit/RevolutionBody.h"
#include "scenes/toolkit/SkyStage.h"

#include <span>

namespace scenes {

class Scene3Blob final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene3Blob(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene3Blob() override;

    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

    // Ring j's radius is (cos(p cos theta) - cos p) / 2 * radius; rings with
    // a negative radius fold through the centre and get flipped normals.
    void buildRippleBlob(float radius, float p);
    // Needs init.
    const RevolutionBody& blob() const { return *stage_.body; }

private:
    BodyStage<RevolutionBody> stage_;
};

// The timeline's pieces, for the scene and its tests.
namespace scene3 {

// The phase of the bars' sine for a row of the order.
double barPhase(int row);

// One dash of a bar, in pixels along x.
struct BarStroke {
    float from;
    float to;
};
constexpr int maxBarStrokes = 16;

// Dashes of 8 px every 9 px from x = 0 while x < length, the last one cut
// at length. Returns the count (0 for a length of 0 or less).
int leftBarStrokes(double length, std::span<BarStroke, maxBarStrokes> out);
// Dashes from x = 640 leftwards while x >= edge, the last one cut at edge.
int rightBarStrokes(double edge, std::span<BarStroke, maxBarStrokes> out);

// The eight captions of the saying, one per 1.72 s slot.
std::span<const DriftingCaption> captions();

} // namespace scene3

} // namespace scenes
