/*
 * Tests the texgen combiners: the order and kind of each entry in the combiner table, the
 * arithmetic and rounding of each per-channel combiner on whole planes, the seeded stamp, and
 * smear along a map of directions. Planes and SmearLayer keep their buffers on the heap and are
 * reused across cases, so each case refills its planes before combining. Stamp draws its offsets
 * from the shared texture generator, so the generator is seeded right before it is called. Each
 * alternative smear path is checked bit for bit against the plain walk.
 */
#include "ChannelFixtures.h"

#include "texgen/Combiners.h"
#include "texgen/Smear.h"
#include "texgen/TextureRand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

using namespace texgen;

TEST(CombinerTable, HoldsTheCombinersInProgramOrder)
{
    const char* const names[] = {"addSat", "subSat", "multiply", "overlay", "copy", "smear", "stamp"};
    // The names list fixes both the count and the program order; index 5 is smear, the only entry
    // the loop below expects to differ.
    ASSERT_EQ(combiners.size(), std::size(names));
    for (std::size_t i = 0; i < combiners.size(); ++i) {
        EXPECT_EQ(std::string_view(combiners[i].name), names[i]);
        // smear alone works on whole layers.
        EXPECT_EQ(combiners[i].wholeLayer != nullptr, i == 5) << names[i];
        EXPECT_EQ(combiners[i].perChannel == nullptr, i == 5) << names[i];
        // Smear alone has a lowest parameter of 1; every other combiner accepts 0.
        EXPECT_EQ(combiners[i].lowestParameter, i == 5 ? 1 : 0) << names[i];
    }
}

TEST(ChannelCombiners, PinTheirArithmeticAndRounds)
{
    struct Case {
        const char* name;
        ChannelCombiner combine;
        int p;
        int destination;
        int source;
        int result;
    };
    // p repeats the operation, so 0 leaves the destination as it was. Multiply shifts the product
    // right by 8: 255 * 255 = 65025, >> 8 = 254, and 200 * 128 >> 8 = 100, then 100 again halved
    // to 50 for p 2.
    const Case cases[] = {
        {"addSat once", addSat, 1, 10, 20, 30},
        {"addSat twice", addSat, 2, 10, 20, 50},
        {"addSat saturates", addSat, 1, 200, 100, 255},
        {"addSat 0 rounds", addSat, 0, 10, 20, 10},
        {"subSat", subSat, 1, 50, 20, 30},
        {"subSat saturates", subSat, 1, 10, 20, 0},
        {"subSat 0 rounds", subSat, 0, 10, 5, 10},
        {"multiply by 255 darkens 255", multiply, 1, 255, 255, 254},
        {"multiply by 255 darkens 1", multiply, 1, 1, 255, 0},
        {"multiply by 128 halves", multiply, 1, 200, 128, 100},
        {"multiply twice", multiply, 2, 200, 128, 50},
        {"multiply 0 rounds", multiply, 0, 200, 0, 200},
        {"overlay 128 is neutral", overlay, 1, 77, 128, 77},
        {"overlay 128 neutral at 255", overlay, 3, 255, 128, 255},
        {"overlay 255 over 0", overlay, 1, 0, 255, 255},
        {"overlay 0", overlay, 1, 200, 0, 0},
        {"overlay darkening", overlay, 1, 100, 64, 50},
        {"overlay lightening", overlay, 1, 100, 192, 178},
        {"overlay 0 rounds", overlay, 0, 100, 0, 100},
        {"copy ignores p", copy, 0, 100, 7, 7},
    };
    Planes planes;
    for (const Case& c : cases) {
        planes.channel->fill(std::uint8_t(c.destination));
        planes.source->fill(std::uint8_t(c.source));
        c.combine(*planes.channel, *planes.source, c.p);
        // Both planes are filled with one value, so any single pixel stands for the whole result.
        EXPECT_EQ(valueAt(*planes.channel, 3, 250), c.result) << c.name;
    }
}

TEST(ChannelCombiners, SameChannelAsDestinationAndSource)
{
    Planes planes;
    planes.channel->fill(100);
    // Destination and source are the same channel here, so the combiner reads values it is
    // writing: 100 + 100 = 200.
    addSat(*planes.channel, *planes.channel, 1);
    EXPECT_EQ(valueAt(*planes.channel, 0, 0), 200);
    multiply(*planes.channel, *planes.channel, 1);
    EXPECT_EQ(valueAt(*planes.channel, 0, 0), 156); // 200 * 200 >> 8
}

TEST(Stamp, AddsTheSourceAtSeededOffsets)
{
    Planes planes;
    planes.source->fill(0);
    (*planes.source)[std::size_t(pixelIndex(0, 0))] = 100;

    // Seed 0 draws 38, 7719, 21238, 2437: offsets (0, 60), then (165, 18).
    planes.channel->fill(10);
    // Stamp takes its offsets from the texture generator, so it is seeded first; a different seed
    // moves the raised pixels.
    textureSrand(1234);
    stamp(*planes.channel, *planes.source, 2);
    int raised = 0;
    // Only pixel (0, 0) of the source is nonzero, so each of the p stamps raises exactly one pixel
    // and p 2 raises two.
    for (std::uint8_t v : *planes.channel)
        raised += v != 10;
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(valueAt(*planes.channel, 0, 60), 110);
    EXPECT_EQ(valueAt(*planes.channel, 165, 18), 110);

    planes.channel->fill(10);
    // p 0 stamps nothing.
    stamp(*planes.channel, *planes.source, 0);
    for (std::uint8_t v : *planes.channel)
        ASSERT_EQ(v, 10);

    planes.source->fill(0);
    // A source of zeros adds nothing wherever it lands.
    stamp(*planes.channel, *planes.source, 40);
    for (std::uint8_t v : *planes.channel)
        ASSERT_EQ(v, 10);

    planes.channel->fill(250);
    planes.source->fill(20);
    // Every source pixel is 20, so every destination pixel is raised; 250 + 20 saturates at 255.
    stamp(*planes.channel, *planes.source, 1);
    EXPECT_EQ(valueAt(*planes.channel, 9, 9), 255);
}

namespace {

// Red = column, green = row, blue = a mix of both: every sample is traceable.
std::uint32_t traceable(int x, int y)
{
    // Column 10, row 20 gives red 10, green 20 and blue (30 + 20) & 255 = 50.
    return packRgb(std::uint32_t(x), std::uint32_t(y), std::uint32_t((3 * x + y) & 255));
}

struct SmearLayer {
    std::unique_ptr<RgbaBuffer> layer = std::make_unique<RgbaBuffer>();
    std::unique_ptr<RgbaBuffer> scratch = std::make_unique<RgbaBuffer>();
    std::unique_ptr<Channel> directions = std::make_unique<Channel>();

    // The layer is rewritten from the traceable pattern on each call, so every smear starts from
    // the same image; one direction value is used for every pixel.
    void smearAlong(int direction, int p)
    {
        for (int y = 0; y < imageSide; ++y)
            for (int x = 0; x < imageSide; ++x)
                (*layer)[std::size_t(pixelIndex(x, y))] = traceable(x, y);
        directions->fill(std::uint8_t(direction));
        smear(*layer, *directions, p, *scratch);
    }
    std::uint32_t at(int x, int y) const { return (*layer)[std::size_t(pixelIndex(x, y))]; }
};

// The colour averaged over the listed sample positions, per component.
std::uint32_t meanOf(std::initializer_list<std::pair<int, int>> samples)
{
    std::uint32_t red = 0, green = 0, blue = 0;
    for (auto [x, y] : samples) {
        // Masking with 255 keeps a position inside the 256-pixel image.
        const std::uint32_t c = traceable(x & 255, y & 255);
        red += c >> 16;
        green += (c >> 8) & 255;
        blue += c & 255;
    }
    const auto n = std::uint32_t(samples.size());
    // Integer division truncates each component of the mean.
    return packRgb(red / n, green / n, blue / n);
}

} // namespace

TEST(Smear, AveragesAlongTheMappedDirection)
{
    SmearLayer s;
    // p counts the samples, the pixel itself included: three samples cover columns 10, 11 and 12.
    s.smearAlong(0, 3); // right along the row, wrapping at column 255
    EXPECT_EQ(s.at(10, 20), meanOf({{10, 20}, {11, 20}, {12, 20}}));
    EXPECT_EQ(s.at(254, 7), meanOf({{254, 7}, {255, 7}, {0, 7}}));

    // Down the column: the tiny positive cosine never moves a truncated column.
    s.smearAlong(64, 3);
    EXPECT_EQ(s.at(10, 20), meanOf({{10, 20}, {10, 21}, {10, 22}}));
    EXPECT_EQ(s.at(0, 255), meanOf({{0, 255}, {0, 0}, {0, 1}}));

    // Four samples from column 1 leftward wrap from column 0 to 255 and 254.
    s.smearAlong(128, 4); // left along the row
    EXPECT_EQ(s.at(1, 9), meanOf({{1, 9}, {0, 9}, {255, 9}, {254, 9}}));

    // Up the column, and one column left from the second sample on: the
    // cosine of direction 192 is a tiny negative number.
    s.smearAlong(192, 3);
    EXPECT_EQ(s.at(10, 20), meanOf({{10, 20}, {9, 19}, {9, 18}}));
    EXPECT_EQ(s.at(0, 0), meanOf({{0, 0}, {255, 255}, {255, 254}}));
}

TEST(Smear, OneSampleLeavesTheLayerAndZeroTheCountIsHarmless)
{
    SmearLayer s;
    // One sample is the pixel itself and a count of 0 must leave the layer alike; every fifteenth
    // pixel in each axis is checked.
    for (int p : {1, 0}) {
        s.smearAlong(37, p);
        for (int y = 0; y < imageSide; y += 15)
            for (int x = 0; x < imageSide; x += 15)
                ASSERT_EQ(s.at(x, y), traceable(x, y)) << "p " << p;
    }
}

// Every way smear can walk gives the plain walk's image, to the bit: a map of
// all 256 directions (in rows and scattered), colours at full range, and
// counts up to the largest a program can give (sums near 2^16 per colour).
TEST(Smear, EveryPathGivesThePlainImage)
{
    auto source = std::make_unique<RgbaBuffer>();
    auto directions = std::make_unique<Channel>();
    // The first half of the map holds direction i / 128, so each direction fills a run of 128
    // pixels (32767 / 128 = 255); the second half scatters directions by a multiply.
    for (std::size_t i = 0; i < source->size(); ++i) {
        (*source)[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
        (*directions)[i] = i < imageArea / 2 ? std::uint8_t(i / 128) : std::uint8_t(i * 40503u >> 7);
    }
    // Index i * 256 + 3 is column 3 of row i, so all 256 rows carry white there.
    for (std::size_t i = 0; i < 256; ++i)
        (*source)[i * 256 + 3] = 0xFFFFFF; // a column of white: full sums along it
    auto expected = std::make_unique<RgbaBuffer>();
    auto actual = std::make_unique<RgbaBuffer>();
    auto scratch = std::make_unique<RgbaBuffer>();
    // A path the processor cannot run is reported and skipped rather than failed.
    for (const SmearPath path : {SmearPath::avx2}) {
        if (!smearPathAvailable(path)) {
            std::printf("smear path %d: not on this processor\n", int(path));
            continue;
        }
        for (const int p : {1, 2, 7, 64, 255}) {
            *expected = *source;
            smearOn(SmearPath::plain, *expected, *directions, p, *scratch);
            *actual = *source;
            smearOn(path, *actual, *directions, p, *scratch);
            ASSERT_TRUE(*actual == *expected) << "path " << int(path) << ", p " << p;
        }
    }
}
