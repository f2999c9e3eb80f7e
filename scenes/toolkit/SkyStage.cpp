/*
 * Builds a sky stage's textures, font and sky sphere once at init, keeping the texture batch it is
 * given so that the programs draw through it.
 */
#include "scenes/toolkit/SkyStage.h"

#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "scenes/toolkit/Sphere.h"
#include "texgen/Texture.h"

#include <utility>

namespace scenes {

SkyStage::SkyStage(std::shared_ptr<texgen::TextureBatch> programs) : programs(std::move(programs)) {}
SkyStage::~SkyStage() = default;

bool SkyStage::build(std::span<const std::uint8_t> skyProgram, std::span<const std::uint8_t> bodyProgram,
                     float skyTiling)
{
    bool built = buildProgramTexture(skyProgram, skyTexture, programs.get());
    if (!bodyProgram.empty())
        built = buildProgramTexture(bodyProgram, bodyTexture, programs.get()) && built;
    font = std::make_unique<BitmapFont>();
    sky = std::make_unique<SkySphere>();
    sky->build(skyTiling);
    return built;
}

} // namespace scenes
