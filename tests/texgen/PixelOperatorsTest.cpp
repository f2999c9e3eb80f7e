/*
 * Pins the behaviour of the pixel-operator table and of softSample. A fixture looks operators up
 * by name and fills its channel from busyPattern or a simple ramp. It then applies one operator
 * with a parameter and the shared scratch, and compares the pixels. Remapping operators are
 * checked by the source coordinate each output pixel must come from. Tone and neighbourhood
 * operators are checked by exact worked values, rounding included. Warps are checked at fixed
 * points against reference pixels. The first test treats the table as a whole: distinct names,
 * distinct results, both ends of each parameter range, and pass-counting entries that compose.
 */
#include "ChannelFixtures.h"

#include "texgen/PixelOperators.h"
#include "texgen/SoftSample.h"
#include "texgen/TextureRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

using namespace texgen;

namespace {

// planes owns the channel and the scratch handed to every operator. Tests reuse them from call to
// call, so each check refills the channel first.
class PixelOperatorTest : public ::testing::Test {
protected:
    // The table's entry of that name, as a program reaches it by its index.
    static PixelOperator op(std::string_view name)
    {
        for (const PixelOperatorEntry& entry : pixelOperators)
            if (name == entry.name)
                return entry.apply;
        // An unknown name fails the test but returns an operator that does nothing. The caller
        // still runs and reports its own mismatches instead of calling an empty function.
        ADD_FAILURE() << "no operator " << name;
        return [](Channel&, int, OperatorScratch&) {};
    }

    Channel& channel() { return *planes.channel; }
    OperatorScratch& scratch() { return *planes.scratch; }

    // Runs op on a copy of the busy pattern and checks N(x, y) = O(source(x, y)) everywhere.
    template <typename Source>
    void expectRemap(PixelOperator op, int p, Source source)
    {
        fillChannel(channel(), busyPattern);
        op(channel(), p, scratch());
        for (int y = 0; y < imageSide; ++y)
            for (int x = 0; x < imageSide; ++x) {
                const auto [sx, sy] = source(x, y);
                // The source lambdas may return coordinates outside the channel, and masking with
                // & 255 wraps them. scrollX's x + 1 at x = 255 therefore reads busyPattern(0, y).
                ASSERT_EQ(valueAt(channel(), x, y), busyPattern(sx & 255, sy & 255)) << "at " << x << "," << y;
            }
    }

    Planes planes;
};

struct Position {
    int x;
    int y;
};

} // namespace

// A program names operators by index and checks its parameter against the
// entry. Every name is an entry's own and every entry does something of its
// own (the tests below reach each one by its name); each runs at both ends
// of its parameter's range; one that counts its parameter as whole passes
// does p passes of 1.
TEST_F(PixelOperatorTest, EveryEntryIsItsOwnAndTakesItsParameterRange)
{
    // Each entry's result at a common parameter is kept here, so every later entry is compared
    // with all earlier ones.
    std::vector<std::pair<std::string_view, Channel>> outcomes;
    for (const PixelOperatorEntry& entry : pixelOperators) {
        SCOPED_TRACE(entry.name);
        ASSERT_LE(entry.lowestParameter, entry.highestParameter);
        // Running both ends of the range only shows the operator copes with them; those results
        // are not checked.
        for (const int p : {int(entry.lowestParameter), int(entry.highestParameter)}) {
            // Reseeding before each run makes entries that draw random numbers repeat exactly.
            textureSrand(1);
            fillChannel(channel(), busyPattern);
            entry.apply(channel(), p, scratch());
        }
        // Parameter 3 is clamped into the entry's range: an entry allowing 0 to 1 runs at 1, one
        // allowing 4 to 10 runs at 4.
        const int p = std::clamp(3, int(entry.lowestParameter), int(entry.highestParameter));
        textureSrand(1);
        fillChannel(channel(), busyPattern);
        entry.apply(channel(), p, scratch());
        // A repeated name, or a channel identical to an earlier entry's result, fails here.
        for (const auto& [name, seen] : outcomes) {
            EXPECT_NE(name, std::string_view(entry.name)) << "two entries of one name";
            EXPECT_NE(seen, channel()) << "does what " << name << " does";
        }
        outcomes.emplace_back(entry.name, channel());
        if (entry.parameterCountsRounds) {
            fillChannel(channel(), busyPattern);
            entry.apply(channel(), 2, scratch());
            // twice is a separate channel, but both runs share the same scratch.
            Channel twice;
            fillChannel(twice, busyPattern);
            entry.apply(twice, 1, scratch());
            entry.apply(twice, 1, scratch());
            EXPECT_EQ(channel(), twice) << "2 is not two passes";
        }
    }
}

TEST_F(PixelOperatorTest, QuarterTurnsAndMirrorsMoveEveryPixel)
{
    // One quarter turn takes N(x, y) from O(255 - y, x). Four turns give the identity and two give
    // a half turn.
    expectRemap(op("rotate90"), 1, [](int x, int y) { return Position{255 - y, x}; });
    expectRemap(op("rotate90"), 4, [](int x, int y) { return Position{x, y}; });
    expectRemap(op("rotate90"), 2, [](int x, int y) { return Position{255 - x, 255 - y}; });
    // rotate90Back 1 is rotate90 3: N(x, y) = O(y, 255 - x).
    expectRemap(op("rotate90Back"), 1, [](int x, int y) { return Position{y, 255 - x}; });
    expectRemap(op("rotate90Back"), 4, [](int x, int y) { return Position{x, y}; });
    // For the mirrors only the parameter's parity counts: 2 and 0 leave the image unchanged, and 3
    // flips like 1.
    expectRemap(op("mirrorX"), 1, [](int x, int y) { return Position{255 - x, y}; });
    expectRemap(op("mirrorX"), 2, [](int x, int y) { return Position{x, y}; });
    expectRemap(op("mirrorY"), 3, [](int x, int y) { return Position{x, 255 - y}; });
    expectRemap(op("mirrorY"), 0, [](int x, int y) { return Position{x, y}; });
}

TEST_F(PixelOperatorTest, ScrollsWrapAtTheEdges)
{
    expectRemap(op("scrollX"), 1, [](int x, int y) { return Position{x + 1, y}; }); // N(255, y) = O(0, y)
    expectRemap(op("scrollXBack"), 1, [](int x, int y) { return Position{x - 1, y}; });
    expectRemap(op("scrollY"), 3, [](int x, int y) { return Position{x, y + 3}; });
    // With the & 255 wrap, y + 128 equals y - 128, so scrolling back by half the side matches
    // scrolling forward by it.
    expectRemap(op("scrollYBack"), 128, [](int x, int y) { return Position{x, y + 128}; });
    expectRemap(op("scrollYBack"), 0, [](int x, int y) { return Position{x, y}; });
}

TEST_F(PixelOperatorTest, PixelateTakesEachBlocksTopLeftValue)
{
    // Blocks are 2^p pixels wide. At p = 4 pixel (37, 200) takes the value of (32, 192); at p = 7
    // there are four 128-pixel blocks; at p = 0 nothing changes.
    expectRemap(op("pixelate"), 4, [](int x, int y) { return Position{x & 0xF0, y & 0xF0}; });
    expectRemap(op("pixelate"), 0, [](int x, int y) { return Position{x, y}; });
    expectRemap(op("pixelate"), 7, [](int x, int y) { return Position{x & 0x80, y & 0x80}; });
}

TEST_F(PixelOperatorTest, ScatterOffsetsAreSeededAndBounded)
{
    expectRemap(op("scatter"), 0, [](int x, int y) { return Position{x, y}; });

    // First pixel: draws 38 then 7719 from seed 0 give dy = 16345*5/16383 = 4
    // and dx = 8664*5/16383 = 2.
    Channel& columns = channel();
    // Each pixel holds its column, so value minus x gives the horizontal offset. Reading that
    // difference as int8 turns a wrapped 255 at x = 0 into -1.
    fillChannel(columns, [](int x, int) { return x; });
    textureSrand(999); // whatever came before must not matter
    op("scatter")(columns, 5, scratch());
    EXPECT_EQ(valueAt(columns, 0, 0), 2);
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x) {
            const int dx = static_cast<std::int8_t>(std::uint8_t(valueAt(columns, x, y) - x));
            ASSERT_LE(std::abs(dx), 5);
        }

    // rows is not reseeded, yet its origin still moves by the dy of the first draws.
    Channel rows;
    fillChannel(rows, [](int, int y) { return y; });
    op("scatter")(rows, 5, scratch());
    EXPECT_EQ(valueAt(rows, 0, 0), 4);

    // An extra draw from the shared generator must not change scatter's output either.
    Channel again;
    fillChannel(again, [](int x, int) { return x; });
    textureRand();
    op("scatter")(again, 5, scratch());
    EXPECT_EQ(again, columns);
}

TEST_F(PixelOperatorTest, ToneOperatorsPinTheirArithmetic)
{
    struct Case {
        const char* name;
        PixelOperator op;
        int p;
        int before;
        int after;
    };
    // The contrastUp cases double the distance from 128: 129 becomes 130, and 192 becomes 256,
    // clamped to 255. invert cancels on even parameters. posterize p clears the low p bits, so
    // 0x7F becomes 0x70 at 4. clearChannel ignores its parameter.
    const Case cases[] = {
        {"brighten 255 lifts 0", op("brighten"), 255, 0, 255},
        {"brighten saturates", op("brighten"), 10, 250, 255},
        {"darken 255 drops 255", op("darken"), 255, 255, 0},
        {"darken saturates", op("darken"), 10, 5, 0},
        {"contrastUp 64: 0 stays", op("contrastUp"), 64, 0, 0},
        {"contrastUp 64: 64 -> 0", op("contrastUp"), 64, 64, 0},
        {"contrastUp 64: 192 -> 255", op("contrastUp"), 64, 192, 255},
        {"contrastUp 64: 129 -> 130", op("contrastUp"), 64, 129, 130},
        {"contrastUp shift rounds down: 127 -> 126", op("contrastUp"), 64, 127, 126},
        {"contrastDown 64: 0 -> 64", op("contrastDown"), 64, 0, 64},
        {"contrastDown truncates toward zero: 127 -> 128", op("contrastDown"), 64, 127, 128},
        {"contrastDown 64: 255 -> 191", op("contrastDown"), 64, 255, 191},
        {"invert odd", op("invert"), 1, 30, 225},
        {"invert even", op("invert"), 2, 30, 30},
        {"posterize 4", op("posterize"), 4, 0x7F, 0x70},
        {"posterize 7", op("posterize"), 7, 0xFF, 0x80},
        {"clearChannel", op("clearChannel"), 9, 200, 0},
    };
    for (const Case& c : cases) {
        // The whole channel is one value, so the chosen pixel (17, 99) sees no neighbour effects.
        channel().fill(std::uint8_t(c.before));
        c.op(channel(), c.p, scratch());
        EXPECT_EQ(valueAt(channel(), 17, 99), c.after) << c.name;
    }
}

// Every value through each tone operator at parameter 0 comes out as it went in.
TEST_F(PixelOperatorTest, ZeroParametersLeaveToneUnchanged)
{
    const std::pair<const char*, PixelOperator> tones[] = {{"contrastUp", op("contrastUp")},
                                                           {"contrastDown", op("contrastDown")},
                                                           {"brighten", op("brighten")},
                                                           {"darken", op("darken")},
                                                           {"invert", op("invert")},
                                                           {"posterize", op("posterize")}};
    for (const auto& [name, op] : tones) {
        // The ramp puts each column's index in its pixels, so one row carries every value from 0
        // up.
        fillChannel(channel(), [](int x, int) { return x; });
        op(channel(), 0, scratch());
        for (int x = 0; x < imageSide; ++x)
            ASSERT_EQ(valueAt(channel(), x, 3), x) << name;
    }
}

// On a flat channel the neighbourhood operators show their rounding: the
// sharpen quarters truncate, edgeShade scales by 255/192, and edgeDarken keeps
// the value because its float 1/255 lies a hair above 1/255.
TEST_F(PixelOperatorTest, FiltersOnAConstantChannel)
{
    struct Case {
        const char* name;
        PixelOperator op;
        int p;
        int flat;
        int after;
    };
    // The sharpen results fit 2v minus four truncated quarters v/4: 100 gives 200 - 100, 255 gives
    // 510 - 252 = 258, clamped to 255, and 3 gives 6 - 0. edgeShade 100 gives 100 * 255/192 =
    // 132.8, truncated to 132, and a second pass takes 132 to 175.
    const Case cases[] = {
        {"softBlur", op("softBlur"), 3, 77, 77},
        {"blurX even", op("blurX"), 10, 77, 77},
        {"blurX odd", op("blurX"), 5, 77, 77},
        {"blurX 255", op("blurX"), 255, 77, 77},
        {"blurY", op("blurY"), 7, 77, 77},
        {"edgeDetect", op("edgeDetect"), 1, 77, 0},
        {"edgeDarken 255", op("edgeDarken"), 3, 255, 255},
        {"edgeDarken 1", op("edgeDarken"), 3, 1, 1},
        {"edgeShade 192 reaches 255", op("edgeShade"), 1, 192, 255},
        {"edgeShade 100 -> 132", op("edgeShade"), 1, 100, 132},
        {"edgeShade twice", op("edgeShade"), 2, 100, 175},
        {"sharpen 255 (258 clamped)", op("sharpen"), 1, 255, 255},
        {"sharpen 100", op("sharpen"), 1, 100, 100},
        {"sharpen 3 (quarters truncate to 0)", op("sharpen"), 1, 3, 6},
        {"emboss leaves a flat channel", op("emboss"), 2, 77, 77},
    };
    for (const Case& c : cases) {
        channel().fill(std::uint8_t(c.flat));
        c.op(channel(), c.p, scratch());
        // The first, a middle and the last pixel cover both wrapped ends of the channel.
        for (int i : {0, 1000, 65535})
            EXPECT_EQ(channel()[std::size_t(i)], c.after) << c.name;
    }
}

TEST_F(PixelOperatorTest, EdgeOperatorsAcrossAVerticalEdge)
{
    // Columns 0-127 are 0, 128-255 are 200: edges at 127|128 and, wrapping, 255|0.
    const auto edge = [](int x, int) { return x < 128 ? 0 : 200; };

    fillChannel(channel(), edge);
    op("edgeDarken")(channel(), 1, scratch());
    EXPECT_EQ(valueAt(channel(), 128, 5), 121); // g = 100, trunc(155 * (float)1/255 * 200)
    EXPECT_EQ(valueAt(channel(), 255, 5), 121);
    EXPECT_EQ(valueAt(channel(), 129, 5), 200);
    EXPECT_EQ(valueAt(channel(), 127, 5), 0);

    fillChannel(channel(), edge);
    // edgeDetect marks pixels on both sides of each edge with the 200 step, including the wrapped
    // edge at column 0. The flat interior becomes 0.
    op("edgeDetect")(channel(), 1, scratch());
    EXPECT_EQ(valueAt(channel(), 127, 9), 200);
    EXPECT_EQ(valueAt(channel(), 128, 9), 200);
    EXPECT_EQ(valueAt(channel(), 0, 9), 200);
    EXPECT_EQ(valueAt(channel(), 64, 9), 0);

    fillChannel(channel(), edge);
    op("edgeShade")(channel(), 1, scratch());
    EXPECT_EQ(valueAt(channel(), 128, 9), 0);   // e = 255: factor 0
    EXPECT_EQ(valueAt(channel(), 200, 9), 255); // 200 * 255/192 saturates
}

TEST_F(PixelOperatorTest, BoxBlurWindowsReachFurtherBackForEvenLengths)
{
    struct Case {
        PixelOperator op;
        int p;
        int first;
        int last;
        int value;
    };
    // One pixel of 250 at position 100 along the blurred axis.
    const Case cases[] = {
        {op("blurX"), 10, 96, 105, 25}, // window x-5 ... x+4
        {op("blurX"), 5, 98, 102, 50},  // window x-2 ... x+2
        {op("blurX"), 1, 100, 100, 250}, {op("blurY"), 10, 96, 105, 25}, {op("blurY"), 4, 99, 102, 62},
    };
    // Output t sees the lit pixel when 100 lies inside its window. Window x-5 to x+4 lights 96 to
    // 105 with 250/10 = 25. For p = 4, window x-2 to x+1 lights 99 to 102 with 250/4 truncated to
    // 62.
    for (const Case& c : cases) {
        // Comparing with the blurX entry tells which axis this case blurs.
        const bool alongX = c.op == op("blurX");
        channel().fill(0);
        channel()[std::size_t(alongX ? pixelIndex(100, 7) : pixelIndex(7, 100))] = 250;
        c.op(channel(), c.p, scratch());
        for (int t = 0; t < imageSide; ++t) {
            const int expected = t >= c.first && t <= c.last ? c.value : 0;
            ASSERT_EQ(alongX ? valueAt(channel(), t, 7) : valueAt(channel(), 7, t), expected)
                << "p " << c.p << " at " << t;
        }
    }
}

TEST_F(PixelOperatorTest, SoftBlurAndSharpenAroundOnePixel)
{
    channel().fill(0);
    channel()[std::size_t(pixelIndex(0, 0))] = 80;
    // One 80 pixel spreads half to itself (40) and an eighth to each direct neighbour (10),
    // wrapping at the edges; diagonal pixels stay 0.
    op("softBlur")(channel(), 1, scratch());
    EXPECT_EQ(valueAt(channel(), 0, 0), 40);
    EXPECT_EQ(valueAt(channel(), 255, 0), 10); // wraps
    EXPECT_EQ(valueAt(channel(), 0, 255), 10);
    EXPECT_EQ(valueAt(channel(), 1, 1), 0);

    channel().fill(40);
    channel()[std::size_t(pixelIndex(10, 10))] = 100;
    op("sharpen")(channel(), 1, scratch());
    EXPECT_EQ(valueAt(channel(), 10, 10), 160); // 200 - 4 * 10
    EXPECT_EQ(valueAt(channel(), 11, 10), 25);  // 80 - 25 - 3 * 10
}

TEST_F(PixelOperatorTest, SoftSampleMixesTheDiagonalNeighbours)
{
    channel().fill(0);
    channel()[std::size_t(pixelIndex(9, 19))] = 40;
    channel()[std::size_t(pixelIndex(11, 19))] = 80;
    channel()[std::size_t(pixelIndex(9, 21))] = 120;
    channel()[std::size_t(pixelIndex(11, 21))] = 200;
    channel()[std::size_t(pixelIndex(10, 20))] = 100;
    // top 50, bottom 140: trunc(0.5 * (25 + 70 + 100)) = 97
    EXPECT_EQ(softSample(channel(), 10, 20, 0.25, 0.5), 97);
    // At zero fractions the result is the mean of the pixel and its upper-left neighbour: (100 +
    // 40) / 2 = 70.
    EXPECT_EQ(softSample(channel(), 10, 20, 0.0, 0.0), 70);

    channel().fill(0);
    channel()[std::size_t(pixelIndex(255, 255))] = 200;
    EXPECT_EQ(softSample(channel(), 0, 0, 0.0, 0.0), 100); // the upper-left neighbour wraps
    channel().fill(255);
    // Fractions close to 1 on a flat channel must not push the result past 255.
    EXPECT_EQ(softSample(channel(), 3, 3, 0.999, 0.999), 255);
}

TEST_F(PixelOperatorTest, WarpsWithoutDisplacementAverageTheUpperLeftNeighbour)
{
    // At zero displacement both warps equal softSample at zero fractions, the mean of each pixel
    // and its wrapped upper-left neighbour.
    const auto meanWithUpperLeft = [](int x, int y) {
        return (busyPattern(x, y) + busyPattern((x - 1) & 255, (y - 1) & 255)) / 2;
    };

    fillChannel(channel(), busyPattern);
    op("sineWarp")(channel(), 0, scratch());
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x)
            ASSERT_EQ(valueAt(channel(), x, y), meanWithUpperLeft(x, y)) << x << "," << y;

    fillChannel(channel(), busyPattern);
    op("twirl")(channel(), 0, scratch());
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x) {
            const int dx = x - 128;
            const int dy = y - 128;
            // twirl leaves every pixel at distance 128 or more from (128, 128) untouched.
            const int expected = dx * dx + dy * dy >= 128 * 128 ? busyPattern(x, y) : meanWithUpperLeft(x, y);
            ASSERT_EQ(valueAt(channel(), x, y), expected) << x << "," << y;
        }
}

TEST_F(PixelOperatorTest, TwirlLeavesTheCornersAndSamplesTheCentreInPlace)
{
    fillChannel(channel(), busyPattern);
    op("twirl")(channel(), 50, scratch());
    int changedInside = 0;
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x) {
            const int dx = x - 128;
            const int dy = y - 128;
            if (dx * dx + dy * dy >= 128 * 128)
                ASSERT_EQ(valueAt(channel(), x, y), busyPattern(x, y)) << x << "," << y;
            else
                changedInside += valueAt(channel(), x, y) != busyPattern(x, y);
        }
    EXPECT_GT(changedInside, 10000);
    // The centre is not displaced but still goes through the averaging sample.
    EXPECT_EQ(valueAt(channel(), 128, 128), (busyPattern(127, 127) + busyPattern(128, 128)) / 2);
}

TEST_F(PixelOperatorTest, SineWarpIsRepeatable)
{
    fillChannel(channel(), busyPattern);
    // Two runs on the same input must match: sineWarp depends on no random state. The count below
    // shows it moves most pixels.
    op("sineWarp")(channel(), 10, scratch());
    Channel first = channel();
    fillChannel(channel(), busyPattern);
    op("sineWarp")(channel(), 10, scratch());
    EXPECT_EQ(channel(), first);
    int moved = 0;
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x)
            moved += valueAt(first, x, y) != busyPattern(x, y);
    EXPECT_GT(moved, 30000);
}

TEST_F(PixelOperatorTest, OutOfRangeParametersStayInsideTheChannel)
{
    // Programs are refused before such parameters reach an operator; called
    // directly, the operators still do no harm.
    fillChannel(channel(), busyPattern);
    // At parameter 0 the blurs leave the sampled pixel unchanged.
    op("blurX")(channel(), 0, scratch());
    op("blurY")(channel(), 0, scratch());
    EXPECT_EQ(valueAt(channel(), 5, 6), busyPattern(5, 6));
    // Pixelate 200 makes the whole channel one block, so every pixel takes the origin's value.
    op("pixelate")(channel(), 200, scratch());
    EXPECT_EQ(valueAt(channel(), 200, 100), busyPattern(0, 0));
    // posterize 255 clears every bit, so every pixel becomes 0.
    op("posterize")(channel(), 255, scratch());
    EXPECT_EQ(valueAt(channel(), 200, 100), 0);
}

// Reference values from the formulas evaluated on their own
// (reference_values.py, which a test holds to these), with every rounding to
// single precision where the formulas ask for it.
TEST_F(PixelOperatorTest, WarpsMatchIndependentlyComputedPixels)
{
    struct Case {
        PixelOperator op;
        int p;
        std::array<int, 8> expected;
    };
    // The points include both corners, the exact centre and pixels on either side of it, so a
    // warp's centre and edge handling are both sampled.
    const Position points[8] = {{0, 0}, {17, 200}, {128, 64}, {255, 255}, {90, 33}, {200, 140}, {128, 128}, {60, 190}};
    // Named as the reference script prints them.
    const PixelOperator sineWarp = op("sineWarp");
    const PixelOperator twirl = op("twirl");
    const Case cases[] = {
        {sineWarp, 10, {75, 111, 79, 77, 222, 63, 203, 197}},
        {sineWarp, 37, {54, 119, 105, 65, 47, 171, 54, 158}},
        {twirl, 50, {0, 72, 195, 172, 49, 61, 102, 106}},
        {twirl, 255, {0, 72, 138, 172, 101, 31, 102, 170}},
    };
    for (const Case& c : cases) {
        fillChannel(channel(), busyPattern);
        c.op(channel(), c.p, scratch());
        for (std::size_t i = 0; i < std::size(points); ++i)
            EXPECT_EQ(valueAt(channel(), points[i].x, points[i].y), c.expected[i])
                << (c.op == op("twirl") ? "twirl " : "sineWarp ") << c.p << " at " << points[i].x << "," << points[i].y;
    }
}
