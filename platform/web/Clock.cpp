#include "platform/Clock.h"

#include <emscripten/emscripten.h>

namespace platform {

// The page's clock counts milliseconds in a double, finer than one; counted
// here in microseconds.
std::int64_t counterFrequency() { return 1000000; }
std::int64_t counterNow() { return std::int64_t(emscripten_get_now() * 1000.0); }

} // namespace platform
