#include "platform/ProgramArguments.h"

#include <algorithm>
#include <cstddef>

namespace platform {

std::span<char* const> programArguments(int argc, char** argv) { return {argv, std::size_t(std::min(argc, 1))}; }

} // namespace platform
