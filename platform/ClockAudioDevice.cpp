#include "platform/AudioDevice.h"

#include "platform/Clock.h"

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
        start_ = counterNow();
        playing_ = true;
        return true;
    }
    std::uint64_t playedBytes() override
    {
        if (!playing_)
            return 0;
        const std::int64_t elapsed = counterNow() - start_;
        const std::int64_t frequency = counterFrequency();
        // Whole seconds and the remainder apart, so that the product cannot overflow.
        const std::int64_t frames = (elapsed / frequency) * rate_ + (elapsed % frequency) * rate_ / frequency;
        return std::uint64_t(frames) * 4;
    }
    void reset() override { playing_ = false; }
    void close() override { playing_ = false; }

private:
    std::int64_t rate_ = 0;
    std::atomic<std::int64_t> start_{0};
    std::atomic<bool> playing_{false};
};

} // namespace

std::unique_ptr<AudioDevice> createClockAudioDevice() { return std::make_unique<ClockAudioDevice>(); }

} // namespace platform
