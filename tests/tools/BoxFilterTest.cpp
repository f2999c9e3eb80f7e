#include "tools/dunes/BoxFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace dunes;

// A 2 x 1 frame drawn at 3 x: each output pixel the rounded mean of its own
// 3 x 3 block, each channel apart, halves rounding up; never its neighbour's.
TEST(BoxFilter, EachPixelTheRoundedMeanOfItsOwnBlock)
{
    const int factor = 3, width = 2, height = 1;
    std::vector<std::uint8_t> big(std::size_t(width * factor * height * factor * 3), 0);
    const auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &big[std::size_t((y * width * factor + x) * 3)];
        p[0] = r, p[1] = g, p[2] = b;
    };
    // Left block: red 255 in every sample; green in 4 of 9 (1020 / 9 = 113.3);
    // blue 1 in 4 and 2 in 1 (6 / 9 = 0.67 rounds to 1).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            set(x, y, 255, (x + y) % 2 == 0 && !(x == 1 && y == 1) ? 255 : 0, 0);
    for (const int at : {0, 2, 6})
        big[std::size_t(at * 3 + 2)] = 1;
    set(1, 1, 255, 0, 2);
    big[std::size_t((2 * width * factor + 2) * 3 + 2)] = 1; // (2, 2)
    // Right block: every sample 7 except a single 255 in green: (8 * 7 + 255) / 9 = 34.6 -> 35.
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 6; ++x)
            set(x, y, 7, x == 5 && y == 2 ? 255 : 7, 7);

    std::vector<std::uint8_t> small(std::size_t(width * height * 3), 99);
    boxFilterDown(big.data(), width, height, factor, small.data());
    EXPECT_EQ(small, (std::vector<std::uint8_t>{255, 113, 1, 7, 35, 7}));
}

TEST(BoxFilter, HalvesRoundUpAndFactorOneCopies)
{
    // Blocks of 2 x 2: the first's green 1, 1 / 0, 0 is 0.5 -> 1; the second's
    // red 1, 0 / 0, 0 is 0.25 -> 0 and its blue 255, 254 / 255, 255 is 254.75 -> 255.
    const std::vector<std::uint8_t> big = {0, 1, 255, 0, 1, 255, 1, 0, 255, 0, 0, 254, 0, 0, 255, 0, 0, 255,
                                           0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    // 6 x 2 samples: three output pixels.
    std::vector<std::uint8_t> small(9, 99);
    boxFilterDown(big.data(), 3, 1, 2, small.data());
    EXPECT_EQ(small[0], 0);   // red of the first block: 0 0 / 0 0
    EXPECT_EQ(small[1], 1);   // green: 1 1 / 0 0 -> 0.5 -> 1
    EXPECT_EQ(small[2], 255); // blue: 255 255 / 255 255
    EXPECT_EQ(small[3], 0);
    EXPECT_EQ(small[5], 255);

    std::vector<std::uint8_t> copy(big.size());
    boxFilterDown(big.data(), 6, 2, 1, copy.data());
    EXPECT_EQ(copy, big);
}
