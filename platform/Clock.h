#pragma once
// The high-resolution performance counter.

#include <cstdint>

namespace platform {

std::int64_t counterFrequency(); // counts per second
std::int64_t counterNow();       // counts since an arbitrary origin; never goes backwards

} // namespace platform
