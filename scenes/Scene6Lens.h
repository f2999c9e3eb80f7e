#pragma once
// Scene 6: a wavy lens spinning inside a wide-angle tumbling sky, with two
// additive glows, a saying drifting up in two pairs of lines, a black
// sixteen-pointed star turning about the top-left corner and a negative
// flash at order 13, row 0. Orders 12 and 13.

#include "app/Scene.h"
#include "scenes/toolkit/NegativeFlash.h"
#include "scenes/toolkit/SkyStage.h"

namespace scenes {

struct WavyLens;

class Scene6Lens final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene6Lens(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene6Lens() override;

    // Builds both textures, the font, the sky sphere and the lens triangles;
    // false when a texture program is refused (that texture stays black).
    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

private:
    BodyStage<WavyLens> stage_;
    NegativeFlash flash_;
};

// The saying's two lines at time t of a scene that began at t0: they grow,
// drift up and left, and fade over the last 3.44 s of their slot.
struct LensCaption {
    int slot; // 0 or 1; the second slot never ends, its brightness goes below 0
    const char* firstLine;
    const char* secondLine;
    float firstX, firstY;
    float secondX, secondY;
    float size;
    float brightness;
};
LensCaption lensCaptionAt(float t0, float t);

} // namespace scenes
