#include "ChannelFixtures.h"

#include "texgen/TextureProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace texgen;

TEST(ReadProgram, RefusesWithTheOffsetAndTheReason)
{
    struct Case {
        const char* program;
        std::size_t offset;
        const char* reason;
    };
    const Case cases[] = {
        {"", 0, "ends before the layer count"},
        {"01", 1, "ends before a layer slot"},
        {"01 00", 2, "ends before a layer kind"},
        {"01 06 03 96 02", 1, "layer slot 6"},
        {"01 00 06 96 02", 2, "kind 6"},
        {"01 00 00 01 01 01", 6, "ends before a layer parameter"},
        {"01 00 03 00 02", 3, "radial scale p1"},
        {"01 00 04 00 02", 3, "radial scale p1"},
        {"01 00 05 00 02", 3, "checker count p0"},
        {"01 00 03 96 01 00 00 FF FF FF 00 00 00 00", 4, "stop count 1"},
        {"01 00 03 96 11", 4, "stop count 17"},
        {"01 00 03 96 00", 4, "stop count 0"},
        {"01 00 03 96 02 00 00 FF", 8, "ends before a gradient stop"},
        {"01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00", 15, "ends before an operator count"},
        {"01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 02 01 1B 8F 8F 00 00 00 00", 17, "operator index 27"},
        {"01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 01 13 8F 00 00 00", 18, "blurX parameter 0"},
        {"01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 01 14 8F", 18, "ends before an operator parameter"},
        {"00", 1, "ends before the combine count"},
        {"00 01 07 8F 01 00 00", 2, "combiner index 7"},
        {"00 01 05 8F 00 00 00", 4, "smear parameter 0"},
        {"00 01 05 0F 00 00 00", 4, "smear parameter 0"}, // disabled steps are held to the same limits
        {"00 01 00 8F 01 60 00", 5, "0x60 names layer 6"},
        {"00 01 00 8F 01 0F 00", 5, "0x0F names layer 15"},
        {"00 01 00 8F 01", 5, "ends before a combiner layer byte"},
        {"00 00", 2, "ends before an operator count"},
        {"00 00 01 0A 8F 08", 5, "pixelate parameter 8"},
        {"00 00 02 12 12 8F 8F 07 FF", 8, "posterize parameter 255"},
        {"00 00 01 FF 0F 00", 3, "operator index 255"},
        {"00 00 03 01 01", 5, "ends before an operator index"},
    };
    for (const Case& c : cases) {
        ProgramFault fault;
        EXPECT_EQ(checkProgram(hexBytes(c.program), fault), 0u) << c.program;
        EXPECT_EQ(fault.offset, c.offset) << c.program << ": " << fault.message;
        EXPECT_NE(fault.message.find(c.reason), std::string::npos) << c.program << ": " << fault.message;
    }
}

TEST(ReadProgram, AcceptsAndStopsAfterTheFinalList)
{
    struct Case {
        const char* program;
        std::size_t length;
    };
    const Case cases[] = {
        {"00 00 00", 3},
        {"00 00 00 00 00 00", 3}, // the zero tail some programs carry is not read
        {"01 00 03 96 02 00 00 FF FF FF FF 00 00 00 00 00 00 00", 18},
        {"01 05 00 01 02 03 04 05 06 07 02 00 00 00 00 00 FF 00 00 00 00 00 00 00", 24}, // kind 0: seven parameters
        {"01 05 01 02 03 02 00 00 00 00 00 FF 00 00 00 00 00 00 00", 19},                // kind 1: two
        {"01 05 02 09 02 00 00 00 00 00 FF 00 00 00 00 00 00 00", 18},                   // kind 2: one
        {"01 05 05 04 02 00 00 00 00 00 FF 00 00 00 00 00 00 00", 18},                   // kind 5: one
        {"00 02 00 06 8F 8F 02 00 05 50 00", 11},
        {"00 00 03 0A 12 13 8F 8F 8F 07 07 01", 12},
    };
    for (const Case& c : cases) {
        ProgramFault fault;
        EXPECT_EQ(checkProgram(hexBytes(c.program), fault), c.length) << c.program << ": " << fault.message;
    }
}

TEST(ReadProgram, WritesOnlyTheFieldsTheProgramNames)
{
    TextureRecipe recipe;
    ProgramFault fault;
    // Slot 2 becomes a Checker (p0 = 4); its other parameters keep their defaults.
    ASSERT_EQ(readProgram(hexBytes("01 02 05 04 02 00 00 00 00 00 FF 00 10 20 30 01 11 8F 01 01 04 8F 01 23 00"),
                          recipe, fault),
              25u)
        << fault.message;
    const LayerRecipe& layer = recipe.layers[2];
    EXPECT_EQ(layer.pattern.kind, LayerKind::Checker);
    EXPECT_EQ(layer.pattern.parameters, (std::array<std::uint8_t, 7>{4, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(layer.gradient.stopCount, 2);
    EXPECT_EQ(layer.gradient.stops[1].position, 255);
    EXPECT_EQ(layer.gradient.stops[1].red, 0x10);
    EXPECT_EQ(layer.gradient.stops[1].blue, 0x30);
    ASSERT_EQ(layer.operators.count, 1);
    EXPECT_EQ(layer.operators.steps[0].operatorIndex, 0x11);
    EXPECT_EQ(layer.operators.steps[0].flags, 0x8F);
    EXPECT_EQ(layer.operators.steps[0].parameter, 1);
    ASSERT_EQ(recipe.combineList.count, 1);
    EXPECT_EQ(recipe.combineList.steps[0].combinerIndex, 4);
    EXPECT_EQ(recipe.combineList.steps[0].destinationLayer, 2);
    EXPECT_EQ(recipe.combineList.steps[0].sourceLayer, 3);
    EXPECT_EQ(recipe.finalList.count, 0);

    const LayerRecipe untouched;
    EXPECT_EQ(recipe.layers[0].pattern.kind, untouched.pattern.kind);
    EXPECT_EQ(recipe.layers[0].pattern.parameters, untouched.pattern.parameters);
    EXPECT_EQ(recipe.layers[0].gradient.stopCount, 2);

    // A second program over the same recipe keeps what the first set.
    ASSERT_EQ(readProgram(hexBytes("01 00 01 07 08 02 00 00 00 00 00 FF 00 00 00 00 00 00 00"), recipe, fault), 19u);
    EXPECT_EQ(recipe.layers[2].pattern.kind, LayerKind::Checker);
    EXPECT_EQ(recipe.layers[0].pattern.parameters, (std::array<std::uint8_t, 7>{1, 7, 8, 1, 1, 0, 0}));
    EXPECT_EQ(recipe.combineList.count, 0);
}

namespace {

std::uint64_t estimateOf(std::string_view program)
{
    TextureRecipe recipe;
    ProgramFault fault;
    EXPECT_NE(readProgram(hexBytes(program), recipe, fault), 0u) << program << ": " << fault.message;
    return estimateBuildMicroseconds(recipe);
}

} // namespace

// The estimate is time, so each step weighs what it costs: counting every
// pass alike let a program of twirls (each dearer than a hundred brightens)
// run for minutes inside a budget meant for seconds.
TEST(EstimateBuildMicroseconds, WeighsEachStepByWhatItCosts)
{
    const std::uint64_t empty = estimateOf("00 00 00");
    EXPECT_GT(empty, 0u); // the stages still copy and pack every layer
    const auto stepCost = [empty](const char* program) { return estimateOf(program) - empty; };

    const std::uint64_t twirl = stepCost("00 00 01 19 8C 40");
    const std::uint64_t brighten = stepCost("00 00 01 0C 8C 40");
    EXPECT_GT(brighten, 0u);
    EXPECT_GT(twirl, 50 * brighten);
    EXPECT_GT(stepCost("00 00 01 15 8C 40"), 10 * brighten); // sineWarp

    struct Relation {
        const char* program;
        const char* unit;
        std::uint64_t times;
    };
    const Relation relations[] = {
        {"00 00 01 01 8F 64", "00 00 01 01 8C 64", 3},          // three channels cost three times one
        {"00 00 01 01 8C 64", "00 00 01 01 8C 01", 100},        // softBlur: p rounds
        {"00 00 01 01 0F 64", "00 00 01 01 8C 01", 0},          // a disabled step costs nothing
        {"00 00 01 15 8C FF", "00 00 01 15 8C 01", 1},          // sineWarp: one pass whatever p
        {"00 01 06 8F 28 21 00", "00 01 06 8C 01 21 00", 120},  // stamp: per stamp and channel
        {"00 01 05 80 64 01 00", "00 01 05 8F 64 01 00", 1},    // smear ignores the channel bits
        {"00 00 02 19 19 8F 8C 40 40", "00 00 01 19 8C 40", 4}, // steps add up
    };
    for (const Relation& r : relations)
        EXPECT_EQ(stepCost(r.program), r.times * stepCost(r.unit)) << r.program;

    // smear reads p samples per pixel; its cost grows with them.
    EXPECT_GT(stepCost("00 01 05 80 80 01 00"), stepCost("00 01 05 80 40 01 00") + stepCost("00 01 05 80 01 01 00"));

    // A layer nobody colours is cleared, not evaluated; a coloured one costs
    // its pattern (sine plasma here), whatever slot it fills.
    const std::uint64_t plasma = estimateOf("01 02 00 01 01 01 01 01 00 00 02 00 00 FF FF FF FF 00 00 00 00 00 00 00");
    EXPECT_GT(plasma, empty + 100);
    EXPECT_EQ(estimateOf("01 04 00 01 01 01 01 01 00 00 02 00 00 FF FF FF FF 00 00 00 00 00 00 00"), plasma);
    EXPECT_EQ(estimateOf("01 04 00 01 01 01 01 01 00 00 02 00 00 00 00 00 FF 00 00 00 00 00 00 00"), empty);
}
