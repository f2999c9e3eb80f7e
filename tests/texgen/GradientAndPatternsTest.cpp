/*
 * Tests gradient sampling, the fractal plasma grid and the layer patterns filled through
 * fillLayer. makeGradient builds gradients from lists of stops, whose fields are position, alpha,
 * red, green and blue, and LayerPlanes keeps the three colour channels and the plasma grid on the
 * heap, reading a pixel back as one packed colour. Plasma and white noise take their numbers from
 * the shared texture generator, so tests seed it before drawing and compare runs from one seed.
 * Exact values come from separately computed references.
 */
#include "ChannelFixtures.h"

#include "texgen/Constants.h"
#include "texgen/FractalPlasma.h"
#include "texgen/Gradient.h"
#include "texgen/LayerPattern.h"
#include "texgen/TextureRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace texgen;

namespace {

Gradient makeGradient(std::initializer_list<GradientStop> stops)
{
    Gradient gradient;
    // The stop count is taken from the list's size and the stops are copied in list order.
    gradient.stopCount = std::uint8_t(stops.size());
    std::size_t i = 0;
    for (const GradientStop& stop : stops)
        gradient.stops[i++] = stop;
    return gradient;
}

// Stop {255, 0, 255, 255, 255} is position 255, alpha 0 and full white, as the 0x07010203 case
// below shows for stop {100, 7, 1, 2, 3}.
const Gradient blackToWhite = makeGradient({{0, 0, 0, 0, 0}, {255, 0, 255, 255, 255}});

std::uint32_t grey(std::uint32_t v) { return packRgb(v, v, v); }

struct LayerPlanes {
    std::unique_ptr<Channel> red = std::make_unique<Channel>();
    std::unique_ptr<Channel> green = std::make_unique<Channel>();
    std::unique_ptr<Channel> blue = std::make_unique<Channel>();
    std::unique_ptr<PlasmaGrid> grid = std::make_unique<PlasmaGrid>();

    void fill(LayerKind kind, std::array<std::uint8_t, 7> parameters, const Gradient& gradient)
    {
        fillLayer({kind, parameters}, gradient, *red, *green, *blue, *grid);
    }
    std::uint32_t at(int x, int y) const
    {
        // The three channels are packed back into one colour with alpha 0.
        return packRgb(valueAt(*red, x, y), valueAt(*green, x, y), valueAt(*blue, x, y));
    }
};

} // namespace

TEST(GradientColour, RepeatsWithPeriodOneAndMirrorsNegatives)
{
    const Gradient gradient =
        makeGradient({{0, 0, 10, 20, 30}, {100, 0, 200, 40, 0}, {180, 0, 0, 255, 90}, {255, 0, 60, 60, 60}});
    // Whole numbers added to v and its negation must give the same colour as v itself.
    for (float v : {0.05f, 0.25f, 0.5f, 0.75f, 0.97f}) {
        const std::uint32_t colour = gradientColour(gradient, v);
        EXPECT_EQ(gradientColour(gradient, v + 1.0f), colour) << v;
        EXPECT_EQ(gradientColour(gradient, v + 3.0f), colour) << v;
        EXPECT_EQ(gradientColour(gradient, -v), colour) << v;
    }
    EXPECT_EQ(gradientColour(gradient, 1.25f), gradientColour(gradient, 0.25f));
    EXPECT_EQ(gradientColour(gradient, -0.25f), gradientColour(gradient, 0.25f));
}

TEST(GradientColour, PicksAndMixesStops)
{
    const Gradient late = makeGradient({{100, 7, 1, 2, 3}, {200, 9, 4, 5, 6}});
    // 0.1 * 255 = 25.5 lies before position 100.
    EXPECT_EQ(gradientColour(late, 0.1f), 0x07010203u); // before the first position: stop 0, alpha included
    EXPECT_EQ(gradientColour(late, 0.9f), 0x09040506u); // past the last position: the last stop
    EXPECT_EQ(gradientColour(blackToWhite, 0.0f), 0u);
    EXPECT_EQ(gradientColour(blackToWhite, 1.0f), 0u); // the fraction of 1 is 0
    // t = 0.5 / (255 * (float)1/255), just under one half: 127.49... truncates.
    EXPECT_EQ(gradientColour(blackToWhite, 0.5f), grey(127));
    // 0.21333334 * 255 = 54.4, truncated to 54.
    EXPECT_EQ(gradientColour(blackToWhite, 0.21333334f), grey(54));
    // 0.99999 stays inside the last interval: 254, not 255.
    EXPECT_EQ(gradientColour(blackToWhite, justBelowOne), grey(254));
    const Gradient alphaRamp = makeGradient({{0, 0, 0, 0, 0}, {255, 255, 0, 0, 0}});
    // Alpha is mixed like the colours and lands in the top byte.
    EXPECT_EQ(gradientColour(alphaRamp, 0.5f), 127u << 24);
}

TEST(GradientColour, OddStopListsStayInside)
{
    // Descending positions and duplicates never divide by zero.
    const Gradient odd = makeGradient({{200, 0, 10, 10, 10}, {50, 0, 90, 90, 90}, {50, 0, 30, 30, 30}});
    // 0.5 * 255 = 127.5 lies before the first position, 200, so stop 0's colour is returned.
    EXPECT_EQ(gradientColour(odd, 0.5f), grey(10));
    Gradient none;
    none.stopCount = 0;
    // With no stops the colour is 0.
    EXPECT_EQ(gradientColour(none, 0.5f), 0u);
    Gradient tooMany = blackToWhite;
    tooMany.stopCount = 200;
    // The count runs past the stops array; only that the call returns without a fatal failure is
    // checked.
    EXPECT_NO_FATAL_FAILURE(gradientColour(tooMany, 0.99f));
}

TEST(FractalPlasma, DrawsOncePerPointAndFillsEveryCell)
{
    auto grid = std::make_unique<PlasmaGrid>();
    // NaN fails every comparison, so any cell the plasma leaves unwritten breaks the range checks
    // below.
    grid->fill(NAN);
    textureSrand(245);
    fractalPlasma(*grid, 2);
    const int next = textureRand();
    textureSrand(245);
    for (int i = 0; i < imageArea - 1; ++i)
        textureRand();
    // The draw after the plasma equals the 65536th draw from the same seed, so the plasma made
    // exactly 65535 draws.
    EXPECT_EQ(textureRand(), next) << "one draw for each of the 65535 points after the first";

    for (float v : *grid) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    // Cell 0 takes no draw and holds 0.5.
    EXPECT_EQ((*grid)[0], 0.5f);

    auto again = std::make_unique<PlasmaGrid>();
    textureSrand(245);
    fractalPlasma(*again, 2);
    // The same seed gives the same grid.
    EXPECT_EQ(*again, *grid);
}

// Reference values from the subdivision run on its own (reference_values.py,
// which a test holds to these), with the noise in double and the grid in
// single precision.
TEST(FractalPlasma, MatchesIndependentlyComputedCells)
{
    struct Case {
        std::uint32_t seed;
        int roughness;
        std::array<float, 5> cells; // at indices 1, 128*256+128, 200*256+17, 65535, 12345
    };
    const Case cases[] = {
        {245,
         2,
         {0.5023168921470642f, 0.7848989963531494f, 0.6157187223434448f, 0.4962118864059448f, 0.5291746258735657f}},
        {177,
         20,
         {0.4592139720916748f, 0.9999899864196777f, 0.62046217918396f, 0.5711483359336853f, 0.4900834262371063f}},
        {2, 10, {0.5252423286437988f, 0.0f, 0.6618866920471191f, 0.5056971907615662f, 0.14907385408878326f}},
    };
    const std::size_t indices[5] = {1, 128 * 256 + 128, 200 * 256 + 17, 65535, 12345};
    auto grid = std::make_unique<PlasmaGrid>();
    for (const Case& c : cases) {
        textureSrand(c.seed);
        fractalPlasma(*grid, c.roughness);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ((*grid)[indices[i]], c.cells[i]) << "seed " << c.seed << " cell " << indices[i];
    }
}

TEST(FractalPlasma, RoughnessZeroIsFlatAndHighRoughnessClamps)
{
    auto grid = std::make_unique<PlasmaGrid>();
    textureSrand(3);
    // Roughness 0 adds no noise, leaving every cell at 0.5.
    fractalPlasma(*grid, 0);
    for (float v : *grid)
        ASSERT_EQ(v, 0.5f);

    textureSrand(3);
    fractalPlasma(*grid, 255);
    int clampedHigh = 0;
    int clampedLow = 0;
    for (float v : *grid) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Clamped cells sit exactly at the two ends of the range, justBelowOne and 0.
        clampedHigh += v == justBelowOne;
        clampedLow += v == 0.0f;
    }
    EXPECT_GT(clampedHigh, 0);
    EXPECT_GT(clampedLow, 0);
}

TEST(LayerPatterns, CheckerCellsAndTheirTwoColours)
{
    LayerPlanes planes;
    planes.fill(LayerKind::Checker, {3, 1, 1, 1, 1, 0, 0}, blackToWhite); // period 85, cells 42 wide
    EXPECT_EQ(planes.at(0, 0), 0u);
    EXPECT_EQ(planes.at(41, 0), 0u);
    // The second checker colour is the gradient sampled just below one, grey 254 rather than 255.
    EXPECT_EQ(planes.at(42, 0), grey(254));
    EXPECT_EQ(planes.at(84, 0), grey(254));
    EXPECT_EQ(planes.at(85, 0), 0u);
    EXPECT_EQ(planes.at(0, 42), grey(254));
    EXPECT_EQ(planes.at(42, 42), 0u);
    EXPECT_EQ(planes.at(255, 255), 0u); // 255 mod 85 = 0: the pattern does not tile
}

TEST(LayerPatterns, RadialDistances)
{
    LayerPlanes planes;
    planes.fill(LayerKind::RadialLinear, {1, 64, 1, 1, 1, 0, 0}, blackToWhite);
    EXPECT_EQ(planes.at(128, 128), 0u);
    // Column 160 is 32 pixels from the centre column 128, half of p1 = 64.
    EXPECT_EQ(planes.at(160, 128), grey(127)); // r / p1 = 0.5
    EXPECT_EQ(planes.at(192, 128), grey(254)); // reaches 1: clamped to 0.99999
    EXPECT_EQ(planes.at(0, 0), grey(254));

    planes.fill(LayerKind::RadialQuadratic, {1, 150, 1, 1, 1, 0, 0}, blackToWhite);
    // The same v and grey 54 as the direct gradient case above.
    EXPECT_EQ(planes.at(192, 128), grey(54)); // v = 0.21333334
    EXPECT_EQ(planes.at(0, 0), grey(254));
}

TEST(LayerPatterns, WhiteNoiseIsSeededByItsParameter)
{
    LayerPlanes planes;
    planes.fill(LayerKind::WhiteNoise, {1, 9, 1, 1, 1, 0, 0}, blackToWhite);
    const Channel first = *planes.red;
    // The extra draw between fills leaves the noise unchanged, so white noise seeds the generator
    // from its parameter rather than using its current state.
    textureRand();
    planes.fill(LayerKind::WhiteNoise, {1, 9, 1, 1, 1, 0, 0}, blackToWhite);
    EXPECT_EQ(*planes.red, first);
    planes.fill(LayerKind::WhiteNoise, {1, 10, 1, 1, 1, 0, 0}, blackToWhite);
    EXPECT_NE(*planes.red, first);
}

// Reference values from the formula evaluated on its own (reference_values.py):
// nested sines in double, t1 rounded to single, the sum passed as a float.
TEST(LayerPatterns, SinePlasmaPixels)
{
    LayerPlanes planes;
    // Every pixel on this gradient has blue 0 and green about half of red.
    const Gradient orange = makeGradient({{0, 0, 0, 0, 0}, {127, 0, 255, 128, 0}, {255, 0, 0, 0, 0}});
    planes.fill(LayerKind::SinePlasma, {1, 58, 119, 25, 89, 32, 194}, orange);
    EXPECT_EQ(planes.at(0, 0), packRgb(37, 19, 0));
    EXPECT_EQ(planes.at(17, 200), packRgb(104, 52, 0));
    EXPECT_EQ(planes.at(128, 64), packRgb(216, 108, 0));
    EXPECT_EQ(planes.at(255, 255), packRgb(70, 35, 0));
    EXPECT_EQ(planes.at(90, 33), packRgb(251, 126, 0));
}

TEST(LayerPatterns, ZeroDivisorsGiveBlackInsteadOfDividing)
{
    LayerPlanes planes;
    // A white gradient makes any black result come from the zero divisor rather than from the
    // gradient.
    const Gradient white = makeGradient({{0, 0, 255, 255, 255}, {255, 0, 255, 255, 255}});
    planes.fill(LayerKind::RadialQuadratic, {1, 0, 1, 1, 1, 0, 0}, white);
    EXPECT_EQ(planes.at(3, 3), 0u);
    planes.fill(LayerKind::RadialLinear, {1, 0, 1, 1, 1, 0, 0}, white);
    EXPECT_EQ(planes.at(3, 3), 0u);
    // A checker count of 0 would otherwise divide the period by zero.
    planes.fill(LayerKind::Checker, {0, 1, 1, 1, 1, 0, 0}, white);
    EXPECT_EQ(planes.at(3, 3), 0u);
}
