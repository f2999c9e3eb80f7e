/*
 * Builds scene textures from texture programs, either taking a pre-generated image from a shared
 * batch or loading and building the program here.
 */
#include "scenes/toolkit/ProgramTexture.h"

#include "scenes/programs/ScenePrograms.h"

#include <array>

namespace scenes {

std::shared_ptr<texgen::TextureBatch> startBuildingScenePrograms()
{
    std::array<std::span<const std::uint8_t>, sceneProgramCount> programs;
    for (std::size_t i = 0; i < programs.size(); ++i)
        programs[i] = scenePrograms[i].bytes;
    return std::make_shared<texgen::TextureBatch>(programs);
}

bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<texgen::Texture>& texture,
                         texgen::TextureBatch* programs)
{
    texture = std::make_unique<texgen::Texture>();
    if (programs != nullptr) {
        bool loaded = false;
        // When the batch hands back no image, the program is loaded and built here instead.
        if (const texgen::RgbaBuffer* generated = programs->take(program, loaded)) {
            texture->build(*generated);
            return loaded;
        }
    }
    texgen::ProgramFault fault;
    // The fault details go unused; only a non-zero result counts as loaded.
    const bool loaded = texture->loadProgram(program, fault) != 0;
    texture->build();
    return loaded;
}

} // namespace scenes
