#pragma once
// What the application needs of the music: open the output, start the song,
// ask which order and row are being heard, stop; and for the viewer's hands
// on the show, hold the sound, start it again at a moment, set its gain.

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
    // The song's next start() is heard from frame on (rounded down to its
    // 20 ms block), mixed up to there unheard; 0 plays it from its start.
    virtual void startFrom(std::int64_t /*frame*/) {}
    // Both 0 while no song is playing.
    virtual int currentOrder() = 0;
    virtual int currentRow() = 0;
    virtual void stop() = 0;

    // Holds the sound where it is (silence from now on, the position stands
    // still) or lets it play on from there, nothing skipped. False when the
    // output cannot hold: the song then plays on.
    virtual bool hold(bool /*held*/) { return false; }
    // Starts the song again, heard from frame on (rounded down to its 20 ms
    // block) as if it had played all along; held or not as before. False
    // when the song does not start (nothing plays then) or the player cannot.
    virtual bool restartFrom(std::int64_t /*frame*/) { return false; }
    // A gain after the mix from now on: 1 plays every sample exactly as
    // mixed, 0 silence, and between them a softer sound.
    virtual void setGain(float /*gain*/) {}
};

} // namespace app
