#include "platform/AudioDevice.h"

namespace platform {

bool OfflineAudioDevice::open(int rate) { return rate > 0; }

bool OfflineAudioDevice::playLooping(const std::int16_t* ring, std::size_t)
{
    ring_ = ring;
    playedBytes_ = 0;
    return true;
}

std::uint64_t OfflineAudioDevice::playedBytes() { return playedBytes_; }

void OfflineAudioDevice::reset()
{
    ring_ = nullptr;
    playedBytes_ = 0;
}

void OfflineAudioDevice::close() { reset(); }

void OfflineAudioDevice::setPlayedBytes(std::uint64_t bytes) { playedBytes_ = bytes; }

} // namespace platform
