#pragma once
// Scene 8, the closing title: a textured panel turns about the screen's
// top-left corner and fades to black over four seconds behind the still,
// white title and group line. From order 16 until the show ends.

#include "app/Scene.h"
#include "scenes/toolkit/FirstFrame.h"

#include <memory>

namespace texgen {
class Texture;
class TextureBatch;
} // namespace texgen

namespace scenes {

class BitmapFont;

class Scene8Closing final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene8Closing(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene8Closing() override;

    // Builds the panel texture and the font; false when the texture program
    // is refused (the panel stays black).
    bool init(app::SongPosition position, float time) override;
    // The position is not used: the panel runs from the first frame's time.
    // Leaves fog and blending enabled, as every scene leaves the state it
    // drew with: whatever is drawn next (a scene after it, or any scene
    // after a seek) sets up its own.
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

private:
    std::shared_ptr<texgen::TextureBatch> programs_;
    std::unique_ptr<texgen::Texture> panelTexture_;
    std::unique_ptr<BitmapFont> font_;
    FirstFrame firstFrame_;
};

// The panel at time t of a scene that began at t0: turned by angle degrees
// (clockwise on screen) and drawn at brightness 1 down to 0 after 4 s.
struct PanelPose {
    float angleDegrees;
    float brightness;
};
PanelPose closingPanelAt(float t0, float t);

} // namespace scenes
