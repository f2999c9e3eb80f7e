/*
 * Wraps argc and argv as a span without copying the strings.
 */
#include "platform/ProgramArguments.h"

#include <cstddef>

namespace platform {

std::span<char* const> programArguments(int argc, char** argv) { return {argv, std::size_t(argc)}; }

} // namespace platform
