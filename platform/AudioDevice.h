#pragma once
// Audio output as the music player needs it: 16-bit stereo at a given rate,
// one caller-owned ring played as an endlessly looping buffer, and the play
// position in bytes (4 per frame) of what is audible now.
//
// Three implementations: the sound card (through SDL2, or waveOut on
// Windows), a silent device whose position follows the high-resolution
// clock (for machines without sound, so that a show keyed to the position
// still runs its course), and an offline device whose position the caller
// sets (tools, tests).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // 16-bit stereo at rate frames per second; false when no device opens.
    virtual bool open(int rate) = 0;
    // Plays ring (frames x left/right) from its start, looping for ever. The
    // ring stays the caller's and must live until reset or close. What has
    // been played is cleared where the device can (the card and the offline
    // device do): a part the writer could not refill in time comes round
    // again as silence, never as the music of the lap before.
    virtual bool playLooping(std::int16_t* ring, std::size_t frames) = 0;
    // Bytes audible since playLooping, counting on across laps. The ring's
    // bytes before this position have been read for good: the caller may
    // write them again.
    virtual std::uint64_t playedBytes() = 0;
    // Bytes taken from the ring so far: what is audible and what the device
    // holds to play next. Ring bytes behind this are read for this lap:
    // writing them now comes too late to be heard.
    virtual std::uint64_t readBytes() { return playedBytes(); }
    // The caller has written more of the ring (a block behind the play
    // position, or the whole ring before playLooping): the device plays what
    // was written before this call. A device whose own thread reads the ring
    // takes the writes over here (release) and in that thread (acquire);
    // the others have nothing to do.
    virtual void handOver() {}
    // Stops playing and lets go of the ring; the position goes back to 0.
    virtual void reset() = 0;
    virtual void close() = 0;
    // True when nothing advances the position but the caller, so that no
    // thread should wait on it.
    virtual bool drivenByCaller() const { return false; }
    // Held, the device plays silence and its position stands still, from
    // now or from playLooping on, until let go: then it plays on from there,
    // nothing skipped. Kept across reset. False where the device cannot hold.
    virtual bool hold(bool /*held*/) { return false; }
    // A gain on every sample played from now on, 0 to 2 (louder than 1
    // clamps to 16 bits); at 1 the ring's samples are played exactly as they are.
    virtual void setGain(float /*gain*/) {}
    // Before open: the device may take up to this many frames from the ring
    // at a time instead of its own small pieces, and so wake less often,
    // for a listener whom no picture has to follow. Ignored where the
    // device has no such choice.
    virtual void preferPieceFrames(int /*frames*/) {}

    // Blocks the calling thread until the device has taken more than bytes
    // from the ring (readBytes() > bytes), until wake(), or for timeout at
    // most. A device that cannot tell when it reads (the clock, waveOut)
    // sleeps the timeout out unless woken. One thread waits at a time.
    void waitForRead(std::uint64_t bytes, std::chrono::milliseconds timeout);
    // Ends the wait under way at once, or else the next one to begin.
    void wake();

protected:
    // For the thread that reads the ring, once readBytes() counts what it
    // took (counted and read back in sequential consistency): ends a wait
    // for bytes now read. Locks only then, so a device that reads often
    // seldom locks.
    void signalRead(std::uint64_t readBytesNow);

private:
    std::mutex waitMutex_;
    std::condition_variable readOrWoken_;
    std::atomic<std::uint64_t> awaitedBytes_{UINT64_MAX}; // none awaited: no read ends a wait
    bool woken_ = false;
};

// The system's own sound output: SDL2 on Linux (its callback's buffer is
// kept at 512 frames unless preferPieceFrames asks for more; the position
// excludes what that buffer still holds),
// waveOut's default device (WAVE_MAPPER) on Windows, the page's Web Audio in
// the browser. Where the output has no thread of its own (the page, see
// PageAudioDevice), it calls refill(user) whenever the ring must be refilled,
// as the output thread would; elsewhere refill is not called.
std::unique_ptr<AudioDevice> createSystemAudioDevice(void (*refill)(void* user), void* user);

#ifdef __EMSCRIPTEN__
// The page's device for a program that mixes the song itself, driven from
// the page without threads: silence whose position runs with the page's
// clock (platform/web/Page.js). A pump moves the position on to what is
// audible, in steps the writer can follow, calling refill(user) at each (it
// must refill the ring as the output thread would: the player's service
// step); the program pumps before it reads the position. Where the page has
// sound, the song is not mixed in the program at all: the page's audio
// worklet mixes it (platform/Page.h, startPageSong).
class PageAudioDevice : public AudioDevice {
public:
    virtual void pump() = 0;
    bool drivenByCaller() const override { return true; }
};
std::unique_ptr<PageAudioDevice> createPageAudioDevice(void (*refill)(void* user), void* user);
#endif

// Silence whose position runs with the clock from playLooping on.
std::unique_ptr<AudioDevice> createClockAudioDevice();

// A device whose position is whatever the caller last set.
class OfflineAudioDevice : public AudioDevice {
public:
    bool open(int rate) override;
    bool playLooping(std::int16_t* ring, std::size_t frames) override;
    std::uint64_t playedBytes() override;
    void reset() override;
    void close() override;
    bool drivenByCaller() const override { return true; }

    // Moves the position on (or back), clearing the ring behind it as the
    // card would have played it.
    void setPlayedBytes(std::uint64_t bytes);
    const std::int16_t* ring() const { return ring_; }

private:
    std::atomic<std::uint64_t> playedBytes_{0};
    std::int16_t* ring_ = nullptr;
    std::size_t ringFrames_ = 0;
};

// Asks for the highest scheduling priority the system grants the calling
// thread; a refusal is ignored. On Linux the thread is named "dunes-output".
void raiseAudioThreadPriority();

} // namespace platform
