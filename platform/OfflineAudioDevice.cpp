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
        // More than a lap played clears the whole ring once.
        const std::uint64_t frames = std::min<std::uint64_t>(to - from, ringFrames_);
        for (std::uint64_t f = from; f < from + frames; ++f) {
            const std::size_t at = std::size_t(f % ringFrames_);
            ring_[2 * at] = 0;
            ring_[2 * at + 1] = 0;
        }
    }
    playedBytes_ = bytes;
}

} // namespace platform
