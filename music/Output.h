#pragma once
// Audio output: a ring of 16-bit stereo blocks that the device loops over,
// the thread that refills every block the device has finished with, and the
// per-block record of the song position the application reads, so that it
// follows the music it hears rather than the music mixed two seconds ahead.

#include "music/Mixer.h"
#include "music/SongSnapshots.h"
#include "music/XmSong.h"

#include "platform/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace music {

struct BlockPosition {
    std::uint8_t order = 0; // song position reached at the end of the block
    std::uint8_t row = 0;
};

struct BlockTempo {
    std::int32_t speed = 0; // ticks per row at the end of the block
    std::int32_t bpm = 0;
};

// Sizes at a rate: blocks of 20 ms (frames rounded to a multiple of 4) and a
// ring of 2 seconds; 880 frames, 100 blocks, 88000 frames at the show's rate.
struct RingLayout {
    std::int32_t blockLength = 0; // frames
    std::int32_t ringLength = 0;  // frames
    std::int32_t blockCount = 0;
};
constexpr int blockMilliseconds = 20;
constexpr int ringMilliseconds = 1000; // the ring holds twice this
// Also at compile time: the tests and the show's timeline count in blocks.
constexpr RingLayout ringLayoutFor(int rate)
{
    RingLayout layout;
    layout.blockLength = (rate * blockMilliseconds / 1000 + 3) & ~3;
    layout.ringLength = layout.blockLength * (ringMilliseconds / blockMilliseconds) * 2;
    layout.blockCount = layout.blockLength == 0 ? 0 : layout.ringLength / layout.blockLength;
    return layout;
}

// One output: the device, the rings, the output thread and the song it
// plays. Its owner (the MusicPlayer) holds it for as long as it plays; no
// state is shared between outputs. While a song plays, only the output
// thread touches the song, the voices, the rings and the write index; the
// owner's thread reads only the atomics, and the device reads the output
// ring block by block as fillBlock hands each over.
class Output {
public:
    Output() = default;
    // A song still playing is stopped (its thread joined) and the device closed.
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // False without a device or a rate, or when the device does not open.
    // Closes the device held from before; allocates the rings once.
    bool open(int rate, std::unique_ptr<platform::AudioDevice> device);
    // Resets and closes the device and releases the rings.
    void close();

    // Resets the song, mixes the whole ring ahead, starts the device looping
    // it and (unless the device is driven by the caller) the output thread.
    // False for null or when no output is open. With skipBlocks, that many
    // blocks are mixed and thrown away first: the song is heard from there
    // on, every voice as it would be had it played from the start. With
    // snapshots of the song (SongSnapshots::holds its blob), the skip starts
    // from the nearest point before it rather than from the song's start:
    // the same sound, sooner. A spare (another load of the same blob, played
    // by nothing else) lets restartPlayback hand a restart over while the
    // old sound plays. Snapshots and spare must outlive the playback.
    bool startPlayback(XmSong* song, std::int64_t skipBlocks = 0, const SongSnapshots* snapshots = nullptr,
                       XmSong* spare = nullptr);
    // The song playing, heard again from skipBlocks on as startPlayback with
    // the same snapshots and spare would start it. While it plays aloud
    // (not held) with snapshots and a spare, without a gap: the new sound's
    // first block is mixed here, in the spare, and the output thread hands
    // it to the device at the first block not yet read, the old sound
    // playing up to there; the position reported is the new one at once.
    // Otherwise the device starts afresh (startPlayback). False when no
    // song plays.
    bool restartPlayback(std::int64_t skipBlocks);
    // Stops the output thread and forgets the song; false for null. The
    // device goes on looping the last ring content until close.
    bool stopPlayback(XmSong* song);
    // From the next start on, the state of the song played is kept in into
    // every SongSnapshots::spacingBlocks blocks, from its first block (null:
    // no longer). The caller begins into for the song.
    void recordSnapshots(SongSnapshots* into) { recording_ = into; }

    // One polling step of the output thread, on the caller's thread:
    // refills every block the device has finished with. For caller-driven
    // devices only; false when nothing is playing or a thread does the work
    // (nothing for the caller to do either way).
    bool service();

    // Mixes the next block of the ring (the write block), records its
    // position and hands the block to the device.
    void fillBlock();

    // The record of the block now audible; zeros when no song plays.
    BlockPosition reportedPosition() const;

    // The device's hold and gain (platform::AudioDevice): false when no
    // output is open or the device cannot hold.
    bool hold(bool held)
    {
        const bool done = device_ && device_->hold(held);
        held_ = done && held;
        return done;
    }
    // True while the device holds the sound (hold(true) done).
    bool held() const { return held_; }
    void setGain(float gain)
    {
        if (device_)
            device_->setGain(gain);
    }

    // For tools: only song channel `channel` is heard from the next block on
    // (its stem); -1 for all of them. The others play on unheard, so the stem
    // is exactly that channel's share of the mix. False when no output is
    // open or the channel is beyond the mixer's voices.
    bool soloChannel(int channel);
    // The same for any set of channels: bit c of heardChannels for song
    // channel c, from the next block mixed on (set before startPlayback for
    // the whole ring to be mixed so). From any thread.
    bool setHeardChannels(std::uint32_t heardChannels);

    // For a listener (dunes play), from the owner's thread while a song
    // plays. From the first block the device has not read on, the song
    // plays from row 0 of order (see jumpToOrder): the jump is heard within
    // a block or two, not after the ring. False when nothing plays.
    bool requestJump(int order);
    // How loud each voice sounds at the end of the block audible now, 0
    // (silent) to 255, into levels (voiceCount entries); zeros when nothing plays.
    void audibleVoiceLevels(std::uint8_t* levels) const;
    // The speed and tempo at the end of the block audible now; zeros when nothing plays.
    BlockTempo audibleTempo() const;
    // Frames the device has played since the song started; 0 when none is open.
    std::uint64_t playedFrames();
    // Frames the device has taken from the ring so far (playedFrames and
    // what it holds to play next); 0 when none is open.
    std::uint64_t readFrames() { return device_ ? device_->readBytes() / 4 : 0; }

    // For tools and tests: the ring as the device sees it.
    RingLayout layout() const { return layout_; }
    // Frames per second; 0 when no output is open.
    int rate() const { return rate_; }
    const std::int16_t* outputBlock(int block) const;
    BlockPosition blockPosition(int block) const;

private:
    void refillPlayedBlocks();
    void runThread();
    // The block the device plays now, or the last mixed when it has run past.
    std::int64_t audibleBlock() const;
    // Hands the mixed block over to the device in the write block's slot,
    // with its position and the voices' levels.
    void publishBlock(const float* mix);
    // The output thread's side of restartPlayback: the new song takes over
    // from firstUnread on (takeRestart, before the refill), then the main
    // thread may make another (finishRestart, once reported).
    void takeRestart(std::int64_t playing, std::int64_t firstUnread);
    void finishRestart();

    std::unique_ptr<platform::AudioDevice> device_; // none when closed
    int rate_ = 0;
    RingLayout layout_;
    RampSettings ramp_;
    std::vector<std::int16_t> outputRing_; // ringLength x 2, played by the device
    struct AlignedFloatsDeleter {
        void operator()(float* p) const;
    };
    std::unique_ptr<float[], AlignedFloatsDeleter> mixRing_;  // ringLength x 2, 16-byte aligned
    std::atomic<std::uint32_t> heardVoices_{allVoicesHeard};  // set from the owner's thread too
    std::unique_ptr<float[], AlignedFloatsDeleter> unheard_;  // blockLength x 2: the voices not heard
    std::unique_ptr<std::atomic<std::uint16_t>[]> positions_; // per block: order | row << 8
    std::unique_ptr<std::atomic<std::uint8_t>[]> levels_;     // per block, per voice: its level at the end
    std::unique_ptr<std::atomic<std::uint32_t>[]> tempos_;    // per block: speed | bpm << 16

    MixVoices voices_{};
    XmSong* song_ = nullptr;
    bool held_ = false; // the device holds the sound
    SongSnapshots* recording_ = nullptr;
    // Restarts: the points along the song, and the spare song a restart
    // while playing is made ready in (its voices spareVoices_), on the
    // owner's thread alone. What the output thread takes over from it, its
    // state after the new sound's first block (restart_) and that block
    // (spareMix_, blockLength x 2), is the owner's while restartState_ is
    // idle and the output thread's once posted.
    const SongSnapshots* snapshots_ = nullptr;
    XmSong* spare_ = nullptr;
    MixVoices spareVoices_{};
    PlayerState restart_;
    std::unique_ptr<float[], AlignedFloatsDeleter> spareMix_;
    std::unique_ptr<float[], AlignedFloatsDeleter> spareUnheard_; // the spare's voices not heard, as unheard_
    // Blocks are counted from the prefill's first on, across laps, as the
    // device counts what it has played: block n lies in slot n % blockCount.
    std::int64_t writtenBlocks_ = 0; // the next block to mix
    std::uint16_t lastMixed_ = 0;    // position record of the block mixed last

    // Shared between the threads.
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> exited_{true};
    std::atomic<bool> playing_{false};         // a song plays, as the owner's thread sees it
    std::atomic<int> jumpRequest_{-1};         // the order a listener asked for, or -1
    std::atomic<std::int64_t> mixedBlocks_{0}; // writtenBlocks_ as of the last refill
    enum RestartState : int { restartIdle, restartPosted, restartTaking };
    std::atomic<int> restartState_{restartIdle};
    std::atomic<std::uint16_t> restartPosition_{0}; // position record of a restart's first block
    std::thread thread_;
};

} // namespace music
