/*
 * Reads the Windows performance counter: counterNow gives a tick count, and counterFrequency gives
 * the ticks per second that turn counts into time.
 */
#include "platform/Clock.h"

#include "platform/win32/Windows.h"

namespace platform {

std::int64_t counterFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return std::int64_t(frequency.QuadPart);
}

std::int64_t counterNow()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return std::int64_t(count.QuadPart);
}

} // namespace platform
