#pragma once
// The browser build's song player.

#include "app/SongPlayer.h"
#include "platform/AudioDevice.h"
#include "show/MusicSongPlayer.h"
#include "show/ShowStart.h"

#include <cstdint>
#include <memory>

namespace show {

// The song as the page plays it. Where the page has sound (an AudioContext
// and the worklet, made on the click) its worklet mixes the song and the
// position is the one it reports for the block audible now; without, the
// program's own player mixes it unheard on a device whose position runs
// with the page's clock. Which of the two is settled as the song starts:
// the show is built before the click that makes the sound.
class PageSongPlayer final : public app::SongPlayer {
public:
    explicit PageSongPlayer(std::int64_t fromFrame) : fromFrame_(fromFrame) {}

    bool open(int rate) override
    {
        rate_ = rate;
        return true;
    }
    void startFrom(std::int64_t frame) override { fromFrame_ = frame; }
    bool start(const std::uint8_t* blob) override;
    // The worklet holds silence, or the page's clock stands still.
    bool hold(bool held) override;
    bool restartFrom(std::int64_t frame) override;
    int currentOrder() override { return worklet_ ? position() / 256 : clock_ ? clock_->currentOrder() : 0; }
    int currentRow() override { return worklet_ ? position() % 256 : clock_ ? clock_->currentRow() : 0; }
    void stop() override;
    // The page's gain after the song (its volume, from the transport).
    void setGain(float gain) override;

    // The worklet's state: pageSongNotYet until its first block has
    // started, pageSongFailed when it could not start; 0 without it.
    int state() const;
    // Once a frame, before the position is read: the worklet's song is
    // looked at for the moment the frame will be seen; without it the
    // page's clock moves the position on.
    void pump();
    // The song frame heard now, counted from the song's own start.
    double heardFrames() const;

    // Whether the page's worklet plays the song.
    bool worklet() const { return worklet_; }
    // The song's positions, once found: the worklet's positions come from
    // them (null: from the worklet's own word).
    void useHeardPositions(const HeardPositions* heard) { heard_ = heard; }

private:
    static void refill(void* user);

    // The row playing at the song frame looked at, from the song's
    // positions found once: the worklet's word on each block it mixes may
    // reach a page busy drawing late, the song frame it plays at does not.
    // A row is shown from its own first frame, with its drum hit, not from
    // the start of the block it starts in. But never before the row the
    // start or the last seek was led in to: that is the row at its block's
    // end (as `dunes frame` draws the moment), and a row taken back would
    // be the song going back to the show.
    int position() const;

    std::int64_t fromFrame_;
    int rate_ = 0;
    const HeardPositions* heard_ = nullptr;
    bool held_ = false;
    bool worklet_ = false;
    std::unique_ptr<MusicSongPlayer> clock_;
    platform::PageAudioDevice* device_ = nullptr;
};

} // namespace show
