#pragma once
// A texture built from one of the scenes' texture programs.

#include "texgen/Texture.h"

#include <cstdint>
#include <memory>
#include <span>

namespace scenes {

// Creates texture, loads program into it, builds and uploads it (a GL
// context must be current). False when the reader refuses the program; the
// texture then exists but stays black.
bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<texgen::Texture>& texture);

} // namespace scenes
