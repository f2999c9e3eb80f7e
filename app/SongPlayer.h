#pragma once
// What the application needs of the music: open the output, start the song,
// ask which order and row are being heard, stop.

#include <cstdint>

namespace app {

class SongPlayer {
public:
    virtual ~SongPlayer() = default;
    virtual bool open(int rate) = 0;
    // blob: a 32-bit little-endian byte count followed by an XM module.
    virtual bool start(const std::uint8_t* blob) = 0;
    // Both 0 while no song is playing.
    virtual int currentOrder() = 0;
    virtual int currentRow() = 0;
    virtual void stop() = 0;
};

} // namespace app
