#pragma once
// What the application needs of the music: open the output, start the song,
// ask which order and row are being heard, stop.

#include <cstdint>

namespace app {

class SongPlayer {
public:
    virtual ~SongPlayer() = default;
    // Opens the output at rate frames a second. False when no output, not
    // even a silent one that keeps time, could be opened: nothing will play.
    [[nodiscard]] virtual bool open(int rate) = 0;
    // blob: a 32-bit little-endian byte count followed by an XM module.
    // False when the blob is no playable song or no output is open: the
    // position then stays at order 0, row 0.
    [[nodiscard]] virtual bool start(const std::uint8_t* blob) = 0;
    // Both 0 while no song is playing.
    virtual int currentOrder() = 0;
    virtual int currentRow() = 0;
    virtual void stop() = 0;
};

} // namespace app
