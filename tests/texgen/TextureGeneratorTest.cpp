#include "ChannelFixtures.h"

#include "texgen/SwapRedBlue.h"
#include "texgen/TextureGenerator.h"
#include "texgen/TextureProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace texgen;

namespace {

std::uint32_t pixelAt(const RgbaBuffer& pixels, int x, int y) { return pixels[std::size_t(pixelIndex(x, y))]; }

std::uint32_t grey(std::uint32_t v) { return packRgb(v, v, v); }

class GeneratorTest : public ::testing::Test {
protected:
    // Loads program (which must be accepted) and runs all three stages.
    const RgbaBuffer& build(std::string_view program)
    {
        ProgramFault fault;
        const std::vector<std::uint8_t> bytes = hexBytes(program);
        EXPECT_EQ(generator.loadProgram(bytes, fault), bytes.size()) << fault.message;
        generator.generate(allStages);
        return generator.pixels();
    }

    TextureGenerator generator;
};

} // namespace

TEST_F(GeneratorTest, WorkedExampleIsAWhiteSpotFadingToBlack)
{
    const RgbaBuffer& pixels = build(whiteSpotProgram);
    EXPECT_EQ(pixelAt(pixels, 128, 128), grey(255));
    EXPECT_EQ(pixelAt(pixels, 192, 128), grey(200)); // v = 0.21333334
    EXPECT_EQ(pixelAt(pixels, 160, 160), grey(227));
    EXPECT_EQ(pixelAt(pixels, 128, 0), grey(37));
    EXPECT_EQ(pixelAt(pixels, 0, 0), grey(0)); // clamped to 0.99999
    for (int slot = 1; slot < 6; ++slot)
        for (std::uint32_t p : generator.layerPixels(slot))
            ASSERT_EQ(p, 0u) << "slot " << slot;
    EXPECT_EQ(generator.layerPixels(0), pixels);

    // What GL receives for the centre: R, G, B, then alpha 0.
    RgbaBuffer uploaded = pixels;
    EXPECT_EQ(swapRedBlue(uploaded), std::size_t(imageArea));
    unsigned char centre[4];
    std::memcpy(centre, &uploaded[std::size_t(pixelIndex(128, 128))], 4);
    EXPECT_EQ(centre[0], 0xFF);
    EXPECT_EQ(centre[1], 0xFF);
    EXPECT_EQ(centre[2], 0xFF);
    EXPECT_EQ(centre[3], 0x00);
}

TEST(SwapRedBlue, HandsGlTheBytesRedGreenBlueZero)
{
    std::uint32_t pixels[2] = {packRgb(0x12, 0x34, 0x56), 0xAB000000u | packRgb(1, 2, 3)};
    EXPECT_EQ(swapRedBlue(pixels), 2u);
    unsigned char bytes[8];
    std::memcpy(bytes, pixels, 8);
    const unsigned char expected[8] = {0x12, 0x34, 0x56, 0x00, 1, 2, 3, 0xAB};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
}

TEST_F(GeneratorTest, EmptyProgramIsBlack)
{
    for (std::uint32_t p : build("00 00 00"))
        ASSERT_EQ(p, 0u);
}

TEST_F(GeneratorTest, CheckerCornersComeOutAt254)
{
    // p0 = 2: 64-pixel cells, black at the origin; white lands on 0.99999.
    const RgbaBuffer& pixels = build("01 00 05 02 02 00 00 00 00 00 FF 00 FF FF FF 00 00 00");
    EXPECT_EQ(pixelAt(pixels, 0, 0), 0u);
    EXPECT_EQ(pixelAt(pixels, 63, 63), 0u);
    EXPECT_EQ(pixelAt(pixels, 64, 0), grey(254));
    EXPECT_EQ(pixelAt(pixels, 0, 64), grey(254));
    EXPECT_EQ(pixelAt(pixels, 64, 64), 0u);
    EXPECT_EQ(pixelAt(pixels, 255, 128), grey(254));
}

TEST_F(GeneratorTest, OperatorFlagsPickChannelsAndEnable)
{
    // A white layer (the origin cell of a one-cell checker is exactly stop
    // 0); invert (17) with different flags.
    const char* const white = "01 00 05 01 02 00 00 FF FF FF FF 00 FF FF FF ";
    struct Case {
        const char* operators;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"01 11 8F 01", 0x000000},                        // bit 3 is ignored: all three
        {"01 11 8C 01", packRgb(0, 255, 255)},            // red only
        {"01 11 8A 01", packRgb(255, 0, 255)},            // green only
        {"01 11 89 01", packRgb(255, 255, 0)},            // blue only
        {"01 11 0F 01", packRgb(255, 255, 255)},          // not enabled
        {"01 11 80 01", packRgb(255, 255, 255)},          // no channel
        {"02 11 11 8C 8C 01 01", packRgb(255, 255, 255)}, // twice on red
    };
    for (const Case& c : cases) {
        const RgbaBuffer& pixels = build(std::string(white) + c.operators + " 00 00");
        EXPECT_EQ(pixelAt(pixels, 9, 9), c.expected) << c.operators;
    }
}

TEST_F(GeneratorTest, CombineStepsObeyTheirFlags)
{
    // Layer 0 black, layer 1 (10, 20, 30) in its origin cell; addSat (0) from 1 into 0.
    const char* const layers = "02 00 05 01 02 00 00 00 00 00 FF 00 00 00 00 00 "
                               "01 05 01 02 00 00 0A 14 1E FF 00 0A 14 1E 00 ";
    struct Case {
        const char* combine;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"01 00 8F 01 01", packRgb(10, 20, 30)},
        {"01 00 0F 01 01", 0},                 // not enabled: skipped
        {"01 00 8A 02 01", packRgb(0, 40, 0)}, // green, two rounds
        {"02 00 00 8C 8C 01 03 01 01", packRgb(40, 0, 0)},
        {"01 04 89 00 01", packRgb(0, 0, 30)}, // copy ignores its parameter
    };
    for (const Case& c : cases) {
        const RgbaBuffer& pixels = build(std::string(layers) + c.combine + " 00");
        EXPECT_EQ(pixelAt(pixels, 100, 7), c.expected) << c.combine;
    }
}

TEST_F(GeneratorTest, SmearMovesAllThreeChannelsWhateverItsChannelBits)
{
    // Layer 0: a checker of (200, 100, 50) and black with p0 = 128 (one-pixel
    // cells); layer 1 stays black, so every direction is 0 (along the row).
    // Smearing two samples mixes each pixel with its right-hand neighbour.
    const RgbaBuffer& pixels = build("01 00 05 80 02 00 00 00 00 00 FF 00 C8 64 32 00 01 05 80 02 01 00");
    EXPECT_EQ(pixelAt(pixels, 0, 0), packRgb(99, 49, 24)); // (0 + 199) / 2, (0 + 99) / 2, (0 + 49) / 2
    EXPECT_EQ(pixelAt(pixels, 1, 0), packRgb(99, 49, 24));
    EXPECT_EQ(generator.layerPixels(0)[1], packRgb(199, 99, 49)); // the layer stage's own image is kept
}

TEST_F(GeneratorTest, FinalListRunsOnWorkingCopyZero)
{
    // Layer 0 white in its origin cell; the final list inverts blue only.
    const RgbaBuffer& pixels = build("01 00 05 01 02 00 00 FF FF FF FF 00 FF FF FF 00 00 01 11 89 01");
    EXPECT_EQ(pixelAt(pixels, 3, 3), packRgb(255, 255, 0));
    EXPECT_EQ(generator.layerPixels(0)[0], packRgb(255, 255, 255));
}

TEST_F(GeneratorTest, StagesRunOnlyWhenAsked)
{
    ProgramFault fault;
    ASSERT_NE(generator.loadProgram(hexBytes(whiteSpotProgram), fault), 0u);
    generator.generate(layerStage);
    EXPECT_EQ(pixelAt(generator.layerPixels(0), 128, 128), grey(255));
    EXPECT_EQ(pixelAt(generator.pixels(), 128, 128), 0u);
    generator.generate(finalStage); // working copy 0 is still empty
    EXPECT_EQ(pixelAt(generator.pixels(), 128, 128), 0u);
    generator.generate(combineStage | finalStage);
    EXPECT_EQ(pixelAt(generator.pixels(), 128, 128), grey(255));
}

TEST_F(GeneratorTest, RefusedProgramChangesNothing)
{
    build(whiteSpotProgram);
    const RgbaBuffer before = generator.pixels();
    ProgramFault fault;
    // Slot 0 would become a Checker, then the combine list names layer 9.
    EXPECT_EQ(generator.loadProgram(hexBytes("01 00 05 02 02 00 00 00 00 00 FF 00 FF FF FF 00 01 00 8F 01 90 00"),
                                    fault),
              0u);
    EXPECT_EQ(fault.offset, 20u);
    generator.generate(allStages);
    EXPECT_EQ(generator.pixels(), before);
    EXPECT_EQ(generator.recipe().layers[0].pattern.kind, LayerKind::RadialQuadratic);
}

// A long build tells how far it has come, in the estimate's own units, so a
// caller can show progress that ends exactly at the estimate.
TEST_F(GeneratorTest, ReportsProgressUpToTheEstimate)
{
    struct Recorder final : BuildProgress {
        void advance(std::uint64_t done) override { reports.push_back(done); }
        std::vector<std::uint64_t> reports;
    } recorder;
    // A coloured layer with two operator steps, one combine step, one final step.
    ProgramFault fault;
    ASSERT_NE(generator.loadProgram(hexBytes("01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 02 01 19 8F 8C 02 10 "
                                             "01 03 8F 01 01 01 15 8A 20"),
                                    fault),
              0u)
        << fault.message;
    const std::uint64_t estimate = estimateBuildMicroseconds(generator.recipe());
    generator.generate(allStages, &recorder);
    ASSERT_GE(recorder.reports.size(), 5u); // the fill and each step at least
    EXPECT_TRUE(std::is_sorted(recorder.reports.begin(), recorder.reports.end()));
    EXPECT_EQ(recorder.reports.back(), estimate);
    const RgbaBuffer withProgress = generator.pixels();
    generator.generate(allStages);
    EXPECT_EQ(generator.pixels(), withProgress);
}
