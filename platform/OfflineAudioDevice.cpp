#include "platform/AudioDevice.h"

#include <algorithm>

namespace platform {

bool OfflineAudioDevice::open(int rate) { return rate > 0; }

bool OfflineAudioDevice::playLooping(std::int16_t* ring, std::size_t frames)
{
    ring_ = ring;
    ringFrames_ = frames;
    playedBytes_ = 0;
    return true;
}

std::uint64_t OfflineAudioDevice::playedBytes() { return playedBytes_; }

void OfflineAudioDevice::reset()
{
    ring_ = nullptr;
    ringFrames_ = 0;
    playedBytes_ = 0;
}

void OfflineAudioDevice::close() { reset(); }

void OfflineAudioDevice::setPlayedBytes(std::uint64_t bytes)
{
    const std::uint64_t from = playedBytes_ / 4;
    const std::uint64_t to = bytes / 4;
    if (ring_ != nullptr && ringFrames_ > 0 && to > from) {
        // More than a lap played clears the whole ring once. The played span
        // is at most two pieces of the ring (up to its end, then from its
        // start): two bulk clears rather than a loop over frames, which took
        // a sixth of an offline render.
        const std::size_t frames = std::size_t(std::min<std::uint64_t>(to - from, ringFrames_));
        const std::size_t at = std::size_t(from % ringFrames_);
        const std::size_t first = std::min(frames, ringFrames_ - at);
        std::fill_n(ring_ + 2 * at, 2 * first, std::int16_t{0});
        std::fill_n(ring_, 2 * (frames - first), std::int16_t{0});
    }
    playedBytes_ = bytes;
}

} // namespace platform
