#pragma once
// What the sky scenes build alike at init and keep to the end: the sky's
// texture and sphere, the body's texture (and, for the rippling bodies, its
// mesh), the font, and the time of the scene's first frame. Everything is
// allocated once, here; render only redraws and rebuilds in place.

#include "scenes/toolkit/FirstFrame.h"

#include <cstdint>
#include <memory>
#include <span>

namespace texgen {
class Texture;
class TextureBatch;
} // namespace texgen

namespace scenes {

class BitmapFont;
struct SkySphere;

struct SkyStage {
    // Its textures come from programs when given (startBuildingScenePrograms).
    explicit SkyStage(std::shared_ptr<texgen::TextureBatch> programs = nullptr);
    ~SkyStage();
    SkyStage(const SkyStage&) = delete;
    SkyStage& operator=(const SkyStage&) = delete;

    // Builds the sky texture, the body texture when bodyProgram is not empty
    // (in that order: they draw from the shared random sequence), the font
    // and the sky sphere with its texture skyTiling times around. Needs the GL
    // context. A refused program leaves its texture black but existing, so
    // render always has it to bind; the result is false then.
    bool build(std::span<const std::uint8_t> skyProgram, std::span<const std::uint8_t> bodyProgram, float skyTiling);

    std::unique_ptr<texgen::Texture> skyTexture;
    std::unique_ptr<texgen::Texture> bodyTexture; // null without a body program
    std::unique_ptr<BitmapFont> font;
    std::unique_ptr<SkySphere> sky;
    FirstFrame firstFrame;
    std::shared_ptr<texgen::TextureBatch> programs;
};

// A sky stage with a body mesh of revolution (RevolutionMesh or one derived
// from it), laid out once with its texture sTiling times around each ring and
// tStep down each step from ring to ring.
template <class Body>
struct BodyStage : SkyStage {
    using SkyStage::SkyStage;

    bool build(std::span<const std::uint8_t> skyProgram, std::span<const std::uint8_t> bodyProgram, float skyTiling,
               float sTiling, float tStep)
    {
        const bool built = SkyStage::build(skyProgram, bodyProgram, skyTiling);
        body = std::make_unique<Body>();
        body->layOut();
        body->setTexcoords(sTiling, tStep);
        return built;
    }

    std::unique_ptr<Body> body;
};

} // namespace scenes
