#include "texgen/PixelOperators.h"

#include "texgen/FilterOperators.h"
#include "texgen/GeometryOperators.h"
#include "texgen/ToneOperators.h"
#include "texgen/WarpOperators.h"

namespace texgen {

// Sized by its entries, so that the count below checks it.
constexpr auto pixelOperatorsListed = std::to_array<PixelOperatorEntry>({
    {"edgeDarken", edgeDarken, 0, 255, true},      // 0: p rounds, v *= (255 - gradient/2) * (float)1/255, truncated
    {"softBlur", softBlur, 0, 255, true},          // 1: p rounds, (4 v + 4 neighbours) >> 3
    {"rotate90", rotate90, 0, 255, false},         // 2: p mod 4 quarter turns, N(x,y) = O(255-y, x)
    {"rotate90Back", rotate90Back, 0, 255, false}, // 3: (4 - p mod 4) mod 4 quarter turns
    {"mirrorX", mirrorX, 0, 255, false},           // 4: odd p: N(x,y) = O(255-x, y)
    {"mirrorY", mirrorY, 0, 255, false},           // 5: odd p: N(x,y) = O(x, 255-y)
    {"scrollY", scrollY, 0, 255, false},           // 6: N(x,y) = O(x, y+p)
    {"scrollYBack", scrollYBack, 0, 255, false},   // 7: N(x,y) = O(x, y+256-p)
    {"scrollX", scrollX, 0, 255, false},           // 8: N(x,y) = O(x+p, y)
    {"scrollXBack", scrollXBack, 0, 255, false},   // 9: N(x,y) = O(x+256-p, y)
    {"pixelate", pixelate, 0, 7, false},           // 10: N(x,y) = O(x & m, y & m), m = (255 << p) & 255; p <= 7
    {"scatter", scatter, 0, 255, false},           // 11: N(x,y) = O(x+dx, y+dy), offsets from seed 0, |d| <= p
    {"brighten", brighten, 0, 255, false},         // 12: min(v + p, 255)
    {"darken", darken, 0, 255, false},             // 13: max(v - p, 0)
    {"contrastUp", contrastUp, 0, 255, false},     // 14: 128 + clamp(((p + 64)(v - 128) 2) >> 7)
    {"contrastDown", contrastDown, 0, 255, false}, // 15: 128 + clamp((v - 128) 128 / (2p + 128))
    {"sharpen", sharpen, 0, 255, true},            // 16: p rounds, 2 v - 4 quartered neighbours, clamped
    {"invert", invert, 0, 255, false},             // 17: odd p: 255 - v
    {"posterize", posterize, 0, 7, false},         // 18: v & ((255 << p) & 255); p <= 7
    {"blurX", blurX, 1, 255, false},               // 19: mean of p along the row; p >= 1
    {"blurY", blurY, 1, 255, false},               // 20: mean of p along the column; p >= 1
    {"sineWarp", sineWarp, 0, 255, false},         // 21: softSample p pixels away along a nested-sine angle
    {"emboss", emboss, 0, 255, true},              // 22: p rounds, overlay of the left-right relief + 128
    {"edgeShade", edgeShade, 0, 255, true},        // 23: p rounds, v * (float)((255 - 2 gradient) / 192), saturated
    {"edgeDetect", edgeDetect, 0, 255, true},      // 24: p rounds, min(|dx| + |dy|, 255)
    {"twirl", twirl, 0, 255, false},               // 25: turns the disc of radius 128 by up to p / (2 pi) radians
    {"clearChannel", clearChannel, 0, 255, false}, // 26: all 0
});
static_assert(pixelOperatorCount == 27, "the program format has 27 operator indices");
static_assert(pixelOperatorsListed.size() == pixelOperatorCount, "one pixel operator per index");
constexpr std::array<PixelOperatorEntry, pixelOperatorCount> pixelOperators = pixelOperatorsListed;

// Each entry has its handler by construction (PixelOperatorEntry); it must
// also have a name for the texture tool's listing and the refusal messages,
// and a parameter range a program can meet.
constexpr bool everyOperatorNamedWithARange()
{
    for (const PixelOperatorEntry& entry : pixelOperators)
        if (entry.name == nullptr || entry.name[0] == '\0' || entry.lowestParameter > entry.highestParameter)
            return false;
    return true;
}
static_assert(everyOperatorNamedWithARange(), "a pixel operator lacks its name or a parameter range");

// Measured by bench_texgen_costs (operatorPass), rounded up; one entry per
// operator, or the build stops.
constexpr auto pixelOperatorCostsListed = std::to_array<StepCost>({
    {0, 208},  // 0 edgeDarken, per round
    {0, 15},   // 1 softBlur, per round
    {0, 184},  // 2 rotate90, three quarter turns
    {0, 199},  // 3 rotate90Back, three quarter turns
    {0, 53},   // 4 mirrorX
    {0, 56},   // 5 mirrorY
    {0, 42},   // 6 scrollY
    {0, 48},   // 7 scrollYBack
    {0, 52},   // 8 scrollX
    {0, 50},   // 9 scrollXBack
    {0, 45},   // 10 pixelate
    {0, 357},  // 11 scatter
    {0, 19},   // 12 brighten
    {0, 14},   // 13 darken
    {0, 45},   // 14 contrastUp
    {0, 113},  // 15 contrastDown
    {0, 163},  // 16 sharpen, per round
    {0, 2},    // 17 invert
    {0, 2},    // 18 posterize
    {0, 149},  // 19 blurX, a running sum whatever p
    {0, 191},  // 20 blurY
    {0, 571},  // 21 sineWarp, a soft sample per pixel
    {0, 209},  // 22 emboss, per round
    {0, 211},  // 23 edgeShade, per round
    {0, 109},  // 24 edgeDetect, per round
    {0, 1968}, // 25 twirl, a cosine, a sine and a soft sample per pixel
    {0, 2},    // 26 clearChannel
});
static_assert(pixelOperatorCostsListed.size() == pixelOperatorCount, "one cost per pixel operator");
static_assert(everyStepCosts(pixelOperatorCostsListed), "a pixel operator's cost is missing");
constexpr std::array<StepCost, pixelOperatorCount> pixelOperatorCosts = pixelOperatorCostsListed;

} // namespace texgen
