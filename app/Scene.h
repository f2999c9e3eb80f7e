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
    // One complete frame; time is seconds since the main loop began: the
    // scene's state moved on to it, then drawn.
    // False when nothing could be drawn (see draw).
    [[nodiscard]] bool render(SongPosition position, float time)
    {
        advance(position, time);
        return draw(position, time);
    }
    // Moves the scene's state on to the frame at position and time, drawing
    // nothing (no GL call): a frame rendered after advancing through a run
    // of frames is the one rendered after rendering them, since no pixel a
    // scene draws feeds a later frame. A lead-in to a later moment costs
    // next to nothing so.
    virtual void advance(SongPosition position, float time) = 0;
    // Draws the frame advanced to last (same position and time), changing
    // nothing: drawn again, it is the same picture. False when nothing
    // could be drawn (the last frame stays on screen).
    [[nodiscard]] virtual bool draw(SongPosition position, float time) = 0;
    // Back to the state before its first frame (as after init): the scene
    // plays again from its first frame, as in a show begun at that moment.
    virtual void rewind() = 0;

protected:
    // Call first in advance: frameDelta = time - previousTime.
    void beginFrame(float time) { frameDelta = time - previousTime; }
    // Call last in advance.
    void endFrame(float time) { previousTime = time; }
    // Call in rewind.
    void forgetFrames()
    {
        previousTime = 0.0f;
        frameDelta = 0.0f;
    }

    float previousTime = 0.0f;
    float frameDelta = 0.0f;
};

} // namespace app
