#pragma once
// The application's view of the music player.

#include "app/SongPlayer.h"
#include "music/MusicPlayer.h"

#include <memory>

namespace show {

class MusicSongPlayer final : public app::SongPlayer {
public:
    // The sound card, or the silent clock when there is none.
    MusicSongPlayer() = default;
    // A device of the caller's choice (the offline device of the tools).
    explicit MusicSongPlayer(std::unique_ptr<platform::AudioDevice> device) : device_(std::move(device)) {}

    // The song starts at this frame rather than its first (a show started
    // at a later moment).
    void startFrom(std::int64_t frame) { fromFrame_ = frame; }

    bool open(int rate) override { return device_ ? player_.open(rate, std::move(device_)) : player_.open(rate); }
    bool start(const std::uint8_t* blob) override
    {
        blob_ = blob;
        return player_.start(blob, nullptr, music::LoadMode::strict, fromFrame_);
    }
    bool hold(bool held) override { return player_.hold(held); }
    bool restartFrom(std::int64_t frame) override
    {
        fromFrame_ = frame;
        return blob_ != nullptr && player_.restartFrom(frame);
    }
    void setGain(float gain) override { player_.setGain(gain); }
    int currentOrder() override { return player_.currentOrder(); }
    int currentRow() override { return player_.currentRow(); }
    void stop() override { player_.stop(); }

    music::MusicPlayer& player() { return player_; }

private:
    std::unique_ptr<platform::AudioDevice> device_;
    std::int64_t fromFrame_ = 0;
    const std::uint8_t* blob_ = nullptr; // the song started last
    music::MusicPlayer player_;
};

} // namespace show
