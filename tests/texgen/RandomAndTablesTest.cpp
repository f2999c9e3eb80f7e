#include "texgen/Constants.h"
#include "texgen/DirectionTables.h"
#include "texgen/TextureRand.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

using namespace texgen;

// The sequence of the Windows C runtime's rand(): the images and the scenes'
// shakes are only right with exactly these numbers.
TEST(TextureRand, ReproducesTheRuntimeSequence)
{
    struct Case {
        std::uint32_t seed;
        std::array<int, 6> expected;
    };
    const Case cases[] = {
        {0, {38, 7719, 21238, 2437, 8855, 11797}},
        {1, {41, 18467, 6334, 26500, 19169, 15724}},
        {245, {838, 19639, 7048, 32476, 12790, 23574}},
    };
    for (const Case& c : cases) {
        textureSrand(c.seed);
        for (int expected : c.expected)
            EXPECT_EQ(textureRand(), expected) << "seed " << c.seed;
    }
}

TEST(TextureRand, StaysWithinFifteenBitsAndReseedsExactly)
{
    textureSrand(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) {
        const int value = textureRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    textureSrand(7);
    const int first = textureRand();
    const int second = textureRand();
    textureSrand(7);
    EXPECT_EQ(textureRand(), first);
    EXPECT_EQ(textureRand(), second);
}

TEST(Constants, AreThePinnedFloats)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleStep), 0x3CC90FDAu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(oneOver255), 0x3B808081u);
    EXPECT_GT(255.0 * double(oneOver255), 1.0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(justBelowOne), 0x3F7FFF58u);
}

// The quarter turns are not exact: the cosine takes the product in double, the
// sine the product rounded to single, and entry 192's cosine is negative.
TEST(DirectionTables, QuarterTurnsCarryTheirRoundingErrors)
{
    const DirectionTables& tables = directionTables();
    EXPECT_EQ(tables.cosine[0], 1.0f);
    EXPECT_EQ(tables.sine[0], 0.0f);
    EXPECT_EQ(tables.cosine[64], 7.5497901e-08f);
    EXPECT_EQ(tables.sine[64], 1.0f);
    EXPECT_EQ(tables.cosine[128], -1.0f);
    EXPECT_EQ(tables.sine[128], 1.5099580e-07f);
    EXPECT_EQ(tables.cosine[192], -2.2649370e-07f);
    EXPECT_EQ(tables.sine[192], -1.0f);
}
