#include "platform/AudioDevice.h"

namespace platform {

// The waiter stores the bytes it awaits, then reads what the device has
// read; the device counts what it read, then reads the bytes awaited. Both
// in sequential consistency (the devices count theirs so), so at least one
// of the two sees the other's: a wait is never missed for good, and the
// timeout is only a backstop.

void AudioDevice::waitForRead(std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(waitMutex_);
    awaitedBytes_.store(bytes);
    readOrWoken_.wait_for(lock, timeout, [&] { return woken_ || readBytes() > bytes; });
    awaitedBytes_.store(UINT64_MAX);
    woken_ = false;
}

void AudioDevice::wake()
{
    {
        std::lock_guard lock(waitMutex_);
        woken_ = true;
    }
    readOrWoken_.notify_one();
}

void AudioDevice::signalRead(std::uint64_t readBytesNow)
{
    if (readBytesNow <= awaitedBytes_.load())
        return;
    {
        // Taken so that a waiter between its check and its sleep is not missed.
        std::lock_guard lock(waitMutex_);
    }
    readOrWoken_.notify_one();
}

} // namespace platform
