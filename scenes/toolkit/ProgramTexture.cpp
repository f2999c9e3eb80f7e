#include "scenes/toolkit/ProgramTexture.h"

#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureBatch.h"

#include <array>

namespace scenes {

namespace {

// The batch of the scenes' programs, for the whole process (its thread ends
// with the last program, or with the process).
std::unique_ptr<texgen::TextureBatch>& sceneProgramBatch()
{
    static std::unique_ptr<texgen::TextureBatch> batch;
    return batch;
}

} // namespace

void startBuildingScenePrograms()
{
    std::unique_ptr<texgen::TextureBatch>& batch = sceneProgramBatch();
    if (batch)
        return;
    std::array<std::span<const std::uint8_t>, sceneProgramCount> programs;
    for (std::size_t i = 0; i < programs.size(); ++i)
        programs[i] = scenePrograms[i].bytes;
    batch = std::make_unique<texgen::TextureBatch>(programs);
}

bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<texgen::Texture>& texture)
{
    texture = std::make_unique<texgen::Texture>();
    if (const std::unique_ptr<texgen::TextureBatch>& batch = sceneProgramBatch()) {
        bool loaded = false;
        if (const texgen::RgbaBuffer* generated = batch->take(program, loaded)) {
            texture->build(*generated);
            return loaded;
        }
    }
    texgen::ProgramFault fault;
    const bool loaded = texture->loadProgram(program, fault) != 0;
    texture->build();
    return loaded;
}

} // namespace scenes
