// Every frame of the show at 4 fps, drawn headless as `dunes capture` draws
// them, fingerprinted scene by scene. A change meant to leave the pictures
// alone (a refactor, a faster path) must keep these fingerprints; a change
// that alters them on purpose updates them here and says why.
//
// The fingerprints hold for Mesa's llvmpipe as Debian 12 ships it.

#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace app;
using namespace show;

namespace {

constexpr double framesPerSecond = 4.0;

// FNV-1a, continued over every frame of a scene in order.
void fold(std::uint64_t& hash, const std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
}

struct SceneRun {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    int frames = 0;
    double firstTime = -1.0;
};

TEST(PinnedFrames, EveryFrameOfTheShowAtFourFramesPerSecondIsUnchanged)
{
    // Fingerprint and frame count per scene.
    constexpr std::array<std::uint64_t, sceneCount> pinnedHash = {
        0xF3505D85A00ADE01ull, 0x693C1E8EF92F9CA6ull, 0xC116F5F86CBF9365ull, 0x323DBFDE922EB92Cull,
        0x76B2BC00F1BA4896ull, 0xD4FEB37B94A73147ull, 0x11CC68CECA9C7A32ull, 0xA21F8EDD045AAED0ull,
    };
    constexpr std::array<int, sceneCount> pinnedFrames = {56, 56, 55, 112, 55, 56, 56, 20};

    OfflineShow show;
    std::string error;
    ASSERT_TRUE(show.open(error)) << error;

    std::array<SceneRun, sceneCount> runs;
    std::vector<std::uint8_t> rgb(std::size_t(OfflineShow::width) * OfflineShow::height * 3);
    for (long k = 0;; ++k) {
        const double time = double(k) / framesPerSecond;
        const int scene = show.drawFrame(time);
        if (scene == endOfShow)
            break;
        ASSERT_GE(scene, 0);
        ASSERT_LT(scene, sceneCount);
        ASSERT_TRUE(show.readFrame(rgb.data()));
        SceneRun& run = runs[std::size_t(scene)];
        if (run.frames == 0)
            run.firstTime = time;
        fold(run.hash, rgb);
        ++run.frames;
    }

    for (int s = 0; s < sceneCount; ++s) {
        const SceneRun& run = runs[std::size_t(s)];
        std::printf("[   INFO   ] scene %d: %d frames from %.2f s, 0x%016llXull\n", s + 1, run.frames, run.firstTime,
                    static_cast<unsigned long long>(run.hash));
        EXPECT_EQ(run.frames, pinnedFrames[std::size_t(s)]) << "scene " << s + 1;
        EXPECT_EQ(run.hash, pinnedHash[std::size_t(s)]) << "scene " << s + 1 << "'s frames changed";
    }
}

} // namespace
