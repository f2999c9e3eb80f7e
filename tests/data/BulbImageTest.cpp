// The bulb image's parts, found by scanning it: the glass outline, the
// highlight inside it, the four bands of the screw base, and a black border
// (the texture repeats, so edge pixels would bleed onto the opposite side).

#include "data/BulbImage.h"

#include <gtest/gtest.h>

#include <vector>

using data::bulbImage;

namespace {

constexpr int side = 256;
constexpr int solid = 128;

struct Stretch {
    int first;
    int last;
    int length() const { return last - first + 1; }
};

// Runs of pixels at or above half intensity along a row or a column.
std::vector<Stretch> solidRuns(bool alongRow, int index)
{
    std::vector<Stretch> runs;
    bool inside = false;
    for (int i = 0; i < side; ++i) {
        const int value = alongRow ? bulbImage[index * side + i] : bulbImage[i * side + index];
        if (value >= solid && !inside)
            runs.push_back(Stretch{i, i});
        if (value >= solid)
            runs.back().last = i;
        inside = value >= solid;
    }
    return runs;
}

TEST(BulbImage, BorderIsBlackAndEdgesAreAntiAliased)
{
    int partial = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int value = bulbImage[y * side + x];
            if (x < 2 || y < 2 || x >= side - 2 || y >= side - 2) {
                ASSERT_EQ(value, 0) << "x " << x << " y " << y;
            }
            partial += value > 0 && value < 255;
        }
    }
    EXPECT_GT(partial, 1000);
}

TEST(BulbImage, CentreColumnCrossesTheGlassThenFourBands)
{
    const std::vector<Stretch> runs = solidRuns(false, side / 2);
    ASSERT_EQ(runs.size(), 5u);
    // Top of the glass outline: a thick arc.
    EXPECT_GE(runs[0].length(), 14);
    // The screw base below: four bands of one height, evenly stacked.
    for (std::size_t band = 1; band < 5; ++band) {
        EXPECT_NEAR(runs[band].length(), runs[1].length(), 1) << "band " << band;
        EXPECT_GT(runs[band].first, side / 2 + 40) << "band " << band;
        if (band > 1) {
            EXPECT_GT(runs[band].first, runs[band - 1].last + 1) << "band " << band;
        }
    }
}

TEST(BulbImage, GlassIsRoundWithAHighlightOnTheUpperLeft)
{
    // Through the middle of the glass: left and right outline, mirror images.
    const std::vector<Stretch> middle = solidRuns(true, 98);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].first + middle[1].last, side - 1) << "outline not centred";
    EXPECT_EQ(middle[0].length(), middle[1].length());
    const int width = middle[1].last - middle[0].first;
    const std::vector<Stretch> centre = solidRuns(false, side / 2);
    const int height = centre[0].first; // top of the glass
    EXPECT_NEAR(98 - height, width / 2, 2) << "glass not round";

    // Higher up, a thinner arc lies between the outline's two sides, left of centre.
    const std::vector<Stretch> upper = solidRuns(true, 70);
    ASSERT_EQ(upper.size(), 3u);
    EXPECT_LT(upper[1].last, side / 2);
    EXPECT_LT(upper[1].length(), middle[0].length() * 2);
    // The right half holds only the outline.
    int leftRuns = 0;
    int rightRuns = 0;
    for (const Stretch& run : solidRuns(true, 60)) {
        leftRuns += run.last < side / 2;
        rightRuns += run.first >= side / 2;
    }
    EXPECT_EQ(leftRuns, 2);
    EXPECT_EQ(rightRuns, 1);
}

} // namespace
