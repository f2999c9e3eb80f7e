#include "scenes/toolkit/ProgramTexture.h"

bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<Texture>& texture)
{
    texture = std::make_unique<Texture>();
    ProgramFault fault;
    const bool loaded = texture->loadProgram(program, fault) != 0;
    texture->build();
    return loaded;
}
