#include "scenes/toolkit/ProgramTexture.h"

namespace scenes {

bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<texgen::Texture>& texture)
{
    texture = std::make_unique<texgen::Texture>();
    texgen::ProgramFault fault;
    const bool loaded = texture->loadProgram(program, fault) != 0;
    texture->build();
    return loaded;
}

} // namespace scenes
