/*
 * Plays the song either through the page's worklet or, where the page has no sound, through a
 * MusicSongPlayer on a page audio device. start picks one of the two, and every later call
 * branches on worklet_. held_ and fromFrame_ are kept in both cases, so a new start applies them
 * again.
 */
#include "show/PageSongPlayer.h"

#include "app/SceneSchedule.h"
#include "platform/Page.h"

#include <algorithm>

namespace show {

bool PageSongPlayer::start(const std::uint8_t* blob)
{
    // The earlier choice is cleared first, so a second start picks afresh and drops any earlier
    // player.
    worklet_ = false;
    clock_.reset();
    device_ = nullptr;
    // Held or not from its first quantum on.
    platform::pausePageSong(held_);
    // The worklet is tried first; the device-backed player takes over only when the page has no
    // sound or the worklet cannot start.
    if (platform::pageHasSound(rate_) && platform::startPageSong(rate_, fromFrame_)) {
        worklet_ = true;
        return true;
    }
    auto device = platform::createPageAudioDevice(&PageSongPlayer::refill, this);
    device_ = device.get();
    clock_ = std::make_unique<MusicSongPlayer>(std::move(device));
    clock_->startFrom(fromFrame_);
    if (!clock_->open(rate_))
        return false;
    clock_->hold(held_);
    return clock_->start(blob);
}

bool PageSongPlayer::hold(bool held)
{
    held_ = held;
    if (worklet_)
        platform::pausePageSong(held);
    else if (clock_)
        return clock_->hold(held);
    return true;
}

bool PageSongPlayer::restartFrom(std::int64_t frame)
{
    fromFrame_ = frame;
    if (worklet_) {
        platform::seekPageSong(frame);
        return true;
    }
    return clock_ && clock_->restartFrom(frame);
}

void PageSongPlayer::stop()
{
    if (worklet_)
        platform::stopPageSong();
    worklet_ = false;
    if (clock_)
        clock_->stop();
}

void PageSongPlayer::setGain(float gain) { platform::setPageSongGain(gain); }

int PageSongPlayer::state() const
{
    if (!worklet_)
        return 0;
    const int at = platform::pageSongPosition();
    // Only a negative position carries a state; any row position means the worklet runs, and that
    // is reported as 0.
    return at < 0 ? at : 0;
}

void PageSongPlayer::pump()
{
    if (worklet_)
        platform::lookAtPageSong();
    if (device_ != nullptr)
        device_->pump();
}

double PageSongPlayer::heardFrames() const
{
    if (worklet_)
        return platform::pageSongFrames();
    // Played bytes are counted as four a frame: for example, 4800 bytes after a start at frame
    // 1000 gives 2200.
    return double(fromFrame_) + (device_ != nullptr ? double(device_->playedBytes() / 4) : 0.0);
}

void PageSongPlayer::refill(void* user) { static_cast<PageSongPlayer*>(user)->clock_->player().service(); }

int PageSongPlayer::position() const
{
    const int at = platform::pageSongPosition();
    if (at < 0)
        return 0;
    if (heard_ == nullptr || !heard_->found())
        return at;
    const app::ShowMoment moment = heard_->playingAt(platform::pageSongFrames() / rate_);
    const app::ShowMoment landed = heard_->at(double(fromFrame_) / rate_);
    // The larger of the row heard and the row landed on is kept, so the picture never goes back
    // behind the start or the last seek.
    return std::max(app::songPosition(moment.order, moment.row), app::songPosition(landed.order, landed.row));
}

} // namespace show
