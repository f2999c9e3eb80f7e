#include "scenes/Scene6WavyLens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace scenes;

namespace {

class WavyLensShape : public ::testing::Test {
protected:
    // As the scene's BodyStage lays it out.
    void SetUp() override
    {
        lens->layOut();
        lens->setTexcoords(WavyLens::sTiling, WavyLens::tStep);
    }

    const float* vertex(int v) const { return &lens->positions[v * 3]; }
    static double radial(const float* p) { return std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1]); }

    std::unique_ptr<WavyLens> lens = std::make_unique<WavyLens>();
};

TEST_F(WavyLensShape, RimRunsBetweenTwoAndSixAtTheFirstFrame)
{
    lens->build(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(vertex(0)[2], 2.0f);
    EXPECT_FLOAT_EQ(vertex(WavyLens::vertexCount - 1)[2], -2.0f);
    // The equator is ring 2: vertices 129 ... 256.
    double smallest = 1e9, largest = 0.0;
    for (int k = 0; k < 128; ++k) {
        const float* p = vertex(129 + k);
        EXPECT_NEAR(p[2], 0.0, 1e-5);
        smallest = std::min(smallest, radial(p));
        largest = std::max(largest, radial(p));
    }
    EXPECT_NEAR(smallest, 2.0 * (2.0 + std::cos(3.0)), 2e-3);
    EXPECT_NEAR(largest, 6.0, 1e-5); // k = 32 and 96, where cos phi = 0
    EXPECT_NEAR(radial(vertex(129 + 32)), 6.0, 1e-5);
    EXPECT_NEAR(radial(vertex(129)), 2.0 * (2.0 + std::cos(3.0)), 1e-5);
}

TEST_F(WavyLensShape, PolesSinkIntoDimplesWhereTheRimIsWide)
{
    lens->build(2.0f, 3.0f);
    // Rings 1 and 3 stand at +-0.7071 r: above the poles wherever r > 2.83.
    const float* wide = vertex(1 + 32);  // r = 6
    const float* narrow = vertex(1 + 0); // r = 2.02
    EXPECT_NEAR(wide[2], 0.70710677 * 6.0, 1e-4);
    EXPECT_GT(wide[2], vertex(0)[2]);
    EXPECT_LT(narrow[2], vertex(0)[2]);
    EXPECT_LT(vertex(257 + 32)[2], vertex(WavyLens::vertexCount - 1)[2]);
}

TEST_F(WavyLensShape, NormalsStayUnitAndOutwardAsTheWavesMultiply)
{
    // x grows with the scene's time (3 at its start, 0.5 more a second).
    const float waveFactors[] = {3.0f, 4.5f, 6.44f, 9.9f, 40.0f};
    for (float x : waveFactors) {
        lens->build(2.0f, x);
        int outward = 0;
        for (int i = 0; i < WavyLens::triangleCount; ++i) {
            const float* n = &lens->faceNormals[i * 3];
            const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            ASSERT_NEAR(length, 1.0, 1e-5) << "x " << x << " triangle " << i;
            const float* p = vertex(lens->triangles[i * 3]);
            outward += n[0] * p[0] + n[1] * p[1] + n[2] * p[2] > 0.0f;
        }
        // Every ray from the centre meets the surface once, so each face
        // looks away from the centre: lit from outside, never inside-out.
        EXPECT_EQ(outward, WavyLens::triangleCount) << "x " << x;
        for (int v = 1; v < WavyLens::vertexCount - 1; ++v)
            ASSERT_GE(std::hypot(radial(vertex(v)), double(vertex(v)[2])), 2.0 - 1e-5) << v;
    }
}

TEST_F(WavyLensShape, LayoutAndTexcoords)
{
    lens->build(2.0f, 3.0f);
    // Caps close on the poles; the south cap runs over the last ring, 257 ... 384.
    EXPECT_EQ(lens->triangles[0], 0);
    const int southCap = (WavyLens::triangleCount - 128) * 3;
    for (int i = southCap; i < WavyLens::triangleCount * 3; i += 3) {
        EXPECT_EQ(lens->triangles[i], 385);
        EXPECT_GE(lens->triangles[i + 1], 257);
        EXPECT_LE(lens->triangles[i + 2], 384);
    }
    for (int i = 0; i < WavyLens::triangleCount * 3; ++i) {
        ASSERT_GE(lens->triangles[i], 0);
        ASSERT_LT(lens->triangles[i], WavyLens::vertexCount);
    }
    // s climbs to 4 half way round the ring and comes back; t steps 0.8 a ring.
    struct Case {
        int vertex;
        float s;
        float t;
    };
    const Case cases[] = {{0, 0.5f, 0.0f},          {1, 0.0f, 0.8f},   {1 + 63, 3.9375f, 0.8f},  {1 + 64, 4.0f, 0.8f},
                          {1 + 127, 0.0625f, 0.8f}, {129, 0.0f, 1.6f}, {257 + 100, 1.75f, 2.4f}, {385, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(lens->texcoords[c.vertex * 2], c.s) << c.vertex;
        EXPECT_FLOAT_EQ(lens->texcoords[c.vertex * 2 + 1], c.t) << c.vertex;
    }
}

} // namespace
