#include "platform/AudioDevice.h"

#include "platform/Clock.h"

#include <mutex>

namespace platform {

namespace {

class ClockAudioDevice : public AudioDevice {
public:
    bool open(int rate) override
    {
        rate_ = rate;
        playing_ = false;
        return rate > 0;
    }
    bool playLooping(std::int16_t*, std::size_t) override
    {
        std::lock_guard lock(mutex_);
        start_ = counterNow();
        heldSince_ = start_;
        heldTotal_ = 0;
        playing_ = true;
        return true;
    }
    bool hold(bool held) override
    {
        std::lock_guard lock(mutex_);
        if (held == held_)
            return true;
        const std::int64_t now = counterNow();
        if (held)
            heldSince_ = now;
        else
            heldTotal_ += now - heldSince_;
        held_ = held;
        return true;
    }
    std::uint64_t playedBytes() override
    {
        std::lock_guard lock(mutex_);
        if (!playing_)
            return 0;
        // The time held does not count.
        const std::int64_t elapsed = (held_ ? heldSince_ : counterNow()) - start_ - heldTotal_;
        const std::int64_t frequency = counterFrequency();
        // Whole seconds and the remainder apart, so that the product cannot overflow.
        const std::int64_t frames = (elapsed / frequency) * rate_ + (elapsed % frequency) * rate_ / frequency;
        return std::uint64_t(frames) * 4;
    }
    void reset() override
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
    }
    void close() override { reset(); }

private:
    std::int64_t rate_ = 0;
    // The output thread and the owner's both ask for the position.
    std::mutex mutex_;
    std::int64_t start_ = 0;
    std::int64_t heldSince_ = 0; // while held: when the hold began
    std::int64_t heldTotal_ = 0; // counts held since playLooping, before heldSince_
    bool held_ = false;          // kept across reset
    bool playing_ = false;
};

} // namespace

std::unique_ptr<AudioDevice> createClockAudioDevice() { return std::make_unique<ClockAudioDevice>(); }

} // namespace platform
