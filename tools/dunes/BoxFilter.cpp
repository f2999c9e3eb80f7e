/*
 * Shrinks a supersampled RGB frame by an integer factor. For each output pixel it sums the factor
 * x factor block beneath it, channel by channel, then divides by the block's area with rounding.
 */
#include "tools/dunes/BoxFilter.h"

#include <cstddef>

namespace dunes {

void boxFilterDown(const std::uint8_t* big, int width, int height, int factor, std::uint8_t* small)
{
    // Bytes in one row of big: width * factor pixels of three bytes each.
    const std::size_t bigRow = std::size_t(width) * std::size_t(factor) * 3;
    const unsigned area = unsigned(factor * factor);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = big + std::size_t(y) * std::size_t(factor) * bigRow;
        std::uint8_t* out = small + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            unsigned sums[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* p = top + std::size_t(dy) * bigRow + std::size_t(x) * std::size_t(factor) * 3;
                for (int dx = 0; dx < factor; ++dx, p += 3) {
                    sums[0] += p[0];
                    sums[1] += p[1];
                    sums[2] += p[2];
                }
            }
            // Adding area / 2 rounds halves up: factor 2 gives area 4, so a sum of 6 (mean 1.5)
            // becomes (6 + 2) / 4 = 2.
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = std::uint8_t((sums[c] + area / 2) / area);
        }
    }
}

} // namespace dunes
