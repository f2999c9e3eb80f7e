#pragma once
// The music player as the application sees it: open the output, start a
// song blob, ask which order and row are audible now, stop.

#include "music/Output.h"
#include "music/SongLoader.h"

#include "platform/AudioDevice.h"

#include <cstdint>
#include <memory>

namespace music {

class MusicPlayer {
public:
    MusicPlayer() = default;
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens the sound card; without one, a silent device whose position
    // follows the clock, so that whatever follows the song still runs its
    // course. False only when neither opens.
    [[nodiscard]] bool open(int rate);
    // The same with a device of the caller's choice (offline rendering,
    // tests); false when it does not open.
    [[nodiscard]] bool open(int rate, std::unique_ptr<platform::AudioDevice> device);
    // Loads the blob (32-bit byte count, then an XM module) and starts it,
    // releasing the song held before. False, with error's reason, when the
    // blob is not a playable module or no output is open. The show's own
    // song loads strictly; the tools take modules from elsewhere tolerantly.
    // From fromFrame on (rounded down to its 20 ms block) when given: the
    // song is mixed up to there unheard, so that it sounds as if it had
    // played all along.
    // With snapshots of the blob (snapshots()), the mix up to there starts
    // from the nearest point instead, and restarts go quickly.
    [[nodiscard]] bool start(const void* blob, LoadError* error = nullptr, LoadMode mode = LoadMode::strict,
                             std::int64_t fromFrame = 0);
    // The song started last, heard again from fromFrame on (rounded down to
    // its block), held or not as before. With snapshots of it, from the
    // nearest point, and while it plays aloud without a gap: the old sound
    // plays until the new one's first block (Output::restartPlayback).
    // Otherwise as start. False when no song was started.
    [[nodiscard]] bool restartFrom(std::int64_t fromFrame);
    // Points along a song for quick starts and restarts of it, filled by a
    // mix of the same blob at the same rate (renderSong, before start);
    // used by start whenever they hold the blob it is given.
    SongSnapshots& snapshots() { return snapshots_; }
    // While set, the song started next keeps its state in into along the
    // way, from its first block (renderSong's mix does).
    void recordSnapshots(SongSnapshots* into) { recording_ = into; }
    // The order and row at the end of the 20 ms block audible now; 0 when no song is held.
    std::int32_t currentOrder() const;
    std::int32_t currentRow() const;
    // Releases the song (stopping playback) and closes the output.
    void stop();

    // For a listener: the audible song goes on from row 0 of order at once
    // (see Output::requestJump); false when no song plays.
    bool jumpToOrder(int order) { return song_ && output_.requestJump(order); }
    // The song's order list length; 0 when no song is held.
    int songLength() const { return song_ ? song_->songLength : 0; }
    // Its channel count; 0 when no song is held.
    int channelCount() const { return song_ ? song_->channelCount : 0; }

    // For caller-driven devices: refills the blocks the device has played.
    // False when no song plays (nothing to refill).
    bool service();
    // Holds the sound where it is, or lets it play on, nothing skipped; kept
    // across start. False when no output is open or it cannot hold.
    bool hold(bool held) { return output_.hold(held); }
    // A gain after the mix, 0 to 2; at 1 every sample is heard as mixed.
    void setGain(float gain) { output_.setGain(gain); }
    // The song held, for what it says about itself (its names, counts); null when none.
    const XmSong* song() const { return song_; }
    // True when the silent clock stands in for a sound card.
    bool silent() const { return silent_; }
    // The player's own output, for tools and tests that read its ring.
    const Output& output() const { return output_; }
    Output& output() { return output_; }

private:
    // Stops the song's playback, then releases it.
    void releaseSong();
    std::int64_t skipBlocksTo(std::int64_t frame) const;

    Output output_;
    XmSong* song_ = nullptr;
    XmSong* spare_ = nullptr; // another load of the song, for restarts from snapshots
    const void* blob_ = nullptr;
    LoadMode mode_ = LoadMode::strict;
    SongSnapshots snapshots_;
    SongSnapshots* recording_ = nullptr;
    bool silent_ = false;
};

} // namespace music
