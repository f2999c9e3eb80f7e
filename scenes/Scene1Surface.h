#pragma once
// The opening scene (orders 0 and 1): a rippling, doubly textured surface
// seen from above in three additive passes, a line grid that lights up on
// three rows, the group name fading in from black, and from order 1 row 48 a
// light bulb with captions flying off to the left.

#include "app/Scene.h"

#include <array>
#include <memory>

namespace texgen {
class Texture;
class TextureBatch;
} // namespace texgen

namespace scenes {

class BitmapFont;
class LargeGreyTexture;
struct WaveGrid;

// 30 x 30 grid points; heights come from one 30-entry table per time.
constexpr int waveGridSide = 30;

// H[k] = cos(k * 0.25 + 2t) * sin(k * 0.5 + 3t) * 0.25 + 0.45, between 0.2
// and 0.7; grid point (r, c) lies at z = (H[r] + H[c]) * -60.
void waveHeights(float time, std::array<float, waveGridSide>& heights);

class Scene1Surface final : public app::Scene {
public:
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit Scene1Surface(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~Scene1Surface() override;

    // Builds both surface textures, the bulb texture, the font and the grid;
    // needs the GL context.
    bool init(app::SongPosition position, float time) override;
    bool draw(app::SongPosition position, float time) override;
    void advance(app::SongPosition position, float time) override;
    void rewind() override;

    // The line grid's brightness after the latest frame.
    float lineFlash() const { return lineFlash_; }

private:
    std::shared_ptr<texgen::TextureBatch> programs_;
    std::unique_ptr<texgen::Texture> surfaceTexture0_;
    std::unique_ptr<texgen::Texture> surfaceTexture1_;
    std::unique_ptr<texgen::Texture> bulbTexture_;
    std::unique_ptr<LargeGreyTexture> largeBulb_;
    std::unique_ptr<BitmapFont> font_;
    std::unique_ptr<WaveGrid> grid_;
    // Starts lit and is never reset: it has died out long before the first
    // flash row, so the grid stays dark until then.
    static constexpr float firstLineFlash = 0.8f;
    float lineFlash_ = firstLineFlash;
};

} // namespace scenes
