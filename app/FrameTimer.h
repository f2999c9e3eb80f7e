#pragma once
// Seconds since the main loop started, from the high-resolution counter.

#include <cstdint>

namespace app {

class FrameTimer {
public:
    using CounterFunction = std::int64_t (*)();

    // The platform's performance counter.
    FrameTimer();
    // Any counter; tests drive time with their own.
    FrameTimer(CounterFunction counter, std::int64_t frequency);

    void start() { startCount_ = counter_(); }

    // (latest - start) as a signed 64-bit count, converted to double, over
    // the frequency converted to double.
    double elapsed()
    {
        latestCount_ = counter_();
        return double(latestCount_ - startCount_) / double(frequency_);
    }

private:
    CounterFunction counter_;
    std::int64_t frequency_;
    std::int64_t startCount_ = 0;
    std::int64_t latestCount_ = 0;
};

} // namespace app
