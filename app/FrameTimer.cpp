/*
 * Builds the timer on the platform's counter and its frequency, or on a counter and frequency
 * given.
 */
#include "app/FrameTimer.h"

#include "platform/Clock.h"

namespace app {

FrameTimer::FrameTimer() : FrameTimer(&platform::counterNow, platform::counterFrequency()) {}

FrameTimer::FrameTimer(CounterFunction counter, std::int64_t frequency) : counter_(counter), frequency_(frequency) {}

} // namespace app
