#include "scenes/programs/ScenePrograms.h"
#include "texgen/TextureBatch.h"
#include "texgen/TextureGenerator.h"
#include "texgen/TextureRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace scenes;
using namespace texgen;

namespace {

// FNV-1a over the pixels, low byte first: a compact fingerprint of an image.
std::uint64_t fingerprint(const RgbaBuffer& pixels)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::uint32_t pixel : pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (pixel >> shift) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

struct Expected {
    std::size_t zeroTail; // zero bytes after the final list, carried but not read
    std::uint64_t fingerprint;
};

// Fingerprints taken once every image had been looked at and matched its
// scene's description; a change here changes what the show looks like.
const std::map<std::string, Expected, std::less<>> expected = {
    {"scene1.SurfaceTexture0", {0, 0x89DDEEAC1568734Bull}}, {"scene1.SurfaceTexture1", {0, 0x61C4869776CADBDFull}},
    {"scene2.SkyTexture", {1, 0x63A52F3378EC7C17ull}},      {"scene2.CrystalTexture", {1, 0x7442495FB754FAD1ull}},
    {"scene2.RayTexture", {3, 0x1229D82B04F9F1DFull}},      {"scene3.SkyTexture", {1, 0xC51BEC384891A7F9ull}},
    {"scene3.BlobTexture", {0, 0xA9E7CED4281CD7AEull}},     {"scene4.SkyTexture", {1, 0x6B41980D9BA6B8CFull}},
    {"scene4.BodyTexture", {0, 0xC5525F8FE2133EAAull}},     {"scene5.SkyTexture", {2, 0x447B3A16A3E8180Eull}},
    {"scene5.BodyTexture", {0, 0x6729E27D2770EB96ull}},     {"scene6.SkyTexture", {0, 0x29B488CA57AD1C2Dull}},
    {"scene6.LensTexture", {0, 0x924E6AA5F14F74E1ull}},     {"scene7.SkyTexture", {0, 0x3D47B1459344642Full}},
    {"scene8.PanelTexture", {0, 0x97AE5265754AC91Bull}},
};

} // namespace

TEST(ScenePrograms, AllFifteenAreListedByName)
{
    ASSERT_EQ(scenePrograms.size(), expected.size());
    for (const SceneProgram& program : scenePrograms) {
        EXPECT_TRUE(expected.contains(program.name)) << program.name;
        EXPECT_EQ(findSceneProgram(program.name), &program);
    }
    EXPECT_EQ(findSceneProgram("scene9.SkyTexture"), nullptr);
    EXPECT_EQ(scenePrograms.front().bytes.size(), 163u);
    EXPECT_EQ(scenePrograms.back().bytes.size(), 112u);
}

TEST(ScenePrograms, PassTheCheckAndEndBeforeTheirZeroTail)
{
    for (const SceneProgram& program : scenePrograms) {
        const Expected& e = expected.find(program.name)->second;
        ProgramFault fault;
        const std::size_t length = checkProgram(program.bytes, fault);
        EXPECT_EQ(length, program.bytes.size() - e.zeroTail) << program.name << ": " << fault.message;
        for (std::size_t i = length; i < program.bytes.size(); ++i)
            EXPECT_EQ(program.bytes[i], 0) << program.name << " byte " << i;
    }
}

// The texture tool refuses typed programs estimated beyond its time limit
// (seconds by default); every scene program must be estimated far inside it.
TEST(ScenePrograms, AreEstimatedFarInsideTheToolsTimeLimit)
{
    std::uint64_t heaviest = 0;
    for (const SceneProgram& program : scenePrograms) {
        TextureRecipe recipe;
        ProgramFault fault;
        ASSERT_NE(readProgram(program.bytes, recipe, fault), 0u) << program.name;
        heaviest = std::max(heaviest, estimateBuildMicroseconds(recipe));
    }
    EXPECT_LT(heaviest, 1'000'000u);
}

// Every random draw is seeded by the program, so neither an earlier build nor
// a draw in between changes an image.
TEST(ScenePrograms, BuildToTheirPinnedImages)
{
    TextureGenerator generator;
    for (const SceneProgram& program : scenePrograms) {
        ProgramFault fault;
        ASSERT_NE(generator.loadProgram(program.bytes, fault), 0u) << program.name;
        generator.generate(allStages);
        const std::uint64_t first = fingerprint(generator.pixels());
        EXPECT_EQ(first, expected.find(program.name)->second.fingerprint)
            << program.name << ": 0x" << std::hex << first;

        TextureGenerator fresh;
        textureSrand(12345);
        textureRand();
        ASSERT_NE(fresh.loadProgram(program.bytes, fault), 0u);
        fresh.generate(allStages);
        EXPECT_EQ(fresh.pixels(), generator.pixels()) << program.name;
    }
}

// Built on several threads (one helper as on two cores, and more than this
// machine may have), the programs give their pinned images, and after each
// is taken the main thread's random state is the one a lone build of the
// programs in order would have left (scene 2 draws its shakes from it). A
// second take, or a program not in the batch, gets nothing.
TEST(ScenePrograms, BuildOnManyThreadsAsOnOne)
{
    std::vector<std::uint32_t> loneStates;
    {
        textureSrand(777);
        for (const SceneProgram& program : scenePrograms) {
            TextureGenerator generator;
            ProgramFault fault;
            generator.loadProgram(program.bytes, fault);
            generator.generate(allStages);
            loneStates.push_back(textureRandState());
        }
    }
    std::vector<std::span<const std::uint8_t>> programs;
    for (const SceneProgram& program : scenePrograms)
        programs.push_back(program.bytes);
    for (const int helpers : {1, 3}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        textureSrand(777);
        TextureBatch batch(programs, helpers);
        for (std::size_t i = 0; i < scenePrograms.size(); ++i) {
            const SceneProgram& program = scenePrograms[i];
            bool loaded = false;
            const RgbaBuffer* image = batch.take(program.bytes, loaded);
            ASSERT_NE(image, nullptr) << program.name;
            EXPECT_TRUE(loaded);
            EXPECT_EQ(fingerprint(*image), expected.find(program.name)->second.fingerprint) << program.name;
            EXPECT_EQ(textureRandState(), loneStates[i]) << "after " << program.name;
            EXPECT_EQ(batch.take(program.bytes, loaded), nullptr) << program.name << " taken twice";
        }
        const std::uint8_t other[] = {0, 0, 0};
        bool loaded = false;
        EXPECT_EQ(batch.take(other, loaded), nullptr);
    }
}
