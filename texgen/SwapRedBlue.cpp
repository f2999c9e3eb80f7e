#include "texgen/SwapRedBlue.h"

#include <utility>

namespace texgen {

std::size_t swapRedBlue(std::span<std::uint32_t> pixels)
{
    // Byte access, not shifts: the order GL reads is the order in memory.
    auto* bytes = reinterpret_cast<unsigned char*>(pixels.data());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::swap(bytes[4 * i], bytes[4 * i + 2]);
    return pixels.size();
}

} // namespace texgen
