#pragma once
// The interface every scene of the show implements, and the song position
// that keys their timelines.

#include <cstdint>

namespace app {

// order x 256 + row of the music being heard.
using SongPosition = std::int32_t;

constexpr SongPosition songPosition(int order, int row) { return order * 256 + row; }
constexpr int positionOrder(SongPosition position) { return position / 256; }
constexpr int positionRow(SongPosition position) { return position % 256; }

class Scene {
public:
    virtual ~Scene() = default;
    // One-time preparation behind the loading bar: textures, meshes, fonts.
    // False when one of its texture programs was refused: that texture
    // stays black and the scene plays all the same.
    [[nodiscard]] virtual bool init(SongPosition position, float time) = 0;
    // Draws one complete frame; time is seconds since the main loop began.
    // False when nothing could be drawn (the last frame stays on screen).
    [[nodiscard]] virtual bool render(SongPosition position, float time) = 0;

protected:
    // Call first in render: frameDelta = time - previousTime.
    void beginFrame(float time) { frameDelta = time - previousTime; }
    // Call last in render.
    void endFrame(float time) { previousTime = time; }

    float previousTime = 0.0f;
    float frameDelta = 0.0f;
};

} // namespace app
