#include "scenes/Scene5Title.h"
#include "HeadlessContext.h"
#include "OutwardFaces.h"
#include "data/FontBitmap.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace app;
using namespace scenes;

namespace {

// ---- Spin offset ------------------------------------------------------------------

TEST(Scene5Spin, JumpsOnRowsZeroAndThirtyTwoOnly)
{
    struct Case {
        int row;
        float before;
        float after;
    };
    const Case cases[] = {
        {0, 240.0f, 0.0f},    {1, 0.0f, 0.0f},      {31, 0.0f, 0.0f},     {32, 0.0f, 240.0f},
        {33, 240.0f, 240.0f}, {63, 240.0f, 240.0f}, {32, 240.0f, 240.0f}, {0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene5::spinAfterRow(c.row, c.before), c.after) << "row " << c.row << " from " << c.before;
}

// ---- Body mesh ----------------------------------------------------------------------

class Scene5Body : public SceneFixture<Scene5Title> {};

TEST_F(Scene5Body, ColumnsWithOneNegativeFactorAreFlippedSoTheirFacesLookOutwards)
{
    // Late in the scene both frequencies are past pi, so each factor turns
    // negative somewhere around the ring.
    for (double since : {12.0, 16.0, 18.4}) {
        const float q = float(since * 0.25), p = float(since * 0.3030303);
        scene->buildTwinRippleBody(3.0f, q, p);
        const RevolutionBody& body = scene->body();
        int oneNegative = 0;
        for (int k = 0; k < 64; ++k) {
            const double first = std::cos(p * body.cosPhi(k)) - std::cos(double(p));
            const double second = std::cos(q * body.cosPhi(k)) - std::cos(double(q));
            // Two negative factors make a positive radius: not flipped.
            const bool negative = first * second * 3.0 < 0.0;
            ASSERT_EQ(body.flipFlags[std::size_t(k)], negative ? 1 : 0) << "column " << k;
            oneNegative += negative;
        }
        EXPECT_GT(oneNegative, 0) << since;

        auto column = [](int v) { return (v - 1) % 64; };
        SCOPED_TRACE(since);
        EXPECT_GT(checkOutwardFaces(body, 64, RevolutionBody::triangleCount - 64, column), 5000) << since;
    }
}

// ---- Frames ----------------------------------------------------------------------------

class Scene5Frames : public SceneFixture<Scene5Title> {};

TEST_F(Scene5Frames, StripesAndTitleDarkenWhatLiesBelow)
{
    EXPECT_TRUE(scene->render(songPosition(10, 0), 69.57f));
    EXPECT_TRUE(scene->render(songPosition(10, 14), 71.0f));
    const auto rgb = readFrame();
    for (int channel = 0; channel < 3; ++channel) {
        // Where the 0.8 stripes cross, 0.2 x 0.2 of the picture is left.
        EXPECT_LT(mean(rgb, 610, 10, 630, 30, channel), 12.0) << channel;
        // The widest right stripe against the gap beside it (x 600-605).
        EXPECT_LT(mean(rgb, 610, 150, 630, 450, channel), 0.45 * mean(rgb, 601, 150, 604, 450, channel) + 2.0)
            << channel;
    }

    // Full glyph pixels of the three words against the empty pixels inside
    // their cells: the glyphs leave 1 - 200/280 of what lies below.
    struct Word {
        const char* text;
        int x, y;
    };
    const Word words[] = {{"over", 34, 320}, {"the", 174, 370}, {"dunes", 262, 420}};
    double inked = 0.0, clear = 0.0;
    int inkedCount = 0, clearCount = 0;
    for (const Word& word : words) {
        for (int i = 0; word.text[i]; ++i) {
            const unsigned char* glyph = &data::fontBitmap[std::size_t(word.text[i] - 'a') * 32 * 32];
            for (int gy = 4; gy < 28; ++gy) {
                for (int gx = 4; gx < 28; ++gx) {
                    // Strokes are three glyph pixels wide; holes and margins wider.
                    bool full = true, empty = true;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const unsigned char v = glyph[(gy + dy) * 32 + gx + dx];
                            if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
                                full &= v == 255;
                            empty &= v == 0;
                        }
                    if (!full && !empty)
                        continue;
                    const int x = word.x + i * 48 + int((gx + 0.5) * 1.5);
                    const int y = word.y + int((gy + 0.5) * 48.0 / 31.0);
                    const double green = mean(rgb, x, y, x + 1, y + 1, 1);
                    (full ? inked : clear) += green;
                    ++(full ? inkedCount : clearCount);
                }
            }
        }
    }
    ASSERT_GT(inkedCount, 50);
    ASSERT_GT(clearCount, 50);
    EXPECT_LT(inked / inkedCount, 0.5 * (clear / clearCount));
}

} // namespace
