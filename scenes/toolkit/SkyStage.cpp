#include "scenes/toolkit/SkyStage.h"

#include "scenes/toolkit/BitmapFont.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "scenes/toolkit/Sphere.h"
#include "texgen/Texture.h"

namespace scenes {

SkyStage::SkyStage() = default;
SkyStage::~SkyStage() = default;

bool SkyStage::build(std::span<const std::uint8_t> skyProgram, std::span<const std::uint8_t> bodyProgram,
                     float skyTiling)
{
    bool built = buildProgramTexture(skyProgram, skyTexture);
    if (!bodyProgram.empty())
        built = buildProgramTexture(bodyProgram, bodyTexture) && built;
    font = std::make_unique<BitmapFont>();
    sky = std::make_unique<SkySphere>();
    sky->build(skyTiling);
    return built;
}

} // namespace scenes
