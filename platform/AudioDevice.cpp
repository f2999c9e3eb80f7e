#include "platform/AudioDevice.h"

namespace platform {

void AudioDevice::waitForRead(std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(waitMutex_);
    awaitedBytes_.store(bytes, std::memory_order_seq_cst);
    // Either the reader sees the bytes awaited or this sees what it read.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    readOrWoken_.wait_for(lock, timeout, [&] { return woken_ || readBytes() > bytes; });
    awaitedBytes_.store(UINT64_MAX, std::memory_order_relaxed);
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
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (readBytesNow <= awaitedBytes_.load(std::memory_order_seq_cst))
        return;
    {
        // Taken so that a waiter between its check and its sleep is not missed.
        std::lock_guard lock(waitMutex_);
    }
    readOrWoken_.notify_one();
}

} // namespace platform
