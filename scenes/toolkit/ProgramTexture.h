#pragma once
// A texture built from one of the scenes' texture programs.

#include "texgen/Texture.h"
#include "texgen/TextureBatch.h"

#include <cstdint>
#include <memory>
#include <span>

namespace scenes {

// Starts generating the images of all the scenes' programs on a second
// thread, ahead of the scenes' init. The scenes that are given the batch
// take each image from there (waiting for it, or building it alongside),
// with the same result as building it alone; the batch goes with the last
// of them.
std::shared_ptr<texgen::TextureBatch> startBuildingScenePrograms();

// Creates texture, loads program into it, builds and uploads it (a GL
// context must be current), taking the image from programs when given.
// False when the reader refuses the program; the texture then exists but
// stays black.
bool buildProgramTexture(std::span<const std::uint8_t> program, std::unique_ptr<texgen::Texture>& texture,
                         texgen::TextureBatch* programs);

} // namespace scenes
