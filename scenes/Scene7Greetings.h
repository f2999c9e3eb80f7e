#pragma once
// Scene 7: eight pairs of greetings, two lines at a time and each pair lower
// than the last, over a tumbling two-layer sky. Orders 14 and 15.

#include "app/Scene.h"
#include "scenes/toolkit/SkyStage.h"

namespace scenes {

class Scene7Greetings final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene7Greetings(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene7Greetings() override;

    // Builds the sky texture, the font and the sky sphere; false when the
    // texture program is refused (the sky stays black).
    bool init(app::SongPosition position, float time) override;
    // The position is not used: everything runs from the first frame's time.
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

private:
    SkyStage stage_;
};

// The greeting pair on screen at time t of a scene that began at t0.
struct GreetingCaption {
    int pair = -1; // 0 ... 7, or -1 when no pair is shown
    float brightness = 0.0f;
};
GreetingCaption greetingAt(float t0, float t);

} // namespace scenes
