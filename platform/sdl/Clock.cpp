/*
 * Reports SDL's high-resolution performance counter and its ticks per second, both as signed
 * 64-bit values.
 */
#include "platform/Clock.h"

#include <SDL.h>

namespace platform {

std::int64_t counterFrequency() { return std::int64_t(SDL_GetPerformanceFrequency()); }
std::int64_t counterNow() { return std::int64_t(SDL_GetPerformanceCounter()); }

} // namespace platform
