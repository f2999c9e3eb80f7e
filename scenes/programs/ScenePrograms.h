#pragma once
// The texture programs the scenes carry, byte for byte, each array as long as
// the program's own byte count. Six of them end in zero bytes after their
// final list; those bytes are kept (the pinned textures were built from the
// whole arrays), and reading stops before them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace scenes {

extern const std::array<std::uint8_t, 163> scene1SurfaceTexture0;
extern const std::array<std::uint8_t, 144> scene1SurfaceTexture1;
extern const std::array<std::uint8_t, 176> scene2SkyTexture;
extern const std::array<std::uint8_t, 156> scene2CrystalTexture;
extern const std::array<std::uint8_t, 156> scene2RayTexture;
extern const std::array<std::uint8_t, 156> scene3SkyTexture;
extern const std::array<std::uint8_t, 153> scene3BlobTexture;
extern const std::array<std::uint8_t, 180> scene4SkyTexture;
extern const std::array<std::uint8_t, 212> scene4BodyTexture;
extern const std::array<std::uint8_t, 164> scene5SkyTexture;
extern const std::array<std::uint8_t, 203> scene5BodyTexture;
extern const std::array<std::uint8_t, 144> scene6SkyTexture;
extern const std::array<std::uint8_t, 138> scene6LensTexture;
extern const std::array<std::uint8_t, 99> scene7SkyTexture;
extern const std::array<std::uint8_t, 112> scene8PanelTexture;

struct SceneProgram {
    std::string_view name; // "sceneK.Name", as the scenes call the texture
    std::span<const std::uint8_t> bytes;
};

constexpr std::size_t sceneProgramCount = 15;
// In scene order, and within a scene in the order the scene builds them.
extern const std::array<SceneProgram, sceneProgramCount> scenePrograms;

// The entry called name, or null.
const SceneProgram* findSceneProgram(std::string_view name);

} // namespace scenes
